function [second, first] = second_harmonic_quasilinear(sigma, K, N, frame, radius, omega)
%SECOND_HARMONIC_QUASILINEAR  On-axis second harmonic of a Gaussian beam, to first order in N.
%   second = SECOND_HARMONIC_QUASILINEAR(sigma, K, N, frame) returns the
%   complex amplitude, on the axis at the distances sigma (any shape), of
%   the second harmonic of the beam whose source is
%       p(0, r, tau) = exp(-r^2) sin(tau),
%   marched through
%       dp/dsigma = K g(sigma) Lap_r int p dtau' + N_frame(sigma) p dp/dtau
%   with, for frame
%     'fixed'      g = 1,              N_frame = N;
%     'spreading'  g = (1+sigma)^-2,   N_frame = N/(1+sigma)
%   (the nonlinear coefficient that the spreading frame needs for the
%   beam whose fixed-frame coefficient is N; docs/physics.md derives it).
%   The on-axis waveform is, to first order in N,
%       p(sigma, 0, tau) = real(first e^(i tau)) + real(second e^(2 i tau)).
%   In the fixed frame, with s = 4 K sigma,
%       first  = -i / (1 - i s),
%       second = (N/(8K)) log(1 - i s) / (1 - i s);
%   in the spreading frame, with zeta = sigma/(1+sigma), mu = 1/(4K) and
%   t = zeta/mu,
%       first  = -i / (1 - i t),
%       second = (N/(8K)) log((1+sigma)(1 - i t)) / ((1 + i mu)(1 - i t)).
%   Both tend to -i N sigma/2 as sigma -> 0, the plane wave's Fubini term.
%   The neglected terms are of relative size (N sigma)^2 (for the plane
%   wave, Fubini's second harmonic is N sigma/2 (1 - (N sigma)^2/3 + ...)).
%
%   [second, first] = SECOND_HARMONIC_QUASILINEAR(sigma, K, N, frame,
%   radius, omega) takes the source exp(-r^2/radius^2) sin(omega tau)
%   instead (defaults 1 and 1); the waveform is then real(first
%   e^(i omega tau)) + real(second e^(2 i omega tau)), with s = 4 K sigma /
%   (omega radius^2), mu = omega radius^2/(4K), and second multiplied by
%   omega^2 radius^2.
%
%   Example: the fixed-frame second harmonic at one Rayleigh distance
%   (K = 1/4, sigma = 1, s = 1) for N = 0.1 is
%       second_harmonic_quasilinear(1, 0.25, 0.1, 'fixed')
%   = 0.05 log(1 - i)/(1 - i) = 0.0283 - 0.0110i.
%
%   See also FUBINI_SOLUTION, BURGERS_SOLUTION, PHYSICAL_COEFFICIENTS,
%   Orbetane, docs/physics.md.
if nargin < 4
  error('beamstep:second_harmonic_quasilinear:tooFewInputs', ...
        'usage: second = second_harmonic_quasilinear(sigma, K, N, frame[, radius[, omega]])');
end
if nargin < 5 || isempty(radius)
  radius = 1;
end
if nargin < 6 || isempty(omega)
  omega = 1;
end
if ~isnumeric(sigma) || ~isreal(sigma) || any(~isfinite(sigma(:))) || any(sigma(:) < 0)
  error('beamstep:second_harmonic_quasilinear:badSigma', 'sigma must be real, finite and >= 0');
end
positive = @(v) isnumeric(v) && isreal(v) && isscalar(v) && isfinite(v) && v > 0;
if ~positive(K)
  error('beamstep:second_harmonic_quasilinear:badK', 'K must be a real, finite scalar > 0');
end
if ~isnumeric(N) || ~isreal(N) || ~isscalar(N) || ~isfinite(N)
  error('beamstep:second_harmonic_quasilinear:badN', 'N must be a real, finite scalar');
end
if ~positive(radius)
  error('beamstep:second_harmonic_quasilinear:badRadius', 'radius must be a real, finite scalar > 0');
end
if ~positive(omega)
  error('beamstep:second_harmonic_quasilinear:badOmega', 'omega must be a real, finite scalar > 0');
end
if ~ischar(frame) || ~any(strcmp(frame, {'fixed', 'spreading'}))
  error('beamstep:second_harmonic_quasilinear:badFrame', 'frame must be ''fixed'' or ''spreading''');
end
if any(sigma(:) > 1e150) || K > 1e150 || abs(N) > 1e150 || radius < 1e-150 || radius > 1e150 || ...
   omega < 1e-150 || omega > 1e150
  error('beamstep:second_harmonic_quasilinear:badScale', ['second_harmonic_quasilinear: sigma, K, |N|, radius and ' ...
        'omega must stay within 1e150 (radius and omega at least 1e-150) for a finite amplitude']);
end
sigma = double(sigma);
K = double(K);
N = double(N);
radius = double(radius);
omega = double(omega);
scale = N * omega^2 * radius^2 / (8 * K);
mu = omega * radius^2 / (4 * K);
if strcmp(frame, 'fixed')
  q = 1 - 1i * sigma / mu;          % 1 - i s
  first = -1i ./ q;
  second = scale * log(q) ./ q;
else
  zeta = sigma ./ (1 + sigma);
  q = 1 - 1i * zeta / mu;           % 1 - i t
  first = -1i ./ q;
  second = scale * log((1 + sigma) .* q) ./ ((1 + 1i * mu) * q);
end
if ~all(isfinite(second(:))) || ~all(isfinite(first(:))) || ~isfinite(scale) || ~(mu > 0)
  error('beamstep:second_harmonic_quasilinear:overflow', ['second_harmonic_quasilinear: N omega^2 radius^2/(8 K) = %g ' ...
        'and omega radius^2/(4 K) = %g must be finite and positive, and sigma/mu finite, for a finite amplitude'], ...
        scale, mu);
end
end
