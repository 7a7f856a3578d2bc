function results_save_test()
%RESULTS_SAVE_TEST  A march's result, its problem and every record struct save and load back equal.
%   In each format this host writes (MAT v7 in both; HDF5 and Octave's
%   binary in Octave): the march result with its maps and harmonics, the
%   problem of beamstep_problem, the maps alone, the SI read-back, the
%   exposure figures and physical_coefficients' struct without handles, each
%   round-tripped through beamstep_save and load and compared with isequal
%   (NaN equal to NaN) and by class. Then what is refused before anything
%   is written: a variable above the v7 limit (a limit set low, so that no
%   test allocates 2 GB), a function handle anywhere (its place named), a
%   format the host lacks; and physical_coefficients' plain struct is its
%   struct with handles less the four handles.
inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, 'pressure', 0.5e6, ...
                           'medium', 'water', 'distance', 0.006);
result = beamstep_march(problem.source, problem.medium, problem.grid, problem.options{:}, 'progress', false, ...
                        'waveformsAt', 0.05, 'maps', {'peakPositive', 'peakNegative', 'intensity', ...
                        'pulseIntensity', 'heatingRate', 'harmonics'}, 'mapEvery', 4);
si = beamstep_si(problem, result);
exposure = beamstep_exposure(problem, result, 'repetitionFrequency', 100);
plain = physical_coefficients(problem.physical, 'spreading', problem.grid, 'handles', false);
values = {'result', result; 'problem', problem; 'maps', result.maps; 'si', si; 'exposure', exposure; ...
          'coefficients', plain};
formats = {'-v7'};
if inOctave
  formats = {'-v7', '-hdf5', '-binary'};
end
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
for f = 1:numel(formats)
  file = fullfile(folder, ['saved' strrep(formats{f}, '-', '_')]);
  pairs = values.';
  beamstep_save(file, formats{f}, pairs{:});
  back = load(file);
  for k = 1:size(values, 1)
    same = isequaln(back.(values{k, 1}), values{k, 2}) && same_classes(back.(values{k, 1}), values{k, 2});
    assert(same, 'beamstep:validation', '%s: %s does not load back as it was saved', formats{f}, values{k, 1});
  end
  fprintf('  %-8s %s load back equal\n', formats{f}, strjoin(values(:, 1).', ', '));
end

% What is refused, before anything is written.
alternative = '''-v7.3''';
if inOctave
  alternative = '''-hdf5'' or ''-binary''';
end
refusals = {
  {'big', result, 'limit', 1e4},                      '-v7', 'beamstep:save:tooLarge', alternative
  {'c', physical_coefficients(problem.physical, 'fixed')}, '-v7', 'beamstep:save:functionHandle', 'c.nonlinearCoefficient'
  {'nested', {1, struct('f', @sin)}},                 '-v7', 'beamstep:save:functionHandle', 'nested{2}.f'
  {'x', 1},                                           '-v6', 'beamstep:save:badFormat', '-v7'
  {'1x', 1},                                          '-v7', 'beamstep:save:badName', '1x'
};
for k = 1:size(refusals, 1)
  file = fullfile(folder, sprintf('refused%d.mat', k));
  [pairs, format, id, named] = refusals{k, :};
  raised = '';
  message = '';
  try
    beamstep_save(file, format, pairs{:});
  catch err
    raised = err.identifier;
    message = err.message;
  end
  assert(strcmp(raised, id) && ~isempty(strfind(message, named)) && ~exist(file, 'file'), 'beamstep:validation', ...
         'refusal %d: %s (%s), expected %s naming %s and no file', k, raised, message, id, named);
end
withHandles = physical_coefficients(problem.physical, 'spreading', problem.grid);
handles = {'nonlinearCoefficient', 'amplitudeFactor', 'radiusFactor', 'timeShift'};
assert(isequal(rmfield(withHandles, handles), plain), 'beamstep:validation', ...
       'the plain coefficients are not those with handles less the handles');
fprintf('results save: %d formats, %d values each, %d refusals before writing\n', numel(formats), size(values, 1), ...
        size(refusals, 1));
end

function same = same_classes(a, b)
% The classes of a and b agree all the way down (a complex array may come
% back real where all its values are zero).
same = strcmp(class(a), class(b)) && isequal(size(a), size(b));
if ~same
  return;
end
if isstruct(a)
  names = fieldnames(a);
  for e = 1:numel(a)
    for f = 1:numel(names)
      same = same && same_classes(a(e).(names{f}), b(e).(names{f}));
    end
  end
elseif iscell(a)
  for e = 1:numel(a)
    same = same && same_classes(a{e}, b{e});
  end
end
end
