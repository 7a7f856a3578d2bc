function fit = beamstep_power_law_fit(alpha0, y, band, soundSpeed, varargin)
%BEAMSTEP_POWER_LAW_FIT  Relaxation processes fitted to a power-law attenuation alpha0 f^y over a band.
%   fit = BEAMSTEP_POWER_LAW_FIT(alpha0, y, band, soundSpeed) fits M = 1 .. 4
%   relaxation processes (docs/physics.md, section 9) to the attenuation
%   alpha0 f^y (Np/m, f in Hz; alpha0 in Np/m/Hz^y: 0.5 dB/cm/MHz at y = 1
%   is 0.5*100/(20*log10(exp(1)))/1e6) over band = [f1 f2] (Hz), in a
%   medium of low-frequency sound speed soundSpeed (m/s). It takes the
%   fewest processes whose largest relative attenuation error over the band
%   is within the tolerance (default 5 %), and refuses the fit
%   (beamstep:power_law_fit:cannotFit) when four processes do not reach it.
%
%   fit = BEAMSTEP_POWER_LAW_FIT(..., name, value) with the options
%     'processes'     M, 1 .. 4 ([]: the fewest that reach the tolerance)
%     'tolerance'     the largest relative error admitted, default 0.05
%     'thermoviscous' true: fit an f^2 term besides (default false)
%     'above'         report the fitted attenuation from f2 up to this
%                     frequency (Hz), default 10*f2
%     'points'        log-spaced fitting frequencies over the band, default 200
%     'grid', 'frequency'   a fit made for a march: the grid of BEAMSTEP_GRID
%                     and the drive frequency f (Hz). band = [] then runs
%                     from f/2 to the highest harmonic the grid resolves at
%                     8 samples a period, f*floor(grid.period/(8*grid.dtau)),
%                     the rule of BEAMSTEP_MARCH's warning bandBelowGrid
%
%   The fit: the relaxation frequencies start log-spaced over the band, the
%   strengths come from non-negative least squares on the relative error
%   at log-spaced frequencies (LSQNONNEG), and the frequencies are then
%   refined (FMINSEARCH on their logarithms, the largest relative error as
%   the cost). Everything is deterministic.
%
%   fit has the fields
%     relaxationFrequency, soundSpeedIncrement   f_nu (Hz) and dc_nu (m/s),
%                   rows: the source fields of PHYSICAL_COEFFICIENTS
%     diffusivity   of the thermoviscous term (m^2/s; 0 without): the
%                   source field diffusivity of PHYSICAL_COEFFICIENTS
%     band          [f1 f2], Hz; processes (M); tolerance
%     error         the largest relative attenuation error over the band
%     frequency, attenuation, target   the fitting frequencies (Hz), the
%                   fitted attenuation there and alpha0 f^y (Np/m)
%     above         struct: frequency (Hz, from f2 to 'above'), attenuation
%                   (fitted), target (alpha0 f^y), ratio (fitted/target)
%     phaseSpeed, causalSpeed   at fit.frequency (m/s): the fitted medium's
%                   and the power law's causal dispersion, both equal to the
%                   fitted speed at f1 (docs/physics.md, section 9)
%     dispersionError  the largest |phaseSpeed - causalSpeed| over the band
%                   relative to the causal speed's rise over the band
%                   (to its last bit, eps(speed), where y near 0 leaves it flat)
%     attenuationAt, phaseSpeedAt  handles @(f): the fitted medium (Np/m, m/s)
%
%   Example (soft tissue, 0.5 dB/cm/MHz, y = 1.1 over 0.5 - 10 MHz):
%       a0 = 0.5*100/(20*log10(exp(1)))/1e6^1.1;
%       fit = beamstep_power_law_fit(a0, 1.1, [0.5e6 10e6], 1540);
%       % fit.processes = 2, fit.error below 0.05
%       s = struct('radius', 0.01, 'frequency', 1e6, 'soundSpeed', 1540, ...
%                  'density', 1050, 'beta', 4.4, 'pressure', 1e6, ...
%                  'diffusivity', fit.diffusivity, ...
%                  'relaxationFrequency', fit.relaxationFrequency, ...
%                  'soundSpeedIncrement', fit.soundSpeedIncrement);
%       c = physical_coefficients(s, 'fixed');
%
%   See also PHYSICAL_COEFFICIENTS, AIR_ABSORPTION_ISO9613, BEAMSTEP_MARCH.
if nargin < 4
  error('beamstep:power_law_fit:tooFewInputs', 'usage: fit = beamstep_power_law_fit(alpha0, y, band, soundSpeed, name, value, ...)');
end
% Within [1e-30, 1e30]: the increments S c0^2 and the diffusivity b c0^3 stay finite.
alpha0 = beamstep_options(mfilename, 'alpha0', alpha0, 'scalar in [1e-30, 1e30]', 'badAlpha');
y = beamstep_options(mfilename, 'y', y, 'scalar in (0, 2]', 'badExponent');
band = beamstep_options(mfilename, 'band', band, 'increasing pair or empty', 'badBand');
c0 = beamstep_options(mfilename, 'soundSpeed', soundSpeed, 'scalar in [1e-30, 1e30]');
optionTable = {'processes',     [],        'whole number in [1, 4] or empty'
        'tolerance',     0.05,      'scalar in (0, 1)'
        'thermoviscous', false,     'logical'
        'above',         [],        'scalar in (0, 1e30] or empty'
        'points',        200,       'whole number in [10, 10000]'
        'grid',          [],        'grid or empty'
        'frequency',     [],        'scalar in (0, Inf) or empty'};
options = beamstep_options(mfilename, optionTable, varargin);
if isempty(band)
  if isempty(options.grid) || isempty(options.frequency)
    error('beamstep:power_law_fit:badBand', 'give the band [f1 f2] in Hz, or band = [] with the options ''grid'' and ''frequency''');
  end
  highest = floor(options.grid.period/(8*options.grid.dtau));
  if highest < 1
    error('beamstep:power_law_fit:badGrid', 'the grid resolves no harmonic of the drive at 8 samples a period: refine dtau');
  end
  band = options.frequency*[0.5 highest];
end
if band(1) < 1e-30 || band(2) > 1e30
  error('beamstep:power_law_fit:badBand', 'band must be [f1 f2] in Hz with 1e-30 <= f1 < f2 <= 1e30, not %s', mat2str(band));
end
if isempty(options.above)
  options.above = 10*band(2);
end
if options.above <= band(2)
  error('beamstep:power_law_fit:badAbove', 'above (%g Hz) must lie above the band''s upper end %g Hz', options.above, band(2));
end

f = logspace(log10(band(1)), log10(band(2)), options.points).';
target = alpha0*f.^y;
if isempty(options.processes)
  counts = 1:4;
else
  counts = options.processes;
end
best = [];
for M = counts
  candidate = fit_processes(f, target, M, options.thermoviscous);
  if isempty(best) || candidate.error < best.error
    best = candidate;
  end
  if candidate.error <= options.tolerance
    best = candidate;
    break
  end
end
if best.error > options.tolerance
  more = '';
  if best.processes < 4
    more = 'allow more processes (''processes'' up to 4), ';
  end
  error('beamstep:power_law_fit:cannotFit', ['%d relaxation process(es) fit alpha0 f^%g over [%g %g] Hz only within %.3g %%, ' ...
        'above the tolerance %.3g %%: narrow the band (fewer decades; four processes span about four), %s' ...
        'add ''thermoviscous'', true for y near 2, or raise ''tolerance'''], best.processes, y, band(1), band(2), ...
        100*best.error, 100*options.tolerance, more);
end

% Physical units: alpha_nu = (2 pi dc_nu/c0^2) f^2/(f_nu (1 + f^2/f_nu^2)); alpha_tv = b f^2.
fit.relaxationFrequency = best.frequencies;
fit.soundSpeedIncrement = best.strengths*c0^2/(2*pi);
fit.diffusivity = best.b*c0^3/(2*pi^2);
fit.band = band;
fit.processes = best.processes;
fit.tolerance = options.tolerance;
fit.error = best.error;
fit.frequency = f;
fit.attenuationAt = @(q) attenuation(q, best);
fit.attenuation = fit.attenuationAt(f);
fit.target = target;
fu = logspace(log10(band(2)), log10(options.above), 50).';
fit.above = struct('frequency', fu, 'attenuation', fit.attenuationAt(fu), 'target', alpha0*fu.^y);
fit.above.ratio = fit.above.attenuation./fit.above.target;
fr = fit.relaxationFrequency;
dc = fit.soundSpeedIncrement;
fit.phaseSpeedAt = @(q) 1./(1/c0 - sum((dc/c0^2).*(q(:)./fr).^2./(1 + (q(:)./fr).^2), 2));
fit.phaseSpeed = fit.phaseSpeedAt(f);
fit.causalSpeed = causal_speed(f, alpha0, y, band(1), fit.phaseSpeed(1));
rise = max(fit.causalSpeed) - min(fit.causalSpeed);
fit.dispersionError = max(abs(fit.phaseSpeed - fit.causalSpeed))/max(rise, eps(max(fit.causalSpeed)));   % finite at y -> 0
end

function c = causal_speed(f, alpha0, y, f0, c0)
% The power law's causal dispersion (Kramers-Kronig), alpha0' = alpha0/(2 pi)^y in Np/m/(rad/s)^y,
% equal to c0 at f0.
w = 2*pi*f;
w0 = 2*pi*f0;
a = alpha0/(2*pi)^y;
if y == 1
  slowness = 1/c0 - (2*a/pi)*log(w/w0);
else
  slowness = 1/c0 + a*tan(pi*y/2)*(w.^(y - 1) - w0^(y - 1));
end
c = 1./slowness;
end

function best = fit_processes(f, target, M, thermoviscous)
% M processes: frequencies log-spaced over the band, then refined; strengths by NNLS.
% Two deterministic starts (centred in M equal parts of the band, and reaching its ends, a decade
% beyond for one process); the refinement keeps the better.
span = log(f([1 end]));
width = span(2) - span(1);
starts = [span(1) + width*((1:M) - 0.5)/M; span(1) + (width + 2*log(10)*(M == 1))*((0:M-1)/max(M - 1, 1)) - log(10)*(M == 1)];
cost = @(x) solve(f, target, exp(x), thermoviscous);
settings = optimset('TolX', 1e-6, 'TolFun', 1e-8, 'MaxFunEvals', 400*M, 'MaxIter', 400*M, 'Display', 'off');
err = Inf;
for k = 1:size(starts, 1)
  candidate = fminsearch(cost, starts(k, :), settings);
  if cost(candidate) < err
    x = candidate;
    err = cost(candidate);
  end
end
[err, strengths, b] = solve(f, target, exp(x), thermoviscous);
[frequencies, order] = sort(exp(x));
best = struct('processes', M, 'frequencies', frequencies, 'strengths', strengths(order), 'b', b, 'error', err);
end

function [err, strengths, b] = solve(f, target, frequencies, thermoviscous)
% Strengths S_nu (alpha_nu = S_nu f^2/(f_nu (1 + f^2/f_nu^2))) by NNLS on the relative error.
basis = f.^2./(frequencies.*(1 + (f./frequencies).^2));
if thermoviscous
  basis = [basis, f.^2];
end
weighted = basis./target;
s = lsqnonneg(weighted, ones(size(f)));
err = max(abs(weighted*s - 1));
strengths = s(1:numel(frequencies)).';
b = 0;
if thermoviscous
  b = s(end);
end
end

function a = attenuation(q, best)
% The fitted attenuation (Np/m) at the frequencies q (Hz).
q = q(:);
fr = best.frequencies;
a = sum(best.strengths.*q.^2./(fr.*(1 + (q./fr).^2)), 2) + best.b*q.^2;
end
