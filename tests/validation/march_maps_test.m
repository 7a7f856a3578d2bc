function march_maps_test()
%MARCH_MAPS_TEST  The r-z maps of a march: what they hold, what they leave alone, what they cost.
%   1. A march with every map gives the bits of one without (field and axis
%      records), and its maps' axis column is the axis records' bits.
%   2. The heating rate, sum of 2 alpha_n |P_n|^2 over the window's
%      frequencies, against the intensity an absorption-and-relaxation
%      march removes per unit sigma (a centred difference of the intensity
%      map over two short steps): a linear case, so the two must agree.
%   3. <p^2> against the sum of |harmonics|^2/2 on a smooth linear field
%      (Parseval); the pulse-intensity integral and duration of a
%      rectangular pulse, whose running sum is linear (duration exact).
%   4. 'mapEvery' takes the steps 0, k, 2k, ... and the last; the bytes held
%      follow the formula of the help, and a march above 'memoryLimit'
%      only because of its maps is refused before its first step; maps of a
%      field whose square overflows are refused.
%   5. beamstep_plot draws a march without a problem into a PNG, and
%      refuses a map the march did not record.
grid = beamstep_grid((0:255).' * (2*pi/32), (0:23) * 0.125);
burst = @(tau) beamstep_burst(tau, grid, 5, 1, 2*pi);
[~, grid] = beamstep_burst(grid.tau, grid, 5, 1, 2*pi);
source = beamstep_gaussian(grid, burst, 0.8);
quiet = {'progress', false};
state = warning('off', 'beamstep:march:outerRadius');
cleanup = onCleanup(@() warning(state));
shock = warning('off', 'beamstep:march:sigmaStepShock');
shockCleanup = onCleanup(@() warning(shock));
allMaps = {'peakPositive', 'peakNegative', 'intensity', 'pulseIntensity', 'heatingRate', 'harmonics'};

%% 1. maps change nothing, and their axis is the axis records
medium = struct('K', 0.25, 'delta', 0.002, 'N', 0.8);
plain = beamstep_march(source, medium, grid, 'distance', 0.5, 'steps', 10, 'harmonics', 3, quiet{:});
mapped = beamstep_march(source, medium, grid, 'distance', 0.5, 'steps', 10, 'harmonics', 3, quiet{:}, ...
                        'maps', allMaps, 'mapEvery', 3);
assert(~isfield(plain, 'maps'), 'beamstep:validation', 'a march without maps has no maps field');
same = isequal(plain.field, mapped.field) && isequal(plain.peakPositive, mapped.peakPositive) && ...
       isequal(plain.harmonics, mapped.harmonics);
assert(same, 'beamstep:validation', 'maps changed the march''s bits');
columns = mapped.maps.steps + 1;
assert(isequal(mapped.maps.steps, [0 3 6 9 10]) && isequal(mapped.maps.sigmas, plain.sigmas(columns)), ...
       'beamstep:validation', 'mapEvery 3 of 10 steps: steps %s', mat2str(mapped.maps.steps));
axis = isequal(mapped.maps.peakPositive(1, :), plain.peakPositive(columns)) && ...
       isequal(mapped.maps.peakNegative(1, :), plain.peakNegative(columns));
assert(axis, 'beamstep:validation', 'the maps'' axis peaks differ from the axis records');
% The harmonics of many columns go through a matrix product whose sums may
% be ordered otherwise than the axis's alone: equal to rounding.
expect_below('axis harmonics of the map against the records', max(max(abs(squeeze(mapped.maps.harmonics(1, :, :)).' - ...
             plain.harmonics(:, columns))))/max(abs(plain.harmonics(:))), 1e-13);
fprintf('  maps change no bit of the march, and their axis column is the axis records\n');

%% 2. the heating rate against the intensity absorption and relaxation remove
% Point by point, without diffraction (which moves intensity across the beam).
% medium, scheme
heatingCases = {
  struct('K', 0,    'delta', 0.004, 'N', 0),                                   'crank-nicolson'
  struct('K', 0,    'delta', 0.001, 'N', 0, 'theta', 0.3, 'C', 0.003),         'crank-nicolson'
  struct('K', 0,    'delta', 0.001, 'N', 0, 'theta', [0.05 1.5], 'C', [0.002 0.004]), 'implicit'
};
% A long burst at 64 samples a period, its window two periods clear of the
% ramps: a relaxation process's response to the ramp dies out over its
% theta, and the grid's differences weigh frequency omega as
% (2 sin(omega dtau/2)/dtau)^2, 0.3 % below omega^2 at 32 samples a period.
long = beamstep_grid((0:20*64 - 1).' * (2*pi/64), grid.r);
[~, long] = beamstep_burst(long.tau, long, 16, 1, 2*pi);
longSource = beamstep_gaussian(long, @(tau) beamstep_burst(tau, long, 16, 1, 2*pi), 0.8);
ds = 0.002;
for c = 1:size(heatingCases, 1)
  [medium, scheme] = heatingCases{c, :};
  r = beamstep_march(longSource, medium, long, 'distance', 2*ds, 'steps', 2, 'scheme', scheme, quiet{:}, ...
                     'maps', {'intensity', 'heatingRate'}, 'analysis', long.steady + [4*pi -4*pi]);
  intensity = r.maps.intensity;
  heating = r.maps.heatingRate(:, 2);
  removed = -(intensity(:, 3) - intensity(:, 1))/(2*ds);   % centred on the middle record
  gap = max(abs(removed - heating))/max(heating);
  expect_below(sprintf('heating rate against intensity removed, case %d', c), gap, 2e-3);
end

%% 3. intensity against the harmonics, and a rectangular pulse
medium = struct('K', 0.25, 'delta', 0.001, 'N', 0);
r = beamstep_march(source, medium, grid, 'distance', 0.2, 'steps', 4, quiet{:}, ...
                   'maps', {'intensity', 'harmonics'}, 'mapHarmonics', 4);
parseval = sum(abs(r.maps.harmonics).^2, 3)/2;
expect_below('<p^2> against the sum of |P_n|^2/2 (relative)', max(abs(parseval(:) - r.maps.intensity(:)))/ ...
             max(r.maps.intensity(:)), 1e-4);   % the rest: harmonics above the 4th
options = struct('maps', {{'pulseIntensity'}}, 'mapEvery', 1, 'mapHarmonics', 3, 'analysis', [], 'period', grid.period);
plan = beamstep_map_plan('beamstep_march', options, grid, struct('delta', 0, 'theta', zeros(1, 0), 'C', zeros(1, 0)), 1);
pulse = zeros(grid.rows, grid.cols);
pulse(41:100, :) = repmat(linspace(1, 2, grid.cols), 60, 1);
values = beamstep_map_values(pulse, plan, grid.dtau);
expect_below('rectangular pulse: integral and duration (relative)', ...
             [max(abs(values.pulseIntensity.' - 60*grid.dtau*linspace(1, 2, grid.cols).^2)./values.pulseIntensity.'), ...
              max(abs(values.pulseDuration - 60*grid.dtau))/(60*grid.dtau)], 1e-12);

%% 4. the bytes, and a refusal before the first step
steps = 40;
r = beamstep_march(source, medium, grid, 'distance', 0.2, 'steps', steps, quiet{:}, 'maps', allMaps, 'mapEvery', 7);
m = numel(r.maps.sigmas);
expected = 8*double(grid.cols)*m*6 + 16*double(grid.cols)*m*3;   % 6 real quantities (pulseIntensity counts 2)
held = 0;
for name = {'peakPositive', 'peakNegative', 'intensity', 'pulseIntensity', 'pulseDuration', 'heatingRate', 'harmonics'}
  value = r.maps.(name{1});
  info = whos('value');
  held = held + info.bytes;
end
assert(m == floor(steps/7) + 2 && held == expected, 'beamstep:validation', ...
       'maps: %d records of %d bytes, expected %d records of %d', m, held, floor(steps/7) + 2, expected);
plainBytes = 3*8*double(grid.rows)*double(grid.cols) + 24*(steps + 1);
refused = '';
try
  beamstep_march(source, medium, grid, 'distance', 0.2, 'steps', steps, quiet{:}, 'maps', allMaps, ...
                 'memoryLimit', plainBytes + expected/2);
catch err
  refused = err.identifier;
end
assert(strcmp(refused, 'beamstep:march:tooLarge'), 'beamstep:validation', ...
       'a march above memoryLimit through its maps was not refused (%s)', refused);
% A field whose square overflows is refused, not recorded as Inf.
raised = '';
try
  beamstep_march(1e300*source, struct('K', 0.25, 'delta', 0.01, 'N', 0), grid, 'distance', 0.1, 'steps', 2, ...
                 quiet{:}, 'maps', 'intensity');
catch err
  raised = err.identifier;
end
assert(strcmp(raised, 'beamstep:march:overflow'), 'beamstep:validation', 'maps of a 1e300 field: %s', raised);
%% 5. the maps drawn, in the march's own units, and a map not recorded refused
% The name has quotes, $( ) and [ ]: it must reach no shell and no pattern.
folder = tempname();
mkdir(folder);
file = fullfile(folder, 'maps "$(touch ran)" [1].png');
removeFolder = onCleanup(@() remove_folder(folder));
here = pwd();
back = onCleanup(@() cd(here));
cd(folder);
drawn = beamstep_plot(mapped, [], 'figure', file);
cd(here);
handle = fopen(file, 'r');
bytes = [];
if handle >= 0
  bytes = fread(handle, Inf, '*uint8');
  fclose(handle);
end
assert(strcmp(drawn, file) && numel(bytes) > 1000 && isequal(bytes(2:4).', uint8('PNG')) && ...
       ~exist(fullfile(folder, 'ran'), 'file'), 'beamstep:validation', 'no PNG drawn under its own name, or its name ran');
raised = '';
try
  beamstep_plot(plain, [], 'figure', file, 'maps', {'intensity'});
catch err
  raised = err.identifier;
end
assert(strcmp(raised, 'beamstep:plot:badMaps'), 'beamstep:validation', 'a map not recorded: %s', raised);
raised = '';
try
  beamstep_map_plan('beamstep_march', options);
catch err
  raised = err.identifier;
end
assert(strcmp(raised, 'beamstep:map_plan:missingInput'), 'beamstep:validation', 'a plan without its grid: %s', raised);
fprintf('march maps: bits kept, heating rate against the intensity removed, Parseval, pulse figures, bytes and refusal\n');
end

function remove_folder(folder)
% The scratch folder and what was drawn into it.
names = dir(folder);
for k = 1:numel(names)
  if ~names(k).isdir && exist('OCTAVE_VERSION', 'builtin') ~= 0
    unlink(fullfile(folder, names(k).name));   % delete would take the name as a pattern
  elseif ~names(k).isdir
    delete(fullfile(folder, names(k).name));
  end
end
rmdir(folder);
end
