function result = plane_wave_burgers(varargin)
%PLANE_WAVE_BURGERS  A plane wave through shock formation, against the exact Burgers solution.
%   PLANE_WAVE_BURGERS marches the plane wave p(0, tau) = sin(tau) through
%       dp/dsigma = N p dp/dtau + delta d2p/dtau2      (N = 1)
%   with BEAMSTEP_MARCH (no diffraction: K = 0 and a two-column grid) at
%   Gol'dberg numbers N/delta = 10 and 100, to sigma = 3, well past the
%   shock that forms near sigma = 1. The window is one period,
%   tau = -pi ... pi, whose ends are zeros of the exact solution at every
%   sigma (the rows the modules hold). It prints the error
%   max|numerical - exact| at sigma = 0.5, 1, 1.5 and 3 against
%   BURGERS_SOLUTION and draws both into a PNG file.
%
%   result = PLANE_WAVE_BURGERS(name, value, ...) with
%     'scheme'     'crank-nicolson' (default) or 'implicit'
%     'splitting'  'strang' (default) or 'lie'
%     'samples'    samples per period (256)
%     'steps'      marching steps to sigma = 3 (300)
%     'figure'     PNG file ('plane_wave_burgers.png'; '' draws nothing)
%   result has the fields goldberg, sigmas, errors (one row per Gol'dberg
%   number), seconds and figure.
%   Names in any case; a bad option raises beamstep:plane_wave_burgers:badOption
%   or bad<Option> (BEAMSTEP_OPTIONS).
%
%   See also beamstep_march, burgers_solution, focused_beam.
optionTable = {
  'scheme',    'crank-nicolson',         {'crank-nicolson', 'implicit'}
  'splitting', 'strang',                 {'strang', 'lie'}
  'samples',   256,                      'whole number in [4, Inf)'
  'steps',     300,                      'whole number in [1, Inf)'
  'figure',    'plane_wave_burgers.png', 'text'
};
options = beamstep_options('plane_wave_burgers', optionTable, varargin);
started = tic;
tau = (-options.samples/2:options.samples/2).' * (2*pi/options.samples);
grid = beamstep_grid(tau, [0 1]);
source = repmat(sin(tau), 1, 2);
source([1 end], :) = 0;            % sin(-pi) and sin(pi), without their rounding
goldberg = [10 100];
sigmas = [0.5 1 1.5 3];
errors = zeros(numel(goldberg), numel(sigmas));
waveforms = cell(1, numel(goldberg));
exact = cell(1, numel(goldberg));
for g = 1:numel(goldberg)
  medium = struct('K', 0, 'delta', 1/goldberg(g), 'N', 1);
  march = beamstep_march(source, medium, grid, 'distance', 3, 'steps', options.steps, ...
                         'scheme', options.scheme, 'splitting', options.splitting, ...
                         'waveformsAt', sigmas, 'progress', false);
  waveforms{g} = march.waveforms;
  exact{g} = zeros(numel(tau), numel(sigmas));
  for j = 1:numel(sigmas)
    exact{g}(:, j) = burgers_solution(tau, march.waveformSigmas(j), 1, medium.delta);
    errors(g, j) = max(abs(waveforms{g}(:, j) - exact{g}(:, j)));
  end
end
result = struct('goldberg', goldberg, 'sigmas', sigmas, 'errors', errors, 'figure', '');
fprintf('plane_wave_burgers: %s, %s splitting, %d samples a period, %d steps to sigma = 3\n', ...
        options.scheme, options.splitting, options.samples, options.steps);
for g = 1:numel(goldberg)
  fprintf('  Gol''dberg number %3d: max|numerical - exact| at sigma = %s: %s\n', goldberg(g), ...
          mat2str(sigmas), sprintf(' %.2e', errors(g, :)));
end
if ~isempty(options.figure)
  draw(options.figure, tau, sigmas, goldberg, waveforms, exact, options);
  result.figure = options.figure;
  fprintf('  figure: %s\n', result.figure);
end
result.seconds = toc(started);
fprintf('  %.2f s\n', result.seconds);
end

function draw(file, tau, sigmas, goldberg, waveforms, exact, options)
% One panel per Gol'dberg number: numerical as lines, exact as dots.
inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if inOctave && any(strcmp(available_graphics_toolkits(), 'gnuplot'))
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');   % draws without a display
end
handle = figure('visible', 'off');
set(handle, 'paperunits', 'inches', 'paperposition', [0 0 11 4.5]);
colours = [0 0.45 0.74; 0.85 0.33 0.10; 0.47 0.67 0.19; 0.49 0.18 0.56];
dots = 1:4:numel(tau);
for g = 1:numel(goldberg)
  subplot(1, 2, g);
  lines = zeros(1, numel(sigmas));
  labels = cell(1, numel(sigmas));
  for j = 1:numel(sigmas)
    lines(j) = plot(tau, waveforms{g}(:, j), 'color', colours(j, :), 'linewidth', 1.5);
    hold on;
    plot(tau(dots), exact{g}(dots, j), 'k.', 'markersize', 5);
    labels{j} = sprintf('\\sigma = %g', sigmas(j));
  end
  hold off;
  axis([-pi pi -1 1]);
  xlabel('\tau');
  ylabel('p');
  title(sprintf('Gol''dberg number %d: lines march, dots exact', goldberg(g)));
  legend(lines, labels, 'location', 'southeast');
end
print(handle, '-dpng', '-r90', file);
close(handle);
end
