function result = focused_beam(varargin)
%FOCUSED_BEAM  A finite-amplitude focused beam: waveforms steepening into shocks near the focus.
%   FOCUSED_BEAM marches a piston of radius 1, focused at sigma = 1 by the
%   delay r^2/(4 K) (linear focal gain G = 5), radiating an 8-cycle tone
%   burst, with diffraction, weak absorption and quadratic nonlinearity in
%   the fixed frame (BEAMSTEP_MARCH, Crank-Nicolson with Strang splitting)
%   to sigma = 1.5. It prints the march's summary and draws into a PNG
%   file the on-axis waveforms near the focus, the peak positive and
%   negative pressure along the axis, and the first five harmonics'
%   amplitudes along the axis.
%
%   result = FOCUSED_BEAM(name, value, ...) with
%     'amplitude'  source amplitude (1); N = 0.2 pi per unit amplitude
%     'steps'      marching steps to sigma = 1.5 (300; the march asks for 25 G per focal distance)
%     'figure'     PNG file ('focused_beam.png'; '' draws nothing)
%     'progress'   passed to beamstep_march ('auto')
%     'summary'    print the summary lines (true)
%   result is the record of BEAMSTEP_MARCH with the fields figure and
%   seconds (the whole run) added.
%   Names in any case; a bad option raises beamstep:focused_beam:badOption
%   or bad<Option> (BEAMSTEP_OPTIONS).
%
%   The modules (with nonlinear_step) and march/ must be on the path;
%   scripts/example.sh builds them and runs this example.
%
%   See also beamstep_march, beamstep_piston, beamstep_burst, plane_wave_burgers.
optionTable = {
  'amplitude', 1,                  'scalar'
  'steps',     300,                'whole number in [1, Inf)'
  'figure',    'focused_beam.png', 'text'
  'progress',  'auto',             {true, false, 'auto'}
  'summary',   true,               'logical'
};
options = beamstep_options('focused_beam', optionTable, varargin);
started = tic;
G = 5;
K = 1/(4*G);                    % focal gain G = omega a^2/(4 K d), omega = 1 for tau = omega t, a = d = 1
medium = struct('K', K, 'delta', 0.002*(2*pi)^2, 'N', 0.1*2*pi);
% 80 samples a period (2 pi in tau): 16 for the fifth harmonic; radii to 4 piston radii.
grid = beamstep_grid((0:round(13*80)).' * (2*pi/80), (0:200) * 0.02);
burst = @(tau) options.amplitude * beamstep_burst(tau, grid, 8, 2, 2*2*pi);
source = beamstep_piston(grid, burst, 1, 'focus', 1, 'K', K);
source([1 end], :) = 0;
shown = [0.5 0.9 1 1.2];
result = beamstep_march(source, medium, grid, 'distance', 1.5, 'steps', options.steps, ...
                        'harmonics', 5, 'analysis', [5 8]*2*pi, ...
                        'waveformsAt', shown, 'progress', options.progress);
[peak, at] = max(result.peakPositive);
if options.summary
  fprintf(['focused_beam: %d x %d field, %d steps to sigma = %g in %.2f s ' ...
           '(modules %.2f s, nonlinear step %.2f s, elsewhere %.2f s)\n'], grid.rows, grid.cols, ...
          result.steps, result.sigma, result.seconds.total, result.seconds.modules, ...
          result.seconds.nonlinear, result.seconds.elsewhere);
  fprintf('  peak positive pressure on axis %.3f at sigma = %.3f, peak negative %.3f\n', ...
          peak, result.sigmas(at), min(result.peakNegative));
end
result.figure = '';
if ~isempty(options.figure)
  draw(options.figure, grid, result, options);
  result.figure = options.figure;
  if options.summary
    fprintf('  figure: %s\n', result.figure);
  end
end
result.seconds.run = toc(started);
end

function draw(file, grid, result, options)
% Waveforms near the focus; peak pressures and harmonics along the axis.
inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if inOctave && any(strcmp(available_graphics_toolkits(), 'gnuplot'))
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');   % draws without a display
end
handle = figure('visible', 'off');
set(handle, 'paperunits', 'inches', 'paperposition', [0 0 11 7.5]);
colours = [0 0.45 0.74; 0.85 0.33 0.10; 0.47 0.67 0.19; 0.49 0.18 0.56; 0.30 0.75 0.93];
periods = grid.tau/grid.period;
window = periods >= 6 & periods <= 8;

subplot(2, 2, [1 2]);
labels = cell(1, numel(result.waveformSigmas));
for j = 1:numel(result.waveformSigmas)
  plot(periods(window), result.waveforms(window, j), 'color', colours(j, :), 'linewidth', 1.5);
  hold on;
  labels{j} = sprintf('\\sigma = %.2f', result.waveformSigmas(j));
end
hold off;
xlabel('\tau/2\pi (periods)');
ylabel('p on axis');
title(sprintf('on-axis waveforms, amplitude %g, N = 0.2\\pi, G = 5', options.amplitude));
legend(labels, 'location', 'eastoutside');

subplot(2, 2, 3);
plot(result.sigmas, result.peakPositive, 'color', colours(2, :), 'linewidth', 1.5);
hold on;
plot(result.sigmas, -result.peakNegative, 'color', colours(1, :), 'linewidth', 1.5);
hold off;
xlim([0 result.sigma]);
xlabel('\sigma = z/d');
ylabel('peak pressure on axis');
legend({'p_+', '-p_-'}, 'location', 'northwest');
title('peak pressures along the axis');

subplot(2, 2, 4);
levels = abs(result.harmonics);
for m = 1:size(levels, 1)
  semilogy(result.sigmas, max(levels(m, :), 1e-6), 'color', colours(m, :), 'linewidth', 1.5);
  hold on;
end
hold off;
axis([0 result.sigma 1e-3 10]);
xlabel('\sigma = z/d');
ylabel('|harmonic| on axis');
legend({'1', '2', '3', '4', '5'}, 'location', 'southeast');
title('harmonics along the axis');
print(handle, '-dpng', '-r90', file);
close(handle);
end
