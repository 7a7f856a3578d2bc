% Values that Octave keeps in a form of their own (a range, a diagonal or a
% permutation matrix, a lazy index) reach a module only as a converted copy,
% so a step on them would be lost. The modules refuse them with
% beamstep:<Module>:fieldNotStored and the variable keeps its value;
% p = full(p); p(1) = p(1); gives a matrix of its own, which the modules
% update (full alone may hand back a dense form that the value keeps). MATLAB has no
% such kinds: there the same calls update the variable.
isOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
identity = eye(3);
[~, ~, permutation] = lu([1 2 0; 3 1 0; 0 0 1]);
% {label, value, rowCount, colCount, what Octave calls it}
cases = {
    'a range 0:0.1:0.9',                 0:0.1:0.9,                    5, 2, 'range'
    'a diagonal matrix 2*eye(3)',        2 * eye(3),                   3, 3, 'diagonal matrix'
    'a diagonal matrix diag([1 2 3])',   diag([1 2 3]),                3, 3, 'diagonal matrix'
    'a permutation matrix eye(3)(:, p)', identity(:, [2 1 3]),         3, 3, 'permutation matrix'
    'a permutation matrix from lu',      permutation,                  3, 3, 'permutation matrix'
    'a lazy index find(...)',            find(true(6, 1)),             3, 2, 'lazy_index'
};
registry = beamstep_module_registry('inPlace');
modules = {registry.name};
reals = cellfun(@num2cell, {registry.example}, 'UniformOutput', false);
call = @(m, c, p) feval(modules{m}, int32(cases{c, 3}), int32(cases{c, 4}), reals{m}{:}, p);

%% each kind: refused in Octave with the variable unchanged; updated elsewhere
for c = 1:size(cases, 1)
    for m = 1:numel(modules)
        p = cases{c, 2};
        before = full(p);
        identifier = beamstep_error_id(@() call(m, c, p));
        if isOctave
            assert(~isempty(strfind(typeinfo(p), cases{c, 5})), 'beamstep:test:kind', ...
                   sprintf('%s is now a %s: update this table', cases{c, 1}, typeinfo(p)));
            assert(strcmp(identifier, ['beamstep:' modules{m} ':fieldNotStored']), 'beamstep:test:identifier', ...
                   sprintf('%s, %s: got "%s"', modules{m}, cases{c, 1}, identifier));
            assert(isequal(full(p), before), 'beamstep:test:written', [modules{m} ', ' cases{c, 1}]);
        else
            assert(isempty(identifier), 'beamstep:test:identifier', identifier);
            assert(~isequal(p, before), 'beamstep:test:value', [modules{m} ', ' cases{c, 1} ': not updated']);
        end
    end
end

%% p = full(p); p(1) = p(1); gives a matrix of its own, updated with the bits of the same values
for c = 1:size(cases, 1)
    for m = 1:numel(modules)
        p = cases{c, 2};
        p = full(p);
        p(1) = p(1);
        q = beamstep_own_copy(zeros(size(p)) + full(cases{c, 2}));
        call(m, c, p);
        call(m, c, q);
        assert(~isequal(p, full(cases{c, 2})), 'beamstep:test:value', [modules{m} ', ' cases{c, 1} ': not updated']);
        assert(beamstep_same_bits(p, q), 'beamstep:test:bits', [modules{m} ', ' cases{c, 1}]);
    end
end

%% full(p) alone shares a diagonal or permutation matrix's dense form, which the step then changes
if ~isOctave
    beamstep_skip('host sharing asserted in Octave only');
end
for c = 2:5
    kept = cases{c, 2};
    before = beamstep_own_copy(full(kept));
    p = full(kept);
    Mullrok(int32(3), int32(3), 1, 1, 1, p);
    assert(~isequal(full(kept), before), 'beamstep:test:sharing', ...
           [cases{c, 1} ': full() no longer shares a dense form: update the help text']);
    assert(isequal(kept(2, 2), before(2, 2)), 'beamstep:test:sharing', [cases{c, 1} ': the value itself changed']);
end

%% the message says what the value is and how to store it
if ~isOctave
    beamstep_skip('Octave kinds only');
end
p = 0:0.1:0.9;
try
    Mullrok(int32(5), int32(2), 1, 1, 1, p);
    error('beamstep:test:noError', 'no error raised');
catch err
    assert(~isempty(strfind(err.message, 'range')) && ~isempty(strfind(err.message, 'p = full(p); p(1) = p(1);')), ...
           'beamstep:test:message', err.message);
end

%% p(1) = p(1) does not store a diagonal matrix; a call with no unknowns refuses nothing
p = 2 * eye(3);
p(1) = p(1);
assert(strcmp(typeinfo(p), 'diagonal matrix'), 'beamstep:test:kind', typeinfo(p));
assert(strcmp(beamstep_error_id(@() Mullrok(int32(3), int32(3), 1, 1, 1, p)), 'beamstep:Mullrok:fieldNotStored'), ...
       'beamstep:test:identifier', 'expected fieldNotStored');
p = 0:0.1:0.9;
Mullrok(int32(2), int32(5), 1, 1, 1, p);
assert(isequal(p, 0:0.1:0.9), 'beamstep:test:value', 'changed');

%% values that are stored matrices, passed as expressions: accepted, the step goes to the expression's value
% Not a kind the module can see: the result is simply not kept in any variable.
p = [0 9; 1 9; 2 9; 1 9; 0 9];
p = beamstep_own_copy(p);
before = beamstep_own_copy(p);
Mullrok(int32(5), int32(2), 1, 1, 1, p + 0);
assert(isequal(p, before), 'beamstep:test:value', 'p + 0 is a new matrix, not p');
if ~isOctave
    beamstep_skip('host sharing asserted in Octave only');
end
Mullrok(int32(5), int32(2), 1, 1, 1, p(:));
assert(~isequal(p, before), 'beamstep:test:sharing', 'p(:) shares p''s storage in Octave: update the help text');
