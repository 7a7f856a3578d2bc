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
