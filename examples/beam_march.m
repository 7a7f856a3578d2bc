function result = beam_march(varargin)
%BEAM_MARCH  March a pulsed Gaussian beam with the beamstep modules.
%   BEAM_MARCH marches a tone burst with a Gaussian beam profile from the
%   source (sigma = 0) to sigma = 1 through
%       dp/dsigma = K (1+sigma)^-2 Lap_r int_0^tau p dtau' + delta d2p/dtau2
%   with BEAMSTEP_MARCH in its spreading frame: each step a diffraction
%   sub-step (Orbetane or Orberok) and absorption sub-steps (Mullotane or
%   Mullrok) as the splitting's table gives them. It prints a progress line
%   as it goes and a summary at the end, compares the on-axis waveform with
%   the exact solution (GAUSSIAN_BEAM_SOLUTION) and draws the on-axis
%   waveforms and the radial profile into a PNG file.
%
%   result = BEAM_MARCH(name, value, ...) with
%     'scheme'    'crank-nicolson' (Orbetane + Mullotane, default) or
%                 'implicit' (Orberok + Mullrok, backward Euler)
%     'splitting' 'strang' (half an absorption step either side of each
%                 diffraction step, default) or 'lie' (diffraction, then a
%                 whole absorption step)
%     'steps'     number of marching steps to sigma = distance (100)
%     'distance'  where the march ends (1)
%     'figure'    PNG file to write ('beam_march.png'; '' draws nothing)
%   Names in any case; a bad option raises beamstep:beam_march:badOption
%   or bad<Option> (BEAMSTEP_OPTIONS).
%   result has the fields steps, seconds (whole run), marchSeconds (module
%   calls alone), distances and onAxisErrors (max|numerical - analytic| /
%   max|analytic| on axis at each drawn distance), onAxisError (at the end)
%   and figure.
%
%   The modules and march/ must be on the path (scripts/example.sh builds
%   the modules and runs this example). Runs in MATLAB and in GNU Octave,
%   also without a display.
optionTable = {
  'scheme',    'crank-nicolson', {'crank-nicolson', 'implicit'}
  'splitting', 'strang',         beamstep_splitting()
  'steps',     100,              'whole number in [1, Inf)'
  'distance',  1,                'scalar in (0, Inf)'
  'figure',    'beam_march.png', 'text'
};
options = beamstep_options('beam_march', optionTable, varargin);
started = tic;

% The beam: radius a = 1; tau = omega t, so a period is 2 pi and the
% centre frequency is omega0 = 1. K = 1/2 makes 4 K zeta/(omega0 a^2) = 1
% at sigma = 1 (zeta = sigma/(1+sigma)), so diffraction has changed the
% waveform visibly by then; absorption takes a third of the centre
% frequency's amplitude by sigma = 1 (exp(-delta omega0^2) = 0.67).
beam = struct('radius', 1, 'K', 1/2, 'delta', 0.01*(2*pi)^2, ...
              'centre', 5*2*pi, 'period', 2*pi, 'width', 2*pi);
waveform = @(tau) beamstep_pulse(tau, beam.period, beam.centre, beam.width);
% The grid: 80 samples a period; radii out to 10 beam radii, where the
% field is held at zero, well beyond the spread of the lowest frequencies
% the burst carries.
dtau = beam.period/80;
dr = 0.05;
grid = beamstep_grid((0:round(12*80)).' * dtau, (0:round(10/dr)) * dr, beam.period);
source = beamstep_gaussian(grid, waveform, beam.radius);

steps = options.steps;
drawnSteps = unique(round(steps*[0.25 0.5 1]));
drawnSteps = drawnSteps(drawnSteps >= 1);
fprintf('beam_march: %s, %s splitting, %d steps to sigma = %g on a %d x %d field\n', ...
        options.scheme, options.splitting, steps, options.distance, grid.rows, grid.cols);
march = beamstep_march(source, struct('K', beam.K, 'delta', beam.delta, 'N', 0), grid, ...
                       'frame', 'spreading', 'scheme', options.scheme, 'splitting', options.splitting, ...
                       'distance', options.distance, 'steps', steps, ...
                       'fieldsAt', drawnSteps*(options.distance/steps), 'progress', true);
drawn = struct('distance', {}, 'onAxis', {}, 'profile', {});
for j = 1:numel(march.fieldSigmas)
  field = march.fields(:, :, j);
  drawn(j) = struct('distance', march.fieldSigmas(j), 'onAxis', field(:, 1), 'profile', max(abs(field), [], 1));
end

result.steps = steps;
result.marchSeconds = march.seconds.modules;
result.distances = [drawn.distance];
result.onAxisErrors = zeros(size(drawn));
analytic = cell(size(drawn));
for j = 1:numel(drawn)
  analytic{j} = gaussian_beam_solution(grid.tau, grid.r, drawn(j).distance, waveform, beam.radius, beam.K, beam.delta);
  exact = analytic{j}(:, 1);
  result.onAxisErrors(j) = max(abs(drawn(j).onAxis - exact)) / max(abs(exact));
end
result.onAxisError = result.onAxisErrors(end);
result.figure = '';
if ~isempty(options.figure)
  draw_figure(options.figure, grid.tau, grid.r, beam, waveform, drawn, analytic, options);
  result.figure = options.figure;
end
result.seconds = toc(started);

splitting = beamstep_splitting(options.splitting);
calls = steps*sum(~strcmp(splitting.sequence(:, 1), 'nonlinear'));   % N = 0: no nonlinear sub-steps
fprintf('summary: %d steps (%d module calls) in %.2f s, of which %.2f s in the modules\n', ...
        steps, calls, result.seconds, result.marchSeconds);
for j = 1:numel(drawn)
  fprintf('  on-axis error at sigma = %.3g: max|numerical - analytic| / max|analytic| = %.2e\n', ...
          drawn(j).distance, result.onAxisErrors(j));
end
if ~isempty(result.figure)
  fprintf('  figure: %s\n', result.figure);
end
end

function draw_figure(file, tau, r, beam, waveform, drawn, analytic, options)
% One panel per drawn distance with the on-axis waveform, and one with the
% radial profiles: numerical as lines, analytic as dots, the source in grey.
inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if inOctave && any(strcmp(available_graphics_toolkits(), 'gnuplot'))
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');   % draws without a display
end
handle = figure('visible', 'off');
set(handle, 'paperunits', 'inches', 'paperposition', [0 0 10 7]);
grey = [0.65 0.65 0.65];
colours = [0 0.45 0.74; 0.85 0.33 0.10; 0.47 0.67 0.19];
window = abs(tau - beam.centre) <= 3.5*beam.width;
dots = find(window);
dots = dots(1:4:end);
source = waveform(tau);

for j = 1:numel(drawn)
  subplot(2, 2, j);
  plot(tau(window), source(window), 'color', grey);
  hold on;
  plot(tau(window), drawn(j).onAxis(window), 'color', colours(j, :), 'linewidth', 1.5);
  plot(tau(dots), analytic{j}(dots, 1), 'k.', 'markersize', 6);
  hold off;
  axis([tau(dots(1)) tau(dots(end)) -1 1]);
  xlabel('\tau');
  ylabel('p on axis');
  title(sprintf('on axis at \\sigma = %.3g', drawn(j).distance));
  if j == 1
    legend({'source', 'numerical', 'analytic'}, 'location', 'southwest');
  end
end

subplot(2, 2, 4);
reach = find(r <= 4);
marks = reach(1:4:end);
lines = plot(r(reach), exp(-r(reach).^2/beam.radius^2) * max(abs(source)), 'color', grey);
hold on;
labels = {'source'};
for j = 1:numel(drawn)
  lines(end+1) = plot(r(reach), drawn(j).profile(reach), 'color', colours(j, :), 'linewidth', 1.5); %#ok<AGROW>
  labels{end+1} = sprintf('\\sigma = %.3g', drawn(j).distance); %#ok<AGROW>
  exactProfile = max(abs(analytic{j}), [], 1);
  dotted = plot(r(marks), exactProfile(marks), 'k.', 'markersize', 6);
end
lines(end+1) = dotted;
labels{end+1} = 'analytic';
hold off;
xlabel('r / a');
ylabel('peak |p|');
title(sprintf('radial profile (%s, %s splitting)', options.scheme, options.splitting));
legend(lines, labels, 'location', 'northeast');

print(handle, '-dpng', '-r100', file);
close(handle);
end
