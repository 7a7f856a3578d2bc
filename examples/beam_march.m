function result = beam_march(varargin)
%BEAM_MARCH  March a pulsed Gaussian beam with the beamstep modules.
%   BEAM_MARCH marches a tone burst with a Gaussian beam profile from the
%   source (sigma = 0) to sigma = 1 through
%       dp/dsigma = K (1+sigma)^-2 Lap_r int_0^tau p dtau' + delta d2p/dtau2,
%   splitting each step into a diffraction sub-step (Orbetane or Orberok)
%   and an absorption sub-step (Mullotane or Mullrok). It prints a progress
%   line as it goes and a summary at the end, compares the on-axis waveform
%   with the exact solution (GAUSSIAN_BEAM_ANALYTIC) and draws the on-axis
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
%   result has the fields steps, seconds (whole run), marchSeconds (module
%   calls alone), distances and onAxisErrors (max|numerical - analytic| /
%   max|analytic| on axis at each drawn distance), onAxisError (at the end)
%   and figure.
%
%   The modules must be on the path (scripts/example.sh builds them and
%   runs this example). Runs in MATLAB and in GNU Octave, also without a
%   display.
options = struct('scheme', 'crank-nicolson', 'splitting', 'strang', ...
                 'steps', 100, 'distance', 1, 'figure', 'beam_march.png');
options = parse_options(options, varargin);
started = tic;

% The beam: radius a = 1; K = pi makes 4 K zeta/(omega0 a^2) = 1 at sigma = 1
% for the centre frequency omega0 = 2 pi, so diffraction has changed the
% waveform visibly by then; absorption takes a third of the centre
% frequency's amplitude by sigma = 1 (exp(-delta omega0^2) = 0.67).
beam = struct('radius', 1, 'K', pi, 'delta', 0.01, ...
              'centre', 5, 'period', 1, 'width', 1);
% The grid: 80 samples a period; radii out to 10 beam radii, where the
% field is held at zero, well beyond the spread of the lowest frequencies
% the burst carries.
dtau = 1/80;
dr = 0.05;
tau = (0:round(12/dtau)).' * dtau;
r = (0:round(10/dr)) * dr;
rowCount = int32(numel(tau));
colCount = int32(numel(r));

[diffract, absorb] = modules_for(options.scheme);
p = tone_burst(tau, beam) * exp(-r.^2/beam.radius^2);
p([1 end], :) = 0;   % the rows and the column that the modules hold fixed
p(:, end) = 0;

steps = options.steps;
ds = options.distance/steps;
coefficient = 4*beam.K*dtau;     % the modules' coefficient for the constant K
strang = strcmp(options.splitting, 'strang');
drawnSteps = unique(round(steps*[0.25 0.5 1]));
drawn = struct('distance', {}, 'onAxis', {}, 'profile', {});
fprintf('beam_march: %s, %s splitting, %d steps to sigma = %g on a %d x %d field\n', ...
        options.scheme, options.splitting, steps, options.distance, rowCount, colCount);
marchSeconds = 0;
for n = 1:steps
  position = (n-1)*ds;           % where this step starts
  stepStarted = tic;
  if strang
    absorb(rowCount, colCount, beam.delta, dtau, ds/2, p);
    diffract(rowCount, colCount, position, ds, coefficient, dr, p);
    absorb(rowCount, colCount, beam.delta, dtau, ds/2, p);
  else
    diffract(rowCount, colCount, position, ds, coefficient, dr, p);
    absorb(rowCount, colCount, beam.delta, dtau, ds, p);
  end
  marchSeconds = marchSeconds + toc(stepStarted);
  if any(n == drawnSteps)
    drawn(end+1) = struct('distance', n*ds, 'onAxis', p(:, 1), 'profile', max(abs(p), [], 1)); %#ok<AGROW>
    p(1) = p(1);   % the snapshot shares p's data; the next call must write into p alone
  end
  if mod(n, max(1, round(steps/10))) == 0 || n == steps
    fprintf('  step %4d/%d  sigma %.3f  on-axis peak %.4f  (%.2f s)\n', ...
            n, steps, n*ds, max(abs(p(:, 1))), toc(started));
  end
end

result.steps = steps;
result.marchSeconds = marchSeconds;
result.distances = [drawn.distance];
result.onAxisErrors = zeros(size(drawn));
analytic = cell(size(drawn));
for j = 1:numel(drawn)
  analytic{j} = gaussian_beam_analytic(tau, r, drawn(j).distance, beam);
  exact = analytic{j}(:, 1);
  result.onAxisErrors(j) = max(abs(drawn(j).onAxis - exact)) / max(abs(exact));
end
result.onAxisError = result.onAxisErrors(end);
result.figure = '';
if ~isempty(options.figure)
  draw_figure(options.figure, tau, r, beam, drawn, analytic, options);
  result.figure = options.figure;
end
result.seconds = toc(started);

fprintf('summary: %d steps (%d module calls) in %.2f s, of which %.2f s in the modules\n', ...
        steps, steps*(2 + strang), result.seconds, marchSeconds);
for j = 1:numel(drawn)
  fprintf('  on-axis error at sigma = %.3g: max|numerical - analytic| / max|analytic| = %.2e\n', ...
          drawn(j).distance, result.onAxisErrors(j));
end
if ~isempty(result.figure)
  fprintf('  figure: %s\n', result.figure);
end
end

function [diffract, absorb] = modules_for(scheme)
% The diffraction and absorption modules of a scheme, checked to be on the path.
switch scheme
  case 'crank-nicolson'
    names = {'Orbetane', 'Mullotane'};
  case 'implicit'
    names = {'Orberok', 'Mullrok'};
  otherwise
    error('beam_march:scheme', 'scheme must be ''crank-nicolson'' or ''implicit'', not ''%s''', scheme);
end
for k = 1:2
  if exist(names{k}, 'file') ~= 3
    error('beam_march:modules', ['module %s not found: add the folder with the built modules ' ...
          'to the path (scripts/example.sh builds them and runs this example)'], names{k});
  end
end
diffract = str2func(names{1});
absorb = str2func(names{2});
end

function options = parse_options(options, pairs)
% Name/value pairs over the defaults; unknown names are an error.
if mod(numel(pairs), 2) ~= 0
  error('beam_march:options', 'options come in name/value pairs');
end
for k = 1:2:numel(pairs)
  name = pairs{k};
  if ~ischar(name) || ~isfield(options, name)
    error('beam_march:options', 'unknown option %s', mat2str(name));
  end
  options.(name) = pairs{k+1};
end
if ~any(strcmp(options.splitting, {'strang', 'lie'}))
  error('beam_march:splitting', 'splitting must be ''strang'' or ''lie'', not ''%s''', options.splitting);
end
end

function draw_figure(file, tau, r, beam, drawn, analytic, options)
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
source = tone_burst(tau, beam);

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
