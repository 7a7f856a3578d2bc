function march_checkpoint_test()
%MARCH_CHECKPOINT_TEST  Checkpoints: a march that fails or stops resumes to the bits of one that never did.
%   For every splitting of BEAMSTEP_SPLITTING and both frames, a march of 7
%   steps with harmonics, waveforms, fields and maps:
%   1. With a checkpoint every 2 steps it has the bits of the march without
%      (checkpoints are counted in steps and change no sub-step).
%   2. An error injected in step n = 2 ... 7 (a module's: a copy of march/
%      on a scratch path calls the diffraction module, once a step, through
%      a stand-in that fails at the call asked) ends the march
%      with its own identifier; the file then holds the last checkpoint
%      (step 2*floor((n-1)/2)) beside the failure: its identifier and
%      the records of steps 0 ... n-1, bit for bit those of the whole
%      march. Resumed ('resume', the same command), the march gives the
%      field and every record of the whole march, bit for bit; read with
%      BEAMSTEP_CHECKPOINT and continued as a source, it does too.
%   3. No partial file is left; the file is in Octave's binary format
%      (any size: MAT -v7 holds at most 2 GB a variable).
%   4. Refused: resume without a file, a checkpoint of another march
%      (another medium), an existing file without 'resume', a folder that
%      does not exist.
%   5. A file named with quotes, $( ), [ ] and * takes a failure beside its
%      checkpoint: the name reaches no shell and no pattern.
grid = beamstep_grid((0:299)'/40, (0:40)*0.2);
source = beamstep_gaussian(grid, @(tau) beamstep_burst(tau, 1, 3, 1, 1.5), 1);
medium = struct('K', 0.5, 'delta', 0.004, 'N', 1.5, 'theta', 0.05, 'C', 0.002);
steps = 7;
ds = 0.9/steps;
shockWarning = warning('off', 'beamstep:march:sigmaStepShock');   % 7 steps are few: the bits are the point
restoreShock = onCleanup(@() warning(shockWarning));
scratch = tempname();
mkdir(scratch);
removeScratch = onCleanup(@() remove_folder(scratch));
copy = write_stand_in(scratch);
file = fullfile(scratch, 'march.checkpoint');
records = {'harmonics', 2, 'analysis', [0.5 7], 'progress', false, ...
         'waveformsAt', ds*[5 1.8], 'fieldsAt', ds*[2.6 6], 'maps', {'intensity', 'peakPositive'}, 'mapEvery', 3};   % maps (unjoined steps) beside checkpoints
plain = [{'distance', 0.9, 'steps', steps}, records];
checkpointed = [plain, {'checkpoint', file, 'checkpointEvery', 2}];
resumed = 0;
owing = 0;   % checkpoints that held a field owing part of a step (a splitting that joins)
frames = {'fixed', 'spreading'};
failing = 2:steps;   % the steps an error is injected into
for splitting = beamstep_splitting()
  for frame = frames
    options = [checkpointed, {'splitting', splitting{1}, 'frame', frame{1}}];
    label = sprintf('%s, %s', splitting{1}, frame{1});
    whole = beamstep_march(source, medium, grid, plain{:}, 'splitting', splitting{1}, 'frame', frame{1});
    % 1. Checkpoints change nothing.
    calls = count_calls(scratch, copy, @() beamstep_march(source, medium, grid, options{:}));
    delete(file);
    with = beamstep_march(source, medium, grid, options{:});
    expect_same(with, whole, [label ', with checkpoints']);
    delete(file);
    if calls ~= steps   % the call of step n is the n-th
      error('beamstep:validation', '%s: %d diffraction calls in %d steps, not one a step', label, calls, steps);
    end
    for n = failing
      % 2. An error in step n: the file keeps the last checkpoint and gets the records up to step n - 1.
      setenv('BEAMSTEP_TEST_FAIL_AT', sprintf('%d', n));
      identifier = run_with_stand_in(copy, @() beamstep_march(source, medium, grid, options{:}));
      setenv('BEAMSTEP_TEST_FAIL_AT', '');
      if ~strcmp(identifier, 'beamstep:test:injected')
        error('beamstep:validation', '%s: an error in step %d came out as "%s"', label, n, identifier);
      end
      [state, failure] = beamstep_checkpoint(file);
      last = 2*floor((n - 1)/2);
      if ~strcmp(failure.identifier, 'beamstep:test:injected') || failure.completed ~= n - 1 || ...
         (last == 0 && ~isempty(state)) || (last > 0 && state.steps ~= last)
        error('beamstep:validation', '%s, error in step %d: the file holds the wrong steps', label, n);
      end
      expect_records(failure.records, whole, n - 1, sprintf('%s, records up to step %d', label, n - 1));
      if last > 0
        owing = owing + ~isempty(state.owed);
        expect_records(state, whole, last, sprintf('%s, checkpoint at step %d', label, last));
        continued = beamstep_march(state, medium, grid, records{:}, 'splitting', splitting{1}, 'frame', frame{1}, ...
                                   'steps', steps - last, 'waveformsAt', after(ds*[5 1.8], last, ds), ...
                                   'fieldsAt', after(ds*[2.6 6], last, ds));
        expect_same(continued, whole, sprintf('%s, checkpoint at step %d continued', label, last), true);
      end
      % Resumed by the same command: the bits of the whole march.
      again = beamstep_march(source, medium, grid, options{:}, 'resume', true);
      expect_same(again, whole, sprintf('%s, resumed after an error in step %d', label, n));
      if exist([file '.partial'], 'file')
        error('beamstep:validation', '%s: a partial checkpoint was left', label);
      end
      delete(file);
      resumed = resumed + 1;
    end
  end
end
fprintf(['  checkpoints every 2 of 7 steps: the bits of the march without; an error in each step %s keeps ' ...
         'the last checkpoint and the records before it; %d resumes (%d splittings x %d frames, %d from a field ' ...
         'that owed part of a step), field and every record bit for bit\n'], mat2str(failing), resumed, ...
        numel(beamstep_splitting()), numel(frames), owing);
joining = cellfun(@joins_steps, beamstep_splitting());
if any(joining) && owing == 0
  error('beamstep:validation', 'no checkpoint held a field owing part of a step: the joined splitting went untested');
end

% 3. The format: Octave's own binary one.
beamstep_march(source, medium, grid, checkpointed{:});
handle = fopen(file, 'r');
magic = fread(handle, 10, '*char').';
fclose(handle);
if exist('OCTAVE_VERSION', 'builtin') ~= 0 && ~strncmp(magic, 'Octave-1-', 9)
  error('beamstep:validation', 'the checkpoint is not in Octave''s binary format: it begins %s', magic);
end

bare = fullfile(scratch, 'bare.checkpoint');   % no harmonics, no maps, no records asked
beamstep_march(source, medium, grid, 'distance', 0.9, 'steps', steps, 'progress', false, 'checkpoint', bare, ...
               'checkpointEvery', 3);
state = beamstep_checkpoint(bare);
if state.steps ~= 6 || ~isempty(state.harmonics) || numel(state.sigmas) ~= 7 || isfield(state, 'maps')
  error('beamstep:validation', 'a checkpoint without harmonics or maps reads back wrong');
end

% 4. Refusals.
other = medium;
other.N = 1;
refused = {
  'badResume',        @() beamstep_march(source, medium, grid, plain{:}, 'resume', true)
  'badResume',        @() beamstep_march(source, other, grid, checkpointed{:}, 'resume', true)
  'badResume',        @() beamstep_march(source, medium, grid, checkpointed{:}, 'nearField', 0.3, 'resume', true)
  'checkpointExists', @() beamstep_march(source, medium, grid, checkpointed{:})
  'badCheckpoint',    @() beamstep_march(source, medium, grid, plain{:}, 'checkpoint', fullfile(scratch, 'none', 'f'))
};
for c = 1:size(refused, 1)
  identifier = '';
  try
    refused{c, 2}();
  catch caught
    identifier = caught.identifier;
  end
  if ~strcmp(identifier, ['beamstep:march:' refused{c, 1}])
    error('beamstep:validation', 'refusal %d: expected beamstep:march:%s, got "%s"', c, refused{c, 1}, identifier);
  end
end
fprintf('  the file in Octave''s binary format, no partial file left; refused: resume without a file, another march''s checkpoint (another medium or near field), an existing file unasked, no folder\n');

% 5. A name the shell or a pattern would read otherwise.
odd = fullfile(scratch, 'run "$(touch ran)" [1]*.checkpoint');
oddOptions = [plain, {'checkpoint', odd, 'checkpointEvery', 2, 'splitting', splitting{1}, 'frame', frame{1}}];
here = pwd();
back = onCleanup(@() cd(here));
cd(scratch);
setenv('BEAMSTEP_TEST_FAIL_AT', '5');
identifier = run_with_stand_in(copy, @() beamstep_march(source, medium, grid, oddOptions{:}));
setenv('BEAMSTEP_TEST_FAIL_AT', '');
cd(here);
if ~strcmp(identifier, 'beamstep:test:injected')
  error('beamstep:validation', 'a checkpoint of an odd name: the error in step 5 came out as "%s"', identifier);
end
[state, failure] = beamstep_checkpoint(odd);
if isempty(state) || isempty(failure) || state.steps ~= 4 || failure.completed ~= 4 || exist(fullfile(scratch, 'ran'), 'file') || exist([odd '.partial'], 'file')
  error('beamstep:validation', 'a checkpoint of an odd name: the failure was not added to it whole, or its name ran');
end
fprintf('  a file named with quotes, $( ), [ ] and *: the failure added beside its checkpoint, nothing run\n');
end

function yes = joins_steps(name)
% The splitting joins sub-steps across steps.
splitting = beamstep_splitting(name);
yes = ~isempty(splitting.join);
end

function sigmas = after(sigmas, k, ds)
% The record sigmas whose nearest step end lies after step k.
sigmas = sigmas(round(sigmas/ds) > k);
end

function calls = count_calls(scratch, copy, run)
% The diffraction calls in a run, counted by the stand-in.
counter = fullfile(scratch, 'calls.txt');
setenv('BEAMSTEP_TEST_COUNT_TO', counter);
run_with_stand_in(copy, run);
setenv('BEAMSTEP_TEST_COUNT_TO', '');
calls = load(counter);
end

function identifier = run_with_stand_in(copy, run)
% A run with the copy of march/ ahead of march/ on the path: the identifier
% of the error it raised ('' for none).
addpath(copy);
rehash();
clear('beamstep_march', 'module_stand_in');   % the copy's, with the stand-in's count at 0
identifier = '';
try
  run();
catch caught
  identifier = caught.identifier;
end
rmpath(copy);
rehash();
clear('beamstep_march', 'module_stand_in');
end

function copy = write_stand_in(scratch)
% A copy of march/ whose beamstep_march calls the diffraction module through
% module_stand_in: a count (to the file BEAMSTEP_TEST_COUNT_TO names), an error
% at the call BEAMSTEP_TEST_FAIL_AT, else the module on the march's field
% (shared: the module writes there in place). The files are read and written
% one by one: were march/ a link, a copy of the folder would be a link to it.
march = fileparts(which('beamstep_march'));
copy = fullfile(scratch, 'march');
wrapped = 0;
for folder = {'', 'private'}
  mkdir(fullfile(copy, folder{1}));
  files = dir(fullfile(march, folder{1}, '*.m'));
  for k = 1:numel(files)
    text = fileread(fullfile(march, folder{1}, files(k).name));
    if strcmp(files(k).name, 'beamstep_march.m') && isempty(folder{1})
      [text, wrapped] = regexprep_count(text, '(?<![\w''])diffract\(', 'module_stand_in(diffract, ');
    end
    write_file(fullfile(copy, folder{1}, files(k).name), text);
  end
end
if wrapped ~= 1
  error('beamstep:validation', 'the stand-in wraps %d diffraction calls of beamstep_march, not its one', wrapped);
end
write_file(fullfile(copy, 'module_stand_in.m'), sprintf('%s\n', ...
  'function module_stand_in(module, varargin)', ...
  '% A test''s stand-in: counts the calls, fails at the one asked, else runs the module.', ...
  'persistent calls', ...
  'if isempty(calls)', ...
  '  calls = 0;', ...
  'end', ...
  'calls = calls + 1;', ...
  'failAt = str2double(getenv(''BEAMSTEP_TEST_FAIL_AT''));', ...
  'if calls == failAt', ...
  '  error(''beamstep:test:injected'', ''an error injected in call %d'', calls);', ...
  'end', ...
  'counter = getenv(''BEAMSTEP_TEST_COUNT_TO'');', ...
  'if ~isempty(counter)', ...
  '  handle = fopen(counter, ''w''); fprintf(handle, ''%d\n'', calls); fclose(handle);', ...
  'end', ...
  'module(varargin{:});', ...
  'end'));
end

function [text, count] = regexprep_count(text, pattern, replacement)
% regexprep, and how many matches it replaced.
count = numel(regexp(text, pattern));
text = regexprep(text, pattern, replacement);
end

function write_file(name, text)
% A text file, whole.
handle = fopen(name, 'w');
fwrite(handle, text);
fclose(handle);
end

function remove_folder(folder)
% The scratch folder (with the copy of march/, off the path by now) goes.
if exist('confirm_recursive_rmdir', 'builtin') || exist('confirm_recursive_rmdir', 'file')
  confirm_recursive_rmdir(false, 'local');   % Octave asks before a recursive rmdir
end
rmdir(folder, 's');
end

function expect_records(state, whole, n, label)
% The records of steps 0 ... n, bit for bit those of the whole march.
done = 1:n + 1;
pairs = {state.sigmas, whole.sigmas(done); state.peakPositive, whole.peakPositive(done); ...
         state.peakNegative, whole.peakNegative(done); state.harmonics, whole.harmonics(:, done)};
taken = sum(round(whole.waveformSigmas/whole.stepSize) <= n);
if taken > 0
  pairs(end + 1, :) = {sort(state.waveformSigmas), sort(whole.waveformSigmas(round(whole.waveformSigmas/whole.stepSize) <= n))};
end
mapped = whole.maps.steps <= n;
pairs(end + 1, :) = {state.maps.intensity, whole.maps.intensity(:, mapped)};
for k = 1:size(pairs, 1)
  if ~same_bits(pairs{k, 1}, pairs{k, 2})
    error('beamstep:validation', '%s: record %d differs from the whole march''s', label, k);
  end
end
end

function expect_same(a, b, label, appended)
% The field and every record, bit for bit (appended: the records of a
% continuation come after the state's, in the order of their steps).
if nargin < 4
  appended = false;
end
names = {'field', 'sigma', 'steps', 'stepSize', 'sigmas', 'peakPositive', 'peakNegative', 'harmonics', 'fieldSigmas'};
if ~appended
  names = [names, {'waveforms', 'waveformSigmas', 'fields'}];
end
for k = 1:numel(names)
  if ~same_bits(a.(names{k}), b.(names{k}))
    error('beamstep:validation', '%s: %s differs from the whole march''s', label, names{k});
  end
end
for name = {'sigmas', 'steps', 'intensity', 'peakPositive'}
  if ~same_bits(a.maps.(name{1}), b.maps.(name{1}))
    error('beamstep:validation', '%s: maps.%s differs from the whole march''s', label, name{1});
  end
end
end

function same = same_bits(a, b)
% The same numbers, bit for bit, in the same shape (complex: both parts).
same = isequal(size(a), size(b)) && isequal(typecast(real(a(:)), 'uint64'), typecast(real(b(:)), 'uint64')) && ...
       isequal(typecast(imag(double(a(:))), 'uint64'), typecast(imag(double(b(:))), 'uint64'));
end
