function power_law_tissue_test()
%POWER_LAW_TISSUE_TEST  A march through tissue fitted by beamstep_power_law_fit, against the power law and its causal dispersion.
%   Soft tissue, 0.5 dB/cm/MHz with y = 1 and 1.1, fitted over 0.5 - 10 MHz
%   (two processes reach 5 %). Long plane bursts of a drive and its second
%   harmonic (1, 2 and 5 MHz drives: 1 - 10 MHz) are marched linearly by
%   beamstep_march with the fitted processes over a path where the drive
%   falls to half (every component between 10 % and 90 %). Tolerances, fixed
%   before the run, at 80 samples a drive period:
%     - attenuation against alpha0 f^y within the fit's stated error plus
%       the discretisation's, 0.25 % h^2 at harmonic h (1 % Omega^2 at 40
%       samples a period in relaxation_plane_wave_test, order 2);
%     - the phase speed against the power law's causal dispersion (equal at
%       the band's lower end) within the fit's stated dispersion error of
%       the rise over the band, plus the discretisation's share of the
%       phase (0.25 % h^2 of c - c0);
%     - both against the fitted medium's exact plane wave within the
%       discretisation's share alone.
%   Band and grid: a fit made for a march (band = [], 'grid', 'frequency')
%   runs to the highest harmonic the grid resolves at 8 samples a period; a
%   nonlinear march with it raises no bandBelowGrid warning, the same march
%   with the 0.5 - 10 MHz fit on a grid resolving 20 MHz does, and a linear
%   march of a drive inside the band does not.
c0 = 1540;
band = [0.5e6 10e6];
drives = [1e6 2e6 5e6];
harmonics = 2;
samples = 80;
fprintf('power-law tissue: 0.5 dB/cm/MHz over %g - %g MHz, drives %s MHz, harmonics 1-%d\n', band/1e6, ...
        mat2str(drives/1e6), harmonics);
for y = [1 1.1]
  alpha0 = 0.5*100/(20*log10(exp(1)))/1e6^y;
  fit = beamstep_power_law_fit(alpha0, y, band, c0);
  fprintf('  y = %g: %d processes, f_nu %s MHz, dc_nu %s m/s; error %.2f %% over the band, dispersion %.1f %% of its rise\n', ...
          y, fit.processes, mat2str(fit.relaxationFrequency/1e6, 3), mat2str(fit.soundSpeedIncrement, 3), ...
          100*fit.error, 100*fit.dispersionError);
  if fit.processes ~= 2 || fit.error > 0.05
    error('beamstep:validation', 'y = %g: the fit takes %d processes to %.3g, expected 2 within 5 %%', y, fit.processes, fit.error);
  end
  h = (1:harmonics).';
  for f = drives
    q = f*h;
    [alpha, speed, amplitude] = measured(fit, c0, f, samples, harmonics);
    discretisation = 0.0025*h.^2;
    target = alpha0*q.^y;
    causal = causal_speed(q, alpha0, y, band(1), fit.phaseSpeedAt(band(1)));
    rise = max(fit.causalSpeed) - min(fit.causalSpeed);
    exactAlpha = fit.attenuationAt(q);
    exactSpeed = fit.phaseSpeedAt(q);
    fprintf('    %g MHz: amplitude %s; attenuation error %s %% (power law), %s %% (fit); speed - causal %s m/s, - fit %s m/s\n', ...
            f/1e6, mat2str(amplitude.', 3), mat2str(100*(alpha./target - 1).', 2), mat2str(100*(alpha./exactAlpha - 1).', 2), ...
            mat2str((speed - causal).', 2), mat2str((speed - exactSpeed).', 2));
    if any(amplitude < 0.1 | amplitude > 0.9)
      error('beamstep:validation', '%g MHz: amplitudes %s outside 10 - 90 %%', f/1e6, mat2str(amplitude.', 3));
    end
    check(abs(alpha./target - 1), fit.error + discretisation, sprintf('y = %g, %g MHz: attenuation against the power law', y, f/1e6));
    check(abs(alpha./exactAlpha - 1), discretisation, sprintf('y = %g, %g MHz: attenuation against the fit', y, f/1e6));
    check(abs(speed - causal), fit.dispersionError*rise + discretisation.*(causal - c0), ...
          sprintf('y = %g, %g MHz: phase speed against the causal dispersion', y, f/1e6));
    check(abs(speed - exactSpeed), discretisation.*(exactSpeed - c0), sprintf('y = %g, %g MHz: phase speed against the fit', y, f/1e6));
  end
end
band_and_grid(c0);
refusals(c0);
end

function refusals(c0)
% What the fit refuses, each with its identifier; and y = 2 with a thermoviscous term, exactly.
cases = {
  {1e-3, 1, [1e3 1e9], c0},                           'beamstep:power_law_fit:cannotFit'     % six decades
  {5.76e-6, 1, [0.5e6 10e6], c0, 'processes', 1},     'beamstep:power_law_fit:cannotFit'     % one process: 47 %
  {1e-3, 2.5, [1e3 1e6], c0},                         'beamstep:power_law_fit:badExponent'
  {1e-3, 0, [1e3 1e6], c0},                           'beamstep:power_law_fit:badExponent'
  {1e-3, 1, [2e6 1e6], c0},                           'beamstep:power_law_fit:badBand'
  {1e-3, 1, [], c0},                                  'beamstep:power_law_fit:badBand'       % no grid to default from
  {1e-3, 1, [1e6 2e6], c0, 'above', 1e6},             'beamstep:power_law_fit:badAbove'
};
for k = 1:size(cases, 1)
  raised = '';
  try
    beamstep_power_law_fit(cases{k, 1}{:});
  catch err
    raised = err.identifier;
  end
  if ~strcmp(raised, cases{k, 2})
    error('beamstep:validation', 'refusal %d: raised ''%s'', expected %s', k, raised, cases{k, 2});
  end
end
fit = beamstep_power_law_fit(1e-10, 2, [1e6 1e7], c0, 'thermoviscous', true);
if fit.error > 1e-12 || abs(fit.diffusivity/(1e-10*c0^3/(2*pi^2)) - 1) > 1e-12
  error('beamstep:validation', 'y = 2: error %.3g and diffusivity %.6g, expected 0 and %.6g', fit.error, fit.diffusivity, ...
        1e-10*c0^3/(2*pi^2));
end
fprintf('  refusals: %d cases with their identifiers; y = 2 with a thermoviscous term fitted to %.2g\n', size(cases, 1), fit.error);
end

function band_and_grid(c0)
% The default band of a fit for a march, and the warning of a march whose grid outruns the band.
f = 1e6;
alpha0 = 0.5*100/(20*log10(exp(1)))/1e6^1.1;
grid = beamstep_grid((0:1279).'*(2*pi/160), [0 1]);   % 160 samples a period: harmonic 20 resolved
forGrid = beamstep_power_law_fit(alpha0, 1.1, [], c0, 'grid', grid, 'frequency', f);
if ~isequal(forGrid.band, [0.5e6 20e6])
  error('beamstep:validation', 'the fit for a grid of 160 samples a period spans %s Hz, expected [0.5e6 20e6]', ...
        mat2str(forGrid.band));
end
narrow = beamstep_power_law_fit(alpha0, 1.1, [0.5e6 10e6], c0);
tau = grid.tau;
burst = sin(tau).*sin(pi*tau/tau(end)).^4;
cases = {forGrid, 0.5, false; narrow, 0.5, true; narrow, 0, false};   % fit, N, warns
for k = 1:size(cases, 1)
  fit = cases{k, 1};
  source = struct('radius', 0.01, 'frequency', f, 'soundSpeed', c0, 'density', 1050, 'beta', 4.4, 'pressure', 1e5, ...
                  'diffusivity', fit.diffusivity, 'relaxationFrequency', fit.relaxationFrequency, ...
                  'soundSpeedIncrement', fit.soundSpeedIncrement, 'band', fit.band, 'rangeScale', 0.01);
  medium = physical_coefficients(source, 'fixed', grid);
  medium.K = 0;
  medium.N = cases{k, 2};
  state = warning('off', 'beamstep:march:bandBelowGrid');
  result = beamstep_march([burst burst], medium, grid, 'distance', 0.1, 'steps', 2, 'progress', false);
  warning(state);
  warned = any(strcmp(result.warnings, 'beamstep:march:bandBelowGrid'));
  fprintf('  band %s MHz, N = %g on a grid resolving 20 MHz: bandBelowGrid %d\n', mat2str(fit.band/1e6), medium.N, warned);
  if warned ~= cases{k, 3}
    error('beamstep:validation', 'band %s Hz, N = %g: bandBelowGrid raised %d, expected %d', mat2str(fit.band), ...
          medium.N, warned, cases{k, 3});
  end
end
end

function [alpha, speed, amplitude] = measured(fit, c0, f, samples, harmonics)
% Attenuation (Np/m) and phase speed (m/s) at the harmonics of a burst at f, marched over the
% path where the drive falls to half.
source = struct('radius', 0.01, 'frequency', f, 'soundSpeed', c0, 'density', 1050, 'beta', 4.4, 'pressure', 1e5, ...
                'diffusivity', fit.diffusivity, 'relaxationFrequency', fit.relaxationFrequency, ...
                'soundSpeedIncrement', fit.soundSpeedIncrement, 'rangeScale', log(2)/fit.attenuationAt(f));
c = physical_coefficients(source, 'fixed');
ratio = relaxation_burst_ratio([c.C.' c.theta.'], c.delta, 2*pi/samples, 1, 40, 'crank-nicolson', harmonics);
omega = 2*pi*f*(1:harmonics).';
amplitude = abs(ratio);
alpha = -log(amplitude)/c.rangeScale;
% The phase turns by more than pi at 10 MHz: the fit's phase picks the branch, the residual is measured.
expected = omega*c.rangeScale.*(1/c0 - 1./fit.phaseSpeedAt(omega/(2*pi)));
phase = expected + angle(ratio.*exp(-1i*expected));
speed = 1./(1/c0 - phase./(omega*c.rangeScale));
end

function c = causal_speed(f, alpha0, y, f0, c0)
% The power law's causal dispersion, c0 at f0 (docs/physics.md, section 9), written out here
% independently of the fit.
a = alpha0/(2*pi)^y;
if y == 1
  c = 1./(1/c0 - (2*a/pi)*log(f/f0));
else
  c = 1./(1/c0 + a*tan(pi*y/2)*((2*pi*f).^(y - 1) - (2*pi*f0)^(y - 1)));
end
end

function check(errors, bounds, what)
if any(errors(:) > bounds(:))
  error('beamstep:validation', '%s: errors %s above %s', what, mat2str(errors(:).', 3), mat2str(bounds(:).', 3));
end
end
