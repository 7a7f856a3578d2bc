function c = physical_coefficients(source, frame, varargin)
%PHYSICAL_COEFFICIENTS  K, delta and N of the dimensionless march for a physical source.
%   c = PHYSICAL_COEFFICIENTS(source, frame) returns the coefficients and
%   scales of
%       dp/dsigma = K g(sigma) Lap_r int p dtau' + delta d2p/dtau2
%                   + N_frame(sigma) p dp/dtau
%   for a sound beam of one frequency in a thermoviscous, quadratically
%   nonlinear fluid (docs/physics.md derives all of it). frame is 'fixed'
%   (g = 1: pass position = -step to Orberok, -step/2 to Orbetane;
%   N_frame = N) or 'spreading' (g = (1+sigma)^-2, the modules' own
%   geometry, position = sigma at the step's start; N_frame = N/(1+sigma)).
%
%   c = PHYSICAL_COEFFICIENTS(source, frame, grid) reads the time
%   convention from the grid of BEAMSTEP_GRID: tau = Omega t' with
%   Omega = omega*grid.period/(2 pi), so that one period of the drive is
%   grid.period in tau. Without a grid the period is 2*pi (tau = omega t',
%   the convention of docs/physics.md and the default of BEAMSTEP_GRID).
%   K scales as 1/Omega, delta as Omega^2, N as Omega; c.period records the
%   period, and BEAMSTEP_MARCH refuses c on a grid of another period.
%
%   c = PHYSICAL_COEFFICIENTS(source, frame[, grid], 'handles', false)
%   returns the same struct without its four function handles
%   (nonlinearCoefficient, amplitudeFactor, radiusFactor, timeShift; their
%   formulas, below, follow from c.frame, c.N and c.K): plain data, which
%   save -v7 writes (MAT files hold no function handle) and BEAMSTEP_MARCH
%   takes as it takes the whole struct. 'handles' is true by default.
%
%   source is a struct with the fields (SI units, real, in [1e-30, 1e30]
%   (so that their products stay finite), > 0 unless
%   said otherwise)
%     radius       a, source radius in m (the field is exp(-r^2) at r = 1
%                  for a Gaussian source of 1/e radius a)
%     frequency    f in Hz; tau = omega t', omega = 2 pi f, t' the
%                  retarded time (for the default period 2*pi)
%     soundSpeed   c0 in m/s
%     density      rho0 in kg/m^3
%     beta         coefficient of nonlinearity (1 + B/2A), >= 0
%     pressure     p0, source pressure amplitude in Pa (p = 1 means p0)
%     absorption   alpha in Np/m at the frequency f (or else)
%     diffusivity  the sound diffusivity in m^2/s, alpha = diffusivity
%                  omega^2 / (2 c0^3); give one of the two, >= 0 (the
%                  thermoviscous part only, where the medium relaxes)
%     relaxationFrequency, soundSpeedIncrement   optional, one element
%                  each a relaxation process: its relaxation frequency
%                  f_nu = 1/(2 pi t_nu) in Hz and its sound-speed increment
%                  dc_nu in m/s (AIR_ABSORPTION_ISO9613 gives both for air)
%     band         optional: [f1 f2] in Hz, the band over which the
%                  relaxation processes were fitted (BEAMSTEP_POWER_LAW_FIT);
%                  BEAMSTEP_MARCH warns when the grid carries energy above it
%     rangeScale   optional: z_s in m, sigma = z/z_s; default the Rayleigh
%                  distance omega a^2/(2 c0), which makes K = 1/4. In the
%                  spreading frame z_s is also the distance of the virtual
%                  centre behind the source plane from which the frame's
%                  wavefronts spread.
%
%   c has the fields
%     frame, K, delta, N, goldberg (1/(alpha x): N/delta for the period 2*pi), period (the drive period
%     in tau: 2*pi, or grid.period)
%     pressureScale (p0, Pa), radiusScale (a, m), rangeScale (z_s, m),
%     timeScale (1/Omega, s: 1/omega for the period 2*pi), wavenumber (omega/c0, 1/m),
%     rayleighDistance (omega a^2/(2 c0), m), shockDistance (the plane
%     wave's rho0 c0^3/(beta omega p0), m), absorption (alpha, Np/m),
%     diffusivity (m^2/s)
%     theta, C     the relaxation processes for BEAMSTEP_MARCH (1-by-0
%                  without): theta = f/f_nu, C = dc_nu theta omega z_s/c0^2;
%                  relaxationFrequency, soundSpeedIncrement as given
%     band         source.band in harmonics of the drive (band/f), where given
%     nonlinearCoefficient  handle @(position, step): the N to pass to
%                  nonlinear_step for a sub-step from sigma = position to
%                  position + step: N in the fixed frame; in the spreading
%                  frame the exact mean of N/(1+sigma) over the sub-step,
%                  N*BEAMSTEP_SPREADING_MEAN(position, step), the N that
%                  BEAMSTEP_MARCH passes (bit for bit)
%     amplitudeFactor, radiusFactor  handles @(sigma): physical pressure
%                  = pressureScale*amplitudeFactor(sigma)*p at physical
%                  radius radiusScale*radiusFactor(sigma)*r (1 and 1 in the
%                  fixed frame, 1./(1+sigma) and 1+sigma in the spreading)
%     timeShift    handle @(sigma, r): physical retarded time t - z/c0 =
%                  timeScale*(tau + timeShift(sigma, r)) (0 in the fixed
%                  frame, (1+sigma) r^2/(4K) in the spreading frame)
%
%   Example (1 MHz, 10 mm radius, water, 0.5 MPa):
%       s = struct('radius', 0.01, 'frequency', 1e6, 'soundSpeed', 1500, ...
%                  'density', 1000, 'beta', 3.5, 'pressure', 0.5e6, ...
%                  'absorption', 0.025);
%       c = physical_coefficients(s, 'fixed');
%       % K = 0.25, delta = 5.24e-3, N = 0.682, goldberg = 130,
%       % rangeScale = 0.209 m, shockDistance = 0.307 m
%
%   See also FUBINI_SOLUTION, BURGERS_SOLUTION, SECOND_HARMONIC_QUASILINEAR,
%   Orberok, Orbetane, Mullotane, Mullrok, docs/physics.md.
if nargin < 2
  error('beamstep:physical_coefficients:tooFewInputs', 'usage: c = physical_coefficients(source, frame[, grid])');
end
if ~isstruct(source) || ~isscalar(source)
  error('beamstep:physical_coefficients:notStruct', 'source must be a scalar struct');
end
if ~ischar(frame) || ~any(strcmp(frame, {'fixed', 'spreading'}))
  error('beamstep:physical_coefficients:badFrame', 'frame must be ''fixed'' or ''spreading''');
end
period = 2*pi;
hasGrid = nargin >= 3 && ~ischar(varargin{1});
if hasGrid
  grid = varargin{1};
end
options = beamstep_options(mfilename, {'handles', true, 'logical'}, varargin(1 + hasGrid:end));
if hasGrid
  if ~(isstruct(grid) && isscalar(grid) && isfield(grid, 'period') && isnumeric(grid.period) && ...
       isreal(grid.period) && isscalar(grid.period) && isfinite(grid.period) && grid.period > 0)
    error('beamstep:physical_coefficients:badGrid', 'grid must come from beamstep_grid (it records the drive period in tau)');
  end
  period = double(grid.period);
end
perOmega = (2*pi)/period;   % omega/Omega: exactly 1 for the period 2*pi
required = {'radius', 'frequency', 'soundSpeed', 'density', 'beta', 'pressure'};
for j = 1:numel(required)
  if ~isfield(source, required{j})
    error('beamstep:physical_coefficients:missingField', 'source has no field %s', required{j});
  end
end
hasAbsorption = isfield(source, 'absorption');
hasDiffusivity = isfield(source, 'diffusivity');
if hasAbsorption == hasDiffusivity
  error('beamstep:physical_coefficients:absorption', 'give exactly one of the fields absorption and diffusivity');
end
a = value_of(source, 'radius', false);
f = value_of(source, 'frequency', false);
c0 = value_of(source, 'soundSpeed', false);
rho0 = value_of(source, 'density', false);
beta = value_of(source, 'beta', true);
p0 = value_of(source, 'pressure', false);

omega = 2 * pi * f;
k = omega / c0;
rayleigh = k * a^2 / 2;
if hasAbsorption
  alpha = value_of(source, 'absorption', true);
  diffusivity = 2 * alpha * c0^3 / omega^2;
else
  diffusivity = value_of(source, 'diffusivity', true);
  alpha = diffusivity * omega^2 / (2 * c0^3);
end
if isfield(source, 'rangeScale')
  zs = value_of(source, 'rangeScale', false);
else
  zs = rayleigh;
end
shock = rho0 * c0^3 / (beta * omega * p0);   % Inf for beta = 0

c.frame = frame;
c.K = zs / (2 * k * a^2) * perOmega;
c.delta = alpha * zs / perOmega^2;
c.N = zs / shock / perOmega;
c.goldberg = c.N / c.delta / perOmega;   % the physical 1/(alpha x), whatever the period
c.period = period;
c.pressureScale = p0;
c.radiusScale = a;
c.rangeScale = zs;
c.timeScale = perOmega / omega;
c.wavenumber = k;
c.rayleighDistance = rayleigh;
c.shockDistance = shock;
c.absorption = alpha;
c.diffusivity = diffusivity;
[c.theta, c.C, c.relaxationFrequency, c.soundSpeedIncrement] = relaxation_of(source, f, omega, zs, c0);
if isfield(source, 'band')
  c.band = beamstep_options(mfilename, 'band', source.band, 'increasing pair', 'badBand')/f;
end
N = c.N;
K = c.K;
if ~options.handles
  return;
end
if strcmp(frame, 'fixed')
  c.nonlinearCoefficient = @(position, step) N + 0 * (position + step);
  c.amplitudeFactor = @(sigma) ones(size(sigma));
  c.radiusFactor = @(sigma) ones(size(sigma));
  c.timeShift = @(sigma, r) zeros(size(sigma + r));
else
  c.nonlinearCoefficient = @(position, step) N * beamstep_spreading_mean(position, step);
  c.amplitudeFactor = @(sigma) 1 ./ (1 + sigma);
  c.radiusFactor = @(sigma) 1 + sigma;
  c.timeShift = @(sigma, r) (1 + sigma) .* r.^2 / (4 * K);
end
end

function [theta, C, frequencies, increments] = relaxation_of(source, f, omega, zs, c0)
% The relaxation processes: theta = omega t_nu = f/f_nu and
% C = dc_nu theta omega z_s / c0^2 (docs/physics.md, section 9).
hasFrequencies = isfield(source, 'relaxationFrequency');
if hasFrequencies ~= isfield(source, 'soundSpeedIncrement')
  error('beamstep:physical_coefficients:relaxation', ...
        'give both relaxationFrequency and soundSpeedIncrement (one element each a process), or neither');
end
frequencies = zeros(1, 0);
increments = zeros(1, 0);
if hasFrequencies
  frequencies = source.relaxationFrequency;
  increments = source.soundSpeedIncrement;
  if ~(isnumeric(frequencies) && isnumeric(increments) && isreal(frequencies) && isreal(increments) && ...
       numel(frequencies) == numel(increments) && all(isfinite([frequencies(:); increments(:)])) && ...
       all(frequencies(:) > 0) && all(increments(:) >= 0))
    error('beamstep:physical_coefficients:relaxation', ['relaxationFrequency (Hz, > 0) and soundSpeedIncrement ' ...
          '(m/s, >= 0) must be real, finite arrays of one length']);
  end
  frequencies = reshape(double(frequencies), 1, []);
  increments = reshape(double(increments), 1, []);
end
theta = f ./ frequencies;
C = increments .* theta * omega * zs / c0^2;
end

function v = value_of(source, name, zeroAllowed)
% One real, finite, positive (or non-negative) scalar field of the source.
v = source.(name);
% Within [1e-30, 1e30] (or 0): the products and ratios of a few of them stay finite doubles.
if ~isnumeric(v) || ~isreal(v) || ~isscalar(v) || ~isfinite(v) || v < 0 || (v == 0 && ~zeroAllowed) || ...
   (v ~= 0 && (v < 1e-30 || v > 1e30))
  if zeroAllowed
    bound = '0 or in [1e-30, 1e30]';
  else
    bound = 'in [1e-30, 1e30]';
  end
  shown = class(v);
  if isnumeric(v) && isscalar(v)
    shown = num2str(double(v));
  end
  error('beamstep:physical_coefficients:badValue', 'physical_coefficients: source.%s must be a real scalar %s, not %s', ...
        name, bound, shown);
end
v = full(double(v));
end
