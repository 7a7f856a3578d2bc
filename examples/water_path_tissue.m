function result = water_path_tissue(varargin)
%WATER_PATH_TISSUE  A focused 1 MHz transducer through a water path into soft tissue, against water alone.
%   WATER_PATH_TISSUE sets up with BEAMSTEP_PROBLEM a circular transducer
%   of 15 mm radius focused at 60 mm (in water), driven at 1 MHz by an
%   8-cycle burst of 0.5 MPa, and marches it twice to 80 mm: through water
%   alone, and through a 30 mm water path at 37 C (BEAMSTEP_WATER) into
%   generic soft tissue (BEAMSTEP_TISSUE, its power law fitted up to the
%   highest harmonic the grid resolves), the two joined by BEAMSTEP_LAYERS
%   (the pressure times the transmission coefficient at the skin, the
%   reflected 0.1 % of the intensity dropped). It prints the focal values
%   of both and draws into a PNG file the peak pressures and the
%   fundamental and second harmonic along the axis, and the waveforms at
%   the focus.
%
%   result = WATER_PATH_TISSUE(name, value, ...) with
%     'pressure'  source pressure in Pa (0.5e6)
%     'path'      the water path in m (0.03)
%     'figure'    PNG file ('water_path_tissue.png'; '' draws nothing)
%   result is a struct with the fields water and layered (the records of
%   BEAMSTEP_MARCH), layers (BEAMSTEP_LAYERS), z (mm), the focal values
%   and figure. Names in any case; a bad option raises
%   beamstep:water_path_tissue:badOption or bad<Option> (BEAMSTEP_OPTIONS).
%
%   The modules and march/ must be on the path; scripts/example.sh builds
%   them and runs this example.
%
%   See also beamstep_layers, beamstep_tissue, beamstep_water, beamstep_problem, focused_transducer.
optionTable = {'pressure', 0.5e6,                     'scalar in [1, 1e8]'
               'path',     0.03,                     'scalar in (0, 0.08)'
               'figure',   'water_path_tissue.png',  'text'};
options = beamstep_options('water_path_tissue', optionTable, varargin);
started = tic;
frequency = 1e6;
radius = 0.015;
focalLength = 0.06;
distance = 0.08;
water = beamstep_water(37);
problem = beamstep_problem('frequency', frequency, 'radius', radius, 'focalLength', focalLength, ...
                           'pressure', options.pressure, 'distance', distance, 'harmonics', 3, ...
                           'medium', struct('soundSpeed', water.soundSpeed, 'density', water.density, 'beta', water.beta, ...
                                            'absorption', water.absorptionPerSquaredHertz*frequency^2));
grid = problem.grid;
tissue = beamstep_tissue('soft', [], 'frequency', frequency, 'grid', grid);
shared = struct('radius', radius, 'frequency', frequency, 'pressure', options.pressure, ...
                'rangeScale', problem.medium.rangeScale);
layers = beamstep_layers([0 options.path], {water, tissue}, shared, grid);
zs = 1e3*layers.rangeScale;
options.march = [problem.options, {'progress', false, 'waveformsAt', (40:2:80)/zs}];   % waveforms every 2 mm near the focus
result.water = beamstep_march(problem.source, beamstep_layers(0, {water}, shared, grid), grid, options.march{:});
result.layered = beamstep_march(problem.source, layers, grid, options.march{:});
result.layers = layers;
result.z = result.water.sigmas*zs;
p0 = options.pressure/1e6;
fprintf(['water_path_tissue: 1 MHz, radius 15 mm, focus 60 mm (in water), %.2f MPa; %g mm of water at 37 C, ' ...
         'then soft tissue (T = %.4f, %.2f %% of the intensity reflected)\n'], p0, 1e3*options.path, ...
        layers.transmission, 100*layers.reflectedFraction);
names = {'water', 'layered'};
for k = 1:2
  r = result.(names{k});
  [fundamental, at] = max(abs(r.harmonics(1, :)));
  focus = struct('fundamental', p0*fundamental, 'z', zs*r.sigmas(at), 'peakPositive', p0*max(r.peakPositive), ...
                 'peakNegative', p0*min(r.peakNegative), 'secondHarmonic', p0*max(abs(r.harmonics(2, :))));
  result.([names{k} 'Focus']) = focus;
  fprintf(['  %-8s fundamental %.3f MPa at %.1f mm, p+ %.3f MPa, p- %.3f MPa, second harmonic up to %.3f MPa' ...
           '%s\n'], names{k}, focus.fundamental, focus.z, focus.peakPositive, focus.peakNegative, ...
          focus.secondHarmonic, warned(r));
end
result.figure = '';
if ~isempty(options.figure)
  draw(options.figure, grid, result, zs, p0, 1e3*options.path);
  result.figure = options.figure;
  fprintf('  figure: %s\n', result.figure);
end
result.seconds = toc(started);
end

function text = warned(result)
% The march's warnings, if any.
text = '';
if ~isempty(result.warnings)
  text = ['; warned: ' strjoin(result.warnings, ', ')];
end
end

function draw(file, grid, result, zs, p0, path)
% Peak pressures and harmonics along the axis, both media; waveforms at the focus.
inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if inOctave && any(strcmp(available_graphics_toolkits(), 'gnuplot'))
  warning('off', 'Octave:gnuplot-graphics');
  graphics_toolkit('gnuplot');   % draws without a display
end
handle = figure('visible', 'off');
set(handle, 'paperunits', 'inches', 'paperposition', [0 0 11 7.5]);
blue = [0 0.45 0.74];
red = [0.85 0.33 0.10];
w = result.water;
l = result.layered;
zw = w.sigmas*zs;
zl = l.sigmas*zs;

subplot(2, 2, 1);
plot(zw, p0*w.peakPositive, '--', 'color', red, zw, -p0*w.peakNegative, '--', 'color', blue);
hold on;
plot(zl, p0*l.peakPositive, 'color', red, 'linewidth', 1.5);
plot(zl, -p0*l.peakNegative, 'color', blue, 'linewidth', 1.5);
plot([path path], ylim(), 'k:');
hold off;
xlim([0 zw(end)]);
xlabel('z (mm)');
ylabel('MPa on axis');
legend({'p_+ water', '-p_- water', 'p_+ water + tissue', '-p_- water + tissue'}, 'location', 'northwest');
title(sprintf('peak pressures (skin at %g mm)', path));

subplot(2, 2, 2);
plot(zw, p0*abs(w.harmonics(1, :)), '--', 'color', blue, zw, p0*abs(w.harmonics(2, :)), '--', 'color', red);
hold on;
plot(zl, p0*abs(l.harmonics(1, :)), 'color', blue, 'linewidth', 1.5);
plot(zl, p0*abs(l.harmonics(2, :)), 'color', red, 'linewidth', 1.5);
plot([path path], ylim(), 'k:');
hold off;
xlim([0 zw(end)]);
xlabel('z (mm)');
ylabel('MPa on axis');
legend({'1 MHz water', '2 MHz water', '1 MHz water + tissue', '2 MHz water + tissue'}, 'location', 'northwest');
title('fundamental and second harmonic');

subplot(2, 2, [3 4]);
microseconds = grid.tau/(2*pi);   % tau = omega t at 1 MHz
[pw, zAt] = loudest_waveform(w, zs);
[pl, zAtLayered] = loudest_waveform(l, zs);
plot(microseconds, p0*pw, '--', 'color', [0.4 0.4 0.4]);
hold on;
plot(microseconds, p0*pl, 'color', [0 0 0], 'linewidth', 1.2);
hold off;
xlim([microseconds(find(abs(pw) > 1e-3*max(abs(pw)), 1)), microseconds(end)]);
xlabel('retarded time (\mus)');
ylabel('MPa on axis');
legend({sprintf('water, z = %.0f mm', zAt), sprintf('water + tissue, z = %.0f mm', zAtLayered)}, 'location', 'northwest');
title('on-axis waveforms where p_+ is largest');
print(handle, '-dpng', '-r90', file);
close(handle);
end

function [p, z] = loudest_waveform(result, zs)
% The recorded on-axis waveform of the largest peak, and its range in mm.
[~, k] = max(max(result.waveforms, [], 1));
p = result.waveforms(:, k);
z = result.waveformSigmas(k)*zs;
end
