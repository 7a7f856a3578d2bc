% nonlinear_step_in_place against nonlinear_step bit for bit (shapes around
% every threshold of the vector paths, both signs of N, one and many
% sub-steps, special values), the field as the only result, and every bad
% call: its identifier, the field untouched, and the same refusal as
% nonlinear_step where both see the same values.
name = 'nonlinear_step_in_place';
stepInPlace = @(p, N, dtau, dsigma) feval(name, int32(size(p, 1)), int32(size(p, 2)), N, dtau, dsigma, p);
field = reshape(sin(1 + (0:23)' * 0.7), 8, 3);
good = {int32(8), int32(3), 1, 0.1, 0.05};
reject = @(reason, label, make, nOut) beamstep_expect_rejected(name, reason, label, make, nOut, field);

%% the step gives nonlinear_step's bits, in the variable passed as field
rand('seed', 34);
randn('seed', 34);
% Inner rows: below one vector (1 .. 10), one tile of 512 and one row more,
% a second tile shorter than a vector or reaching into the first one's
% halo, three tiles.
rowCounts = [3 4 5 6 7 8 9 12 13 511 512 513 514 515 516 517 520 523 1025 1026 1543];
steps = [1.3 0.05 0.015; -0.7 0.05 0.1; 2 0.05 0.9];   % N, dtau, dsigma: 1, 3 and about 40 sub-steps
for r = rowCounts
    for c = 1:3
        for s = 1:size(steps, 1)
            p = randn(r, c);
            if mod(r + c + s, 2) == 0
                p(1:5:end) = 0;
                p(2:7:end) = -0;
                p(3:11:end) = 1e-310;
            end
            q = nonlinear_step(p, steps(s, 1), steps(s, 2), steps(s, 3));
            stepInPlace(p, steps(s, 1), steps(s, 2), steps(s, 3));
            assert(beamstep_same_bits(p, q), 'beamstep:test:bits', sprintf('%d x %d, N = %g', r, c, steps(s, 1)));
        end
    end
end

%% a column vector, a longer buffer and a rows-by-1 field are stepped as the sizes say
p = beamstep_own_copy(randn(40, 3));
q = nonlinear_step(p, 1, 0.05, 0.2);
v = beamstep_own_copy([p(:); NaN; -0; 7]);
feval(name, int32(40), int32(3), 1, 0.05, 0.2, v);
assert(beamstep_same_bits(v(1:120), q(:)), 'beamstep:test:bits', 'column buffer');
assert(beamstep_same_bits(v(121:end), [NaN; -0; 7]), 'beamstep:test:bits', 'tail written');
a = beamstep_own_copy(p(:, 1));
b = nonlinear_step(a, 1, 0.05, 0.2);
feval(name, int32(40), int32(1), 1, 0.05, 0.2, a);
assert(beamstep_same_bits(a, b), 'beamstep:test:bits', 'one column');

%% calls that step nothing leave the field alone, as nonlinear_step returns it unchanged
p = beamstep_own_copy(field);
for call = {{int32(2), int32(12), 1, 0.1, 0.5}, {int32(8), int32(3), 1, 0.1, 0}, {int32(8), int32(3), 0, 0.1, 0.5}, ...
            {int32(0), int32(3), NaN, 0, -1}, {int32(8), int32(0), NaN, 0, -1}}
    feval(name, call{1}{:}, p);
    assert(beamstep_same_bits(p, field), 'beamstep:test:bits', 'a call with nothing to step');
end

%% a field of its own keeps the step to itself; one that shares storage does not
p = beamstep_own_copy(field);
kept = p;
p(1) = p(1);
stepInPlace(p, 1, 0.1, 0.3);
assert(beamstep_same_bits(kept, field) && ~isequal(p, field), 'beamstep:test:alias', 'p(1) = p(1) did not separate');

%% every bad call raises its identifier and leaves the field alone
reject('tooFewInputs', 'no inputs', @(f) {}, 0);
reject('tooFewInputs', 'field forgotten', @(f) good, 0);
reject('noOutput', 'an output asked for', @(f) [good, {f}], 1);
reject('sizeNotInt32', 'double rowCount', @(f) [{8}, good(2:end), {f}], 0);
reject('sizeNotInt32', 'empty colCount', @(f) [good(1), {int32([])}, good(3:end), {f}], 0);
reject('parameterNotDouble', 'int32 N', @(f) [good(1:2), {int32(1)}, good(4:end), {f}], 0);
reject('parameterNotDouble', 'complex dsigma', @(f) [good(1:4), {1i}, {f}], 0);
reject('fieldNotDouble', 'single field', @(f) [good, {single(f)}], 0);
reject('fieldNotDouble', 'complex field', @(f) [good, {complex(f)}], 0);
reject('fieldTooSmall', 'one row too many', @(f) [{int32(9)}, good(2:end), {f}], 0);
reject('badParameter', 'N = NaN', @(f) [good(1:2), {NaN}, good(4:end), {f}], 0);
reject('badParameter', 'dtau = 0', @(f) [good(1:3), {0}, good(5), {f}], 0);
reject('badParameter', 'dtau < 0', @(f) [good(1:3), {-0.1}, good(5), {f}], 0);
reject('badParameter', 'dsigma < 0', @(f) [good(1:4), {-1}, {f}], 0);
reject('badParameter', 'dsigma/dtau overflows', @(f) [good(1:3), {1e-300}, {1e300}, {f}], 0);
reject('tooManySubsteps', 'dsigma = 1e9', @(f) [good(1:4), {1e9}, {f}], 0);
withNaN = field;
withNaN(13) = NaN;
tooLarge = field;
tooLarge(5) = 1e300;
for c = {{withNaN, 'fieldNotFinite'}, {tooLarge, 'fieldTooLarge'}}
    [p, reason] = c{1}{:};
    p = beamstep_own_copy(p);
    before = beamstep_own_copy(p);
    id = beamstep_error_id(@() feval(name, good{:}, p), 0);
    assert(strcmp(id, ['beamstep:' name ':' reason]), 'beamstep:test:identifier', id);
    assert(beamstep_same_bits(p, before), 'beamstep:test:written', reason);
    % nonlinear_step refuses the same field for the same reason.
    assert(strcmp(beamstep_error_id(@() nonlinear_step(p, 1, 0.1, 0.05), 1), ['beamstep:nonlinear_step:' reason]), ...
           'beamstep:test:identifier', reason);
end

%% the messages name the input and the element as the sizes lay the field out
withNaN = field;
withNaN(13) = NaN;
[~, message] = beamstep_error_id(@() feval(name, good{:}, beamstep_own_copy(withNaN)), 0);
assert(~isempty(strfind(message, 'field (input 6)')) && ~isempty(strfind(message, 'element (5, 2)')), ...
       'beamstep:test:message', message);
[~, message] = beamstep_error_id(@() feval(name, good{1:3}, 0, good{5}, beamstep_own_copy(field)), 0);
assert(~isempty(strfind(message, 'dtau (input 4)')), 'beamstep:test:message', message);

%% Octave's converted copies are refused, and the value kept
if exist('OCTAVE_VERSION', 'builtin') ~= 0
    r = 0:0.1:0.7;
    id = beamstep_error_id(@() feval(name, int32(8), int32(1), 1, 0.1, 0.5, r), 0);
    assert(strcmp(id, ['beamstep:' name ':fieldNotStored']), 'beamstep:test:identifier', id);
    d = 2 * eye(4);
    id = beamstep_error_id(@() feval(name, int32(4), int32(4), 1, 0.1, 0.5, d), 0);
    assert(strcmp(id, ['beamstep:' name ':fieldNotStored']), 'beamstep:test:identifier', id);
    assert(isequal(d, 2 * eye(4)) && isequal(r, 0:0.1:0.7), 'beamstep:test:written', 'a converted copy');
end
