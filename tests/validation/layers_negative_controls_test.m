function layers_negative_controls_test()
%LAYERS_NEGATIVE_CONTROLS_TEST  Four faults put into a scratch copy of the layered march: each must fail a layer validation.
%   In a copy of march/ in a temporary folder, one line of
%   BEAMSTEP_LAYERED_MARCH at a time is changed (the pattern must match
%   exactly once) and LAYERS_GAUSSIAN_TEST and LAYERS_PLANE_WAVE_TEST run
%   on it; at least one must fail with beamstep:validation (a check, not a
%   crash):
%     transmission left out   the field crosses the interface unscaled
%     old K kept              each layer diffracts with the first layer's K
%     a step straddling       the march takes steps of ds = distance/steps
%                             throughout and changes the coefficients at
%                             the first step end past each interface, so
%                             the step across it has the layer before's
%     spreading centre kept   in the spreading frame every layer keeps the
%                             first layer's frame, 1 + sigma, with its own K
%                             and N (the frame's centre not moved)
%   The unchanged copy must pass both first.
here = fileparts(mfilename('fullpath'));
march = fullfile(fileparts(fileparts(here)), 'march');
faults = {
  'transmission left out', 'result.field = layered.transmission(j - 1)*result.field;', 'result.field = 1*result.field;'
  'old K kept', 'result = beamstep_march(result, frame.media{k}, grid,', ...
                'result = beamstep_march(result, setfield(frame.media{k}, ''K'', frame.media{1}.K), grid,'
  'a step straddling', '''distance'', ends(j) + shift, ''steps'', steps(k)', ...
                       '''distance'', ceil(ends(j)/ds - 1e-9)*ds + shift, ''steps'', round((ceil(ends(j)/ds - 1e-9)*ds - begins(k))/ds)'
  'spreading centre kept', 'lambda = K(k)/K(1);', 'lambda = 1;'};
fprintf('negative controls of the layered march:\n');
outcome = run_copy(march, '', '');
assert(isempty(outcome), 'beamstep:validation', 'the unchanged copy fails: %s', outcome);
fprintf('  %-24s passes both\n', 'unchanged copy');
for k = 1:size(faults, 1)
  outcome = run_copy(march, faults{k, 2}, faults{k, 3});
  assert(~isempty(outcome), 'beamstep:validation', 'negative control "%s" passed both validations', faults{k, 1});
  fprintf('  %-24s fails: %s\n', faults{k, 1}, outcome);
end
end

function outcome = run_copy(march, pattern, replacement)
% Run both validations on a copy of march/ with pattern replaced; '' when both pass, else their failures.
folder = tempname();
mkdir(folder);
copy = fullfile(folder, 'march');
copyfile(march, copy);
cleanup = onCleanup(@() restore(folder, copy));
file = fullfile(copy, 'beamstep_layered_march.m');
text = fileread(file);
if ~isempty(pattern)
  where = strfind(text, pattern);
  assert(numel(where) == 1, 'beamstep:validation', 'the pattern "%s" is in the layered march %d times', pattern, numel(where));
  text = [text(1:where - 1), replacement, text(where + numel(pattern):end)];
end
handle = fopen(file, 'w');
fwrite(handle, text);
fclose(handle);
addpath(copy);
clear beamstep_layered_march beamstep_march beamstep_layers
outcome = '';
for test = {@layers_gaussian_test, @layers_plane_wave_test}
  try
    run_quietly(test{1});
  catch err
    if ~strcmp(err.identifier, 'beamstep:validation')
      rethrow(err);
    end
    outcome = [outcome, sprintf('%s%s: %s', repmat('; ', 1, ~isempty(outcome)), func2str(test{1}), strtrim(err.message))];
  end
end
end

function restore(folder, copy)
% The path without the copy, and the copy gone.
rmpath(copy);
clear beamstep_layered_march beamstep_march beamstep_layers
rmdir(folder, 's');
end

function run_quietly(test)
% One validation, its printout kept back.
evalc('test()');
end
