% The field is updated in place, so storage that the field shares with
% another variable changes too. The idiom p(1) = p(1); gives the module a
% field of its own. The sharing itself is the host's behaviour, asserted
% where it was seen (Octave); the idiom must hold everywhere.
isOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
start = [0 9; 1 9; 2 9; 1 9; 0 9];
once = start;
once(2:4, 1) = [5; 8; 5] / 7;
step = @(p) Mullrok(int32(5), int32(2), 1, 1, 1, p);

%% q = p shares storage: updating q in place changes p too
p = beamstep_own_copy(start);
q = p;
step(q);
assert(beamstep_close(q, once), 'beamstep:test:value', mat2str(q));
if ~isOctave
    beamstep_skip('host sharing asserted in Octave only');
end
assert(isequal(p, q), 'beamstep:test:sharing', 'p did not follow q: update the help text');

%% p(1) = p(1) before the call gives the module a field of its own
p = beamstep_own_copy(start);
q = p;
q(1) = q(1);
step(q);
assert(beamstep_close(q, once), 'beamstep:test:value', mat2str(q));
assert(isequal(p, start), 'beamstep:test:sharing', 'p changed although q was unshared');

%% a struct field and a cell element share the same way
s.field = beamstep_own_copy(start);
c = {beamstep_own_copy(start)};
q = s.field;
r = c{1};
step(q);
step(r);
if ~isOctave
    beamstep_skip('host sharing asserted in Octave only');
end
assert(beamstep_close(s.field, once), 'beamstep:test:sharing', 'struct field not shared');
assert(beamstep_close(c{1}, once), 'beamstep:test:sharing', 'cell element not shared');
q = s.field;
q(1) = q(1);
step(q);
assert(beamstep_close(s.field, once), 'beamstep:test:sharing', 'struct field changed although q was unshared');

%% a constant matrix in a function's code: overwritten without the idiom, kept with it
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
writeFunction = @(name, unshare) beamstep_write_step_function(fullfile(folder, [name '.m']), name, unshare);
writeFunction('beamstep_constant_step', false);
writeFunction('beamstep_constant_step_own', true);
addpath(folder);
removeFolder = onCleanup(@() rmpath(folder));
first = beamstep_constant_step_own();
second = beamstep_constant_step_own();
assert(beamstep_close(first, once) && beamstep_close(second, once), 'beamstep:test:value', ...
       'with p(1) = p(1); every call should start from the constant');
first = beamstep_constant_step();
first = beamstep_own_copy(first);
second = beamstep_constant_step();
if ~isOctave
    beamstep_skip('host sharing asserted in Octave only');
end
assert(~beamstep_close(second, once), 'beamstep:test:sharing', ...
       'the constant was not overwritten: update the help text');
assert(beamstep_close(first, once), 'beamstep:test:value', mat2str(first));

%% snapshots: a cell element shares the field; a preallocated array copies it
p = beamstep_own_copy(start);
snaps = {};
snaps{1} = p;
copies = zeros(5, 2, 2);
copies(:, :, 1) = p;
% One page is the whole array: assigning it replaces the array, which then shares.
single = zeros(5, 2, 1);
single(:, :, 1) = p;
step(p);
assert(isequal(copies(:, :, 1), start), 'beamstep:test:sharing', 'the preallocated snapshot changed');
if ~isOctave
    beamstep_skip('host sharing asserted in Octave only');
end
assert(isequal(snaps{1}, p), 'beamstep:test:sharing', 'snaps{n} = p no longer shares: update the help text');
assert(isequal(single, p), 'beamstep:test:sharing', 'a one-page array no longer shares: update help beamstep_in_place');

%% slices: p(:, 1) and contiguous slices share in Octave; s(1) = s(1) copies
wide = [start, [7; 7; 7; 7; 7]];
% {slice, shares in Octave}
slices = {
    @(p) p(:, 1),      true
    @(p) p(:, 1:2),    true
    @(p) p(2:4, 1),    true
    @(p) p(:, [1 2]),  false
    @(p) p(1:2, :),    false
};
for k = 1:size(slices, 1)
    p = beamstep_own_copy(wide);
    s = slices{k, 1}(p);
    own = slices{k, 1}(p);
    own(1) = own(1);
    Mullrok(int32(5), int32(3), 1, 1, 1, p);
    assert(isequal(own, slices{k, 1}(wide)), 'beamstep:test:sharing', sprintf('slice %d: the copy changed', k));
    if isOctave
        assert(isequal(s, slices{k, 1}(p)) == slices{k, 2}, 'beamstep:test:sharing', ...
               sprintf('slice %d: sharing is not as the help text says', k));
    end
end

%% a wrapper p = step(p) changes its caller's variable unless it writes p(1) = p(1) first
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
body = {'    Mullrok(int32(5), int32(2), 1, 1, 1, p);', 'end'};
files = {'beamstep_wrapper_step', {'function p = beamstep_wrapper_step(p)', body{:}}
         'beamstep_wrapper_step_own', {'function p = beamstep_wrapper_step_own(p)', '    p(1) = p(1);', body{:}}};
for f = 1:2
    fid = fopen(fullfile(folder, [files{f, 1} '.m']), 'w');
    fprintf(fid, '%s\n', files{f, 2}{:});
    fclose(fid);
end
addpath(folder);
removeFolder = onCleanup(@() rmpath(folder));
p = beamstep_own_copy(start);
q = beamstep_wrapper_step_own(p);
assert(isequal(p, start) && beamstep_close(q, once), 'beamstep:test:sharing', 'the safe wrapper changed its input');
q = beamstep_wrapper_step(p);
assert(beamstep_close(q, once), 'beamstep:test:value', mat2str(q));
if ~isOctave
    beamstep_skip('host sharing asserted in Octave only');
end
assert(isequal(p, q), 'beamstep:test:sharing', 'the wrapper no longer shares: update the help text');
