function file = beamstep_plot(result, problem, varargin)
%BEAMSTEP_PLOT  Draw a march as papers show it: the axis against range, waveforms, r-z maps.
%   file = BEAMSTEP_PLOT(result, problem, name, value, ...) draws the march
%   result of BEAMSTEP_MARCH into a PNG file, without a display: the on-axis
%   peak pressures p+ and -p- and, where recorded, the harmonics against
%   range; the on-axis waveforms the march kept ('waveformsAt'); and an r-z
%   map of each recorded quantity chosen (result.maps), mirrored about the
%   axis. With a problem of BEAMSTEP_PROBLEM (or [] for none) everything is
%   in SI units (mm, MPa, us, W/cm^2, W/cm^3, through BEAMSTEP_SI); without
%   one in the march's own (sigma, r, tau, p).
%
%   Options:
%     'figure'   the PNG file ('beamstep_plot.png'); returned
%     'maps'     the maps to draw, any of peakPositive, peakNegative,
%                intensity, pulseIntensity, pulseDuration, heatingRate,
%                harmonics (the fundamental's amplitude) ({}: every one recorded)
%     'title'    a line above the figure ('')
%     'size'     [width height] in inches ([11 8.5])
%     'radius'   the largest |r| the maps show, in their unit ([]: all)
%   Errors beamstep:plot:<what>: missingInput, badResult, badProblem,
%   badMaps (a map that was not recorded), cannotWrite (the figure's file),
%   badOption, bad<Option>.
%
%   Example (a short march of the transducer of BEAMSTEP_PROBLEM):
%       problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, ...
%                                  'pressure', 0.5e6, 'distance', 0.006);
%       result = beamstep_march(problem.source, problem.medium, problem.grid, problem.options{:}, ...
%                               'waveformsAt', 0.1, 'maps', {'peakPositive', 'intensity'});
%       file = beamstep_plot(result, problem, 'figure', fullfile(tempdir, 'beamstep_plot_example.png'));
%
%   See also beamstep_march, beamstep_si, beamstep_exposure.
if nargin < 2
  error('beamstep:plot:missingInput', 'usage: file = beamstep_plot(result, problem, ...); %d of the 2 inputs given', nargin);
end
optionTable = {
  'figure', 'beamstep_plot.png', 'text'
  'maps',   {},                  'words'
  'title',  '',                  'text'
  'size',   [11 8.5],            'vector in (0, 100]'
  'radius', [],                  'scalar in (0, Inf) or empty'
};
options = beamstep_options('beamstep_plot', optionTable, varargin);
if ~(isstruct(result) && isscalar(result) && all(isfield(result, {'sigmas', 'peakPositive', 'peakNegative', 'harmonics'})))
  error('beamstep:plot:badResult', 'beamstep_plot: ''result'' must come from beamstep_march');
end
view = view_of(result, problem);
mapNames = options.maps;
if isempty(mapNames)
  known = {'peakPositive', 'peakNegative', 'intensity', 'pulseIntensity', 'pulseDuration', 'heatingRate', 'harmonics'};
  mapNames = known(isfield(view.maps, known));
end
missing = mapNames(~isfield(view.maps, mapNames));
if ~isempty(missing)
  error('beamstep:plot:badMaps', 'beamstep_plot: the map ''%s'' was not recorded (march with ''maps'', {''%s'', ...})', ...
        missing{1}, missing{1});
end

inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if inOctave && any(strcmp(available_graphics_toolkits(), 'gnuplot'))
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');   % draws without a display
end
handle = figure('visible', 'off');
closer = onCleanup(@() close(handle));
set(handle, 'paperunits', 'inches', 'paperposition', [0 0 options.size(1) options.size(2)]);
panels = 2 + ~isempty(view.waveforms) + numel(mapNames);
columns = 2;
rows = ceil(panels/columns);
colours = [0 0.45 0.74; 0.85 0.33 0.10; 0.47 0.67 0.19; 0.49 0.18 0.56; 0.30 0.75 0.93; 0.64 0.08 0.18];

panel = 1;
subplot(rows, columns, panel);
plot(view.z, view.peakPositive, 'color', colours(2, :), 'linewidth', 1.5);
hold on;
plot(view.z, -view.peakNegative, 'color', colours(1, :), 'linewidth', 1.5);
hold off;
xlabel(view.zLabel);
ylabel(['peak pressure on axis' view.pUnit]);
legend({'p_+', '-p_-'}, 'location', 'northwest');
title([options.title ' peak pressures along the axis']);

panel = panel + 1;
subplot(rows, columns, panel);
if isempty(view.harmonics)
  plot(view.z, view.peakPositive - view.peakNegative, 'color', colours(3, :), 'linewidth', 1.5);
  ylabel(['peak-to-peak on axis' view.pUnit]);
  title('peak-to-peak pressure along the axis');
else
  labels = cell(1, size(view.harmonics, 1));
  for m = 1:size(view.harmonics, 1)
    semilogy(view.z, max(view.harmonics(m, :), 1e-6*max(view.harmonics(:))), 'color', ...
             colours(1 + mod(m - 1, size(colours, 1)), :), 'linewidth', 1.5);
    hold on;
    labels{m} = sprintf('%d', m);
  end
  hold off;
  ylabel(['|harmonic| on axis' view.pUnit]);
  legend(labels, 'location', 'southeast');
  title('harmonics along the axis');
end
xlabel(view.zLabel);

if ~isempty(view.waveforms)
  panel = panel + 1;
  subplot(rows, columns, panel);
  labels = cell(1, size(view.waveforms, 2));
  for j = 1:size(view.waveforms, 2)
    plot(view.t, view.waveforms(:, j), 'color', colours(1 + mod(j - 1, size(colours, 1)), :), 'linewidth', 1.2);
    hold on;
    labels{j} = sprintf('%s = %.3g', view.zName, view.waveformZ(j));
  end
  hold off;
  xlabel(view.tLabel);
  ylabel(['p on axis' view.pUnit]);
  legend(labels, 'location', 'northeast');
  title('on-axis waveforms');
end

for k = 1:numel(mapNames)
  panel = panel + 1;
  subplot(rows, columns, panel);
  map = view.maps.(mapNames{k});
  if strcmp(mapNames{k}, 'harmonics')
    map = map(:, :, 1);
  end
  r = view.maps.r;
  z = view.maps.z;
  if numel(z) > 2 && max(abs(diff(z, 2))) > 1e-9*(z(end) - z(1))
    % Records not evenly spaced (the last step after every k-th): an image
    % needs even spacing, so the map is drawn interpolated onto it.
    even = linspace(z(1), z(end), 2*numel(z));
    map = interp1(z, map.', even).';
    z = even;
  end
  imagesc(z, [-fliplr(r(2:end)) r], [flipud(map(2:end, :)); map]);   % mirrored about the axis
  axis('xy');
  if ~isempty(options.radius)
    ylim([-1 1]*options.radius);
  end
  colorbar();
  xlabel(view.zLabel);
  ylabel(view.rLabel);
  title(sprintf('%s%s', map_title(mapNames{k}), view.units.(mapNames{k})));
end
% Printed to a file of its own first: Octave's print may hand the name to
% a shell (ghostscript, without the qt toolkit), and the name is the caller's.
drawn = [tempname() '.png'];
removeDrawn = onCleanup(@() remove_file_if_there(drawn));
print(handle, '-dpng', '-r90', drawn);
copy_file_bytes(drawn, options.figure, 'beamstep:plot:cannotWrite');
file = options.figure;
end

function view = view_of(result, problem)
% What is drawn, in SI units through beamstep_si, or in the march's own.
view.units = struct('peakPositive', '', 'peakNegative', '', 'intensity', '', 'pulseIntensity', '', ...
                    'pulseDuration', '', 'heatingRate', '', 'harmonics', '');
if ~isempty(problem)
  if ~(isstruct(problem) && all(isfield(problem, {'medium', 'grid', 'physical'})))
    error('beamstep:plot:badProblem', 'beamstep_plot: ''problem'' must come from beamstep_problem, or be []');
  end
  si = beamstep_si(problem, result);
  view.z = si.z;
  view.peakPositive = si.peakPositive;
  view.peakNegative = si.peakNegative;
  view.harmonics = si.harmonics;
  view.waveforms = si.waveforms;
  view.waveformZ = si.waveformZ;
  view.t = si.tau;
  view.maps = si.maps;
  view.zLabel = 'z (mm)';
  view.zName = 'z/mm';
  view.rLabel = 'r (mm)';
  view.tLabel = 't - z/c_0 (\mus)';
  view.pUnit = ' (MPa)';
  view.units = struct('peakPositive', ' (MPa)', 'peakNegative', ' (MPa)', 'intensity', ' (W/cm^2)', ...
                      'pulseIntensity', ' (J/cm^2)', 'pulseDuration', ' (\mus)', 'heatingRate', ' (W/cm^3)', ...
                      'harmonics', ' (MPa)');
  if isempty(view.maps)
    view.maps = struct();
  end
  return;
end
view.z = result.sigmas;
view.peakPositive = result.peakPositive;
view.peakNegative = result.peakNegative;
view.harmonics = abs(result.harmonics);
view.waveforms = result.waveforms;
view.waveformZ = result.waveformSigmas;
view.t = [];
if ~isempty(view.waveforms)
  view.t = (0:size(view.waveforms, 1) - 1).';
end
view.maps = struct();
if isfield(result, 'maps')
  view.maps = result.maps;
  view.maps.z = result.maps.sigmas;
  if isfield(view.maps, 'harmonics')
    view.maps.harmonics = abs(view.maps.harmonics);
  end
end
view.zLabel = '\sigma';
view.zName = '\sigma';
view.rLabel = 'r';
view.tLabel = 'sample';
view.pUnit = '';
end

function text = map_title(name)
% A map's title.
titles = {'peakPositive', 'peak positive pressure p_+'; 'peakNegative', 'peak negative pressure p_-'; ...
          'intensity', 'time-averaged intensity'; 'pulseIntensity', 'pulse-intensity integral'; ...
          'pulseDuration', 'pulse duration'; 'heatingRate', 'heating rate'; 'harmonics', 'fundamental'};
text = titles{strcmp(titles(:, 1), name), 2};
end
