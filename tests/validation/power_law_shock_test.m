function power_law_shock_test()
%POWER_LAW_SHOCK_TEST  A shock-forming plane wave in tissue fitted to a power law, against a wider band and a power-law reference.
%   A 1 MHz plane burst of 5 MPa (tissue, 0.5 dB/cm/MHz, y = 1.1, beta 4.4:
%   shock distance 2.8 cm, Gol'dberg number about 6) is marched by
%   beamstep_march to twice the shock distance in three ways:
%     fit    the fitted processes, the band the grid's default (a fit made
%            for the march: 0.5 MHz up to the grid's highest harmonic);
%     wide   the band twice as wide (up to twice that harmonic);
%     power  a test-only reference: Strang steps of nonlinear_step with an
%            FFT step that applies the power law exactly, with its causal
%            dispersion, at every frequency of the grid.
%   Tolerances for the amplitudes |A_n| of the first three harmonics over
%   the flat part and the peak positive pressure on it:
%     fit against wide   within (fit.error + wide.error) * alpha(n f) z + 1 %
%                        (the band reaches far enough: widening it moves
%                        nothing beyond the two fits' errors over the path),
%                        the peak within 1 %; the bound fixed before the
%                        first run, 1 % for all, was ill-posed (two fits of
%                        4.8 % and 1.3 % differ by 1.2 % at the drive after
%                        0.32 Np) and was replaced by this one;
%     fit against power  within fit.error * alpha(n f) z + 1 % at harmonic n
%                        (the attenuation error over the path, and the
%                        discretisation), the peak within 5 % (fixed before
%                        the run).
%   Neither march warns (a band that ends below the grid's highest harmonic
%   raises bandBelowGrid). The phases are printed, not checked: the fit's dispersion departs from
%   the power law's by up to fit.dispersionError of its rise over the band.
f = 1e6;
c0 = 1540;
y = 1.1;
alpha0 = 0.5*100/(20*log10(exp(1)))/1e6^y;
samples = 80;
dtau = 2*pi/samples;
periods = 12;
tau = (0:periods*samples).'*dtau;
envelope = min(1, max(0, min((tau - 2*pi)/(4*pi), (tau(end) - 2*pi - tau)/(4*pi))));
burst = sin(tau).*sin(pi/2*envelope).^2;
grid = beamstep_grid(tau, [0 1]);
flat = [6*pi, tau(end) - 6*pi];
source = struct('radius', 0.01, 'frequency', f, 'soundSpeed', c0, 'density', 1050, 'beta', 4.4, 'pressure', 5e6);
source.rangeScale = source.density*c0^3/(source.beta*2*pi*f*source.pressure);   % the shock distance: N = 1
distance = 2;
steps = 200;

fit = beamstep_power_law_fit(alpha0, y, [], c0, 'grid', grid, 'frequency', f);
wide = beamstep_power_law_fit(alpha0, y, fit.band.*[1 2], c0);
fprintf('power-law shock: %d processes over %s MHz (error %.2f %%), %d over %s MHz (%.2f %%)\n', fit.processes, ...
        mat2str(fit.band/1e6), 100*fit.error, wide.processes, mat2str(wide.band/1e6), 100*wide.error);
[fitted, fitPeak] = marched(fit, source, burst, grid, distance, steps, flat);
[widened, widePeak] = marched(wide, source, burst, grid, distance, steps, flat);
[power, powerPeak] = reference(alpha0, y, fit, source, burst, grid, distance, steps, flat);
n = (1:3).';
pathAttenuation = alpha0*(n*f).^y*distance*source.rangeScale;
againstWide = abs(abs(fitted)./abs(widened) - 1);
againstPower = abs(abs(fitted)./abs(power) - 1);
phases = angle([fitted./widened, fitted./power]);
fprintf('  harmonics |A_n|: fit %s, wide %s, power law %s (attenuation over the path %s Np)\n', ...
        mat2str(abs(fitted).', 4), mat2str(abs(widened).', 4), mat2str(abs(power).', 4), mat2str(pathAttenuation.', 3));
fprintf('  |A_n| fit against wide %s %%, against the power law %s %%; peak %.4f, %.4f, %.4f\n', ...
        mat2str(100*againstWide.', 2), mat2str(100*againstPower.', 2), fitPeak, widePeak, powerPeak);
fprintf('  phase of A_n, fit against wide %s rad, against the power law %s rad\n', mat2str(phases(:, 1).', 2), ...
        mat2str(phases(:, 2).', 2));
check([againstWide; abs(fitPeak/widePeak - 1)], [(fit.error + wide.error)*pathAttenuation + 0.01; 0.01], ...
      'fit against the band twice as wide');
check(againstPower, fit.error*pathAttenuation + 0.01, 'fit against the power-law reference');
check(abs(fitPeak/powerPeak - 1), 0.05, 'peak positive pressure against the power-law reference');
end

function [harmonics, peak] = marched(fit, source, burst, grid, distance, steps, flat)
% The march through the fitted medium: harmonics 1-3 and the peak over the flat part at the end.
source.diffusivity = fit.diffusivity;
source.relaxationFrequency = fit.relaxationFrequency;
source.soundSpeedIncrement = fit.soundSpeedIncrement;
source.band = fit.band;
medium = physical_coefficients(source, 'fixed', grid);
medium.K = 0;
result = beamstep_march([burst, zeros(size(burst))], medium, grid, 'distance', distance, 'steps', steps, ...
                        'scheme', 'implicit', 'waveformsAt', distance, 'progress', false);
if ~isempty(result.warnings)
  error('beamstep:validation', 'the march over the band %s Hz warned: %s', mat2str(fit.band), strjoin(result.warnings, ', '));
end
[harmonics, peak] = measured(result.waveforms(:, end), grid, flat);
end

function [harmonics, peak] = reference(alpha0, y, fit, source, burst, grid, distance, steps, flat)
% Strang steps N/2 A N/2: nonlinear_step, and an FFT step of the power law with its causal
% dispersion (retarded at the fitted medium's low-frequency speed, equal to the fit's at f1).
source.diffusivity = 0;
c = physical_coefficients(source, 'fixed', grid);
rows = double(grid.rows);
ds = distance/steps;
k = (0:rows - 1).';
k = min(k, rows - k);                                   % |frequency| of each bin, in bins
f = k/(rows*grid.dtau)*grid.period*source.frequency;  % Hz: bin k is harmonic k period/(rows dtau)
omega = 2*pi*f;
a = alpha0/(2*pi)^y;
f1 = fit.band(1);
slowness = 1/fit.phaseSpeedAt(f1) + a*tan(pi*y/2)*(omega.^(y - 1) - (2*pi*f1)^(y - 1));
exponent = -(alpha0*f.^y + 1i*omega.*(slowness - 1/source.soundSpeed))*c.rangeScale*ds;
negative = (0:rows - 1).' > rows/2;
exponent(negative) = conj(exponent(negative));
factor = exp(exponent);
factor(1) = 1;
p = burst;
for s = 1:steps
  p = nonlinear_step(p, c.N, grid.dtau, ds/2);
  p = real(ifft(fft(p).*factor));
  p = nonlinear_step(p, c.N, grid.dtau, ds/2);
end
[harmonics, peak] = measured(p, grid, flat);
end

function [harmonics, peak] = measured(p, grid, flat)
harmonics = beamstep_harmonics(p, grid.tau, grid.period, 3, flat);
inside = grid.tau >= flat(1) & grid.tau <= flat(2);
peak = max(p(inside));
end

function check(errors, bounds, what)
if any(errors(:) > bounds(:))
  error('beamstep:validation', '%s: errors %s above %s', what, mat2str(errors(:).', 3), mat2str(bounds(:).', 3));
end
end
