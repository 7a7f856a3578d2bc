% nonlinear_step against its plain MATLAB statement (nonlinear_step_reference,
% written to the operation order of docs/nonlinear_step.md) bit for bit, what
% it must leave alone, the calls it returns unchanged, and every bad call.
sameBits = @(a, b) beamstep_same_bits(a, b);
tau = @(rows) linspace(0, 2 * pi, rows)';
% expect(id, call, nOut): the call raises beamstep:nonlinear_step:<id>.
expect = @(reason, call, nOut, label) assert(strcmp(beamstep_error_id(call, nOut), ['beamstep:nonlinear_step:' reason]), ...
    'beamstep:test:identifier', sprintf('%s: expected %s, got "%s"', label, reason, beamstep_error_id(call, nOut)));

%% the module gives the bits of the reference: random fields, shocks, signed zeros, subnormals, column counts
rand('seed', 10);
randn('seed', 10);
shock = sign(sin(tau(65))) .* (abs(sin(tau(65))) > 0.2);
zeros5 = [0; -0; 0.5; -0; 0; -0.25; 0; -0];
cases = {
    % label,                           field,                                        N,      dtau,  dsigma
    'random 37 x 1',                   randn(37, 1),                                 0.8,    0.1,   0.3
    'random 64 x 2',                   randn(64, 2),                                 -1.3,   0.05,  0.2
    'random 50 x 3, many sub-steps',   randn(50, 3),                                 2.5,    0.02,  0.4
    'random 31 x 7',                   randn(31, 7),                                 0.4,    0.3,   1.1
    'random 129 x 16',                 randn(129, 16),                               -0.7,   0.05,  0.05
    'three rows x 5',                  randn(3, 5),                                  1.1,    0.2,   0.7
    'sine past the shock, N > 0',      sin(tau(257)) * [1 0.5 -1],                   1,      2 * pi / 256, 1.7
    'sine past the shock, N < 0',      sin(tau(257)) * [1 0.5 -1],                   -1,     2 * pi / 256, 1.7
    'steps and plateaus',              [shock, -shock, 0.5 * shock],                 1.5,    0.1,   0.6
    'a shock into a rarefaction',      [ones(20, 1); -ones(20, 1); ones(20, 1)],     1,      0.1,   0.5
    'transonic rarefaction',           [-ones(30, 1); ones(30, 1)],                  1,      0.1,   0.5
    'signed zeros',                    [zeros5, -zeros5, zeros5([2:end, 1])],        1,      0.5,   0.5
    'signed zeros, N < 0',             [zeros5, -zeros5, zeros5([2:end, 1])],        -1,     0.5,   0.5
    'subnormal field',                 randn(40, 3) * 1e-310,                        1e300,  0.1,   0.1
    'subnormal differences',           realmin + (0:39)' * [1 -1] * 4.9407e-324,     1e300,  1,     1e-3
    'large field, tiny N',             randn(30, 2) * 1e150,                         1e-150, 0.1,   0.2
    'tiny N, one sub-step',            randn(30, 2),                                 1e-300, 0.1,   1
};
for c = 1:size(cases, 1)
    [label, field, N, dtau, dsigma] = cases{c, :};
    p = beamstep_own_copy(field);
    q = nonlinear_step(p, N, dtau, dsigma);
    expected = nonlinear_step_reference(field, N, dtau, dsigma);
    assert(sameBits(q, expected), 'beamstep:test:bits', sprintf('%s: %d elements differ', label, sum(q(:) ~= expected(:))));
    assert(sameBits(p, field), 'beamstep:test:written', [label ': the input changed']);
end

%% the step does something: the cases above are not all copies
p = sin(tau(65)) * [1 -1];
q = nonlinear_step(p, 1, 2 * pi / 64, 0.3);
assert(~isequal(q(2:end - 1, :), p(2:end - 1, :)), 'beamstep:test:value', 'nothing moved');

%% the input stays untouched, and so does every variable that shares its storage
field = sin(tau(33)) * [1 2 3];
p = beamstep_own_copy(field);
shared = p;
q = nonlinear_step(p, 1, 0.2, 0.4);
assert(sameBits(p, field) && sameBits(shared, field), 'beamstep:test:written', 'input or its sharer changed');
p = nonlinear_step(p, 1, 0.2, 0.4);                     % the usual form: the variable takes the result
assert(sameBits(p, q) && sameBits(shared, field), 'beamstep:test:value', 'p = nonlinear_step(p, ...)');

%% held rows keep their bits, the last column is advanced, and columns depend on each other only through M
field = [ones(1, 3); rand(40, 3) * 1.8 - 0.9; -ones(1, 3)];  % max|p| = 1 in every column alike
q = nonlinear_step(field, 1.2, 0.1, 0.3);
assert(sameBits(q([1 end], :), field([1 end], :)), 'beamstep:test:value', 'a held row changed');
assert(~isequal(q(2:end - 1, end), field(2:end - 1, end)), 'beamstep:test:value', 'the last column was held');
for k = 1:3
    alone = nonlinear_step(field(:, k), 1.2, 0.1, 0.3);
    assert(sameBits(q(:, k), alone), 'beamstep:test:bits', sprintf('column %d alone differs', k));
end

%% the sign: N = 1 moves sin(tau) towards sin(tau + sigma*p) (Fubini), not sin(tau - sigma*p)
% 513 samples over one period, -pi to pi: the held rows sit where the
% solution stays 0 and smooth. A second-order step errs by a few times dtau^2 = 1.5e-4 in
% the mean; the wrong sign differs by about sigma*max|p| = 0.5 at the zero
% crossings. 1e-2 separates the two with a margin of more than 10 either way.
t = linspace(-pi, pi, 513)';
sigma = 0.5;
q = sin(t);
for s = 1:5
    q = nonlinear_step(q, 1, t(2) - t(1), sigma / 5);
end
fubini = sin(t);
mirror = sin(t);
for i = 1:200                                           % fixed point: a contraction for sigma < 1
    fubini = sin(t + sigma * fubini);
    mirror = sin(t - sigma * mirror);
end
assert(mean(abs(q - fubini)) < 1e-2, 'beamstep:test:value', sprintf('off Fubini by %g', mean(abs(q - fubini))));
assert(mean(abs(q - mirror)) > 1e-2, 'beamstep:test:value', 'matches the mirror image');
q = nonlinear_step(sin(t), -1, t(2) - t(1), sigma);
assert(mean(abs(q - mirror)) < 1e-2, 'beamstep:test:value', 'N < 0 is not the mirror image');

%% calls with nothing to do return the field unchanged, bit for bit, in its shape
unchanged = {
    'empty 0 x 0',       zeros(0, 0),                      1,   0.1, 0.5
    'empty 0 x 4',       zeros(0, 4),                      1,   0.1, 0.5
    'one row',           [1 -0 3],                         1,   0.1, 0.5
    'two rows',          [1 -0; 3 4],                      1,   0.1, 0.5
    'dsigma = 0',        [0; -0; 1; -2; 0],                1,   0.1, 0
    'dsigma = -0',       [0; -0; 1; -2; 0],                1,   0.1, -0
    'N = 0',             [0; -0; 1; -2; 0],                0,   0.1, 0.5
    'N = -0',            [0; -0; 1; -2; 0],                -0,  0.1, 0.5
    'a field of zeros',  [0 -0; -0 0; 0 -0],               1,   0.1, 0.5
};
for c = 1:size(unchanged, 1)
    [label, field, N, dtau, dsigma] = unchanged{c, :};
    q = nonlinear_step(field, N, dtau, dsigma);
    assert(sameBits(q, field), 'beamstep:test:bits', [label ': not returned unchanged']);
end

%% too many sub-steps: refused, and the dsigma the message offers is the largest that works
p = sin(tau(101)) * [1 1];
before = beamstep_own_copy(p);
dtau = 2 * pi / 100;
expect('tooManySubsteps', @() nonlinear_step(p, 1e4, dtau, 100), 1, 'dsigma = 100');
assert(sameBits(p, before), 'beamstep:test:written', 'input changed');
try
    q = nonlinear_step(p, 1e4, dtau, 100);
    error('beamstep:test:noError', 'no error raised');
catch err
    offered = regexp(err.message, 'dsigma <= (\S+) would do', 'tokens', 'once');
    assert(~isempty(offered), 'beamstep:test:message', err.message);
    assert(~isempty(strfind(err.message, '1000000')), 'beamstep:test:message', err.message);
end
largest = str2double(offered{1});
q = nonlinear_step(p, 1e4, dtau, largest);               % works
expect('tooManySubsteps', @() nonlinear_step(p, 1e4, dtau, largest * (1 + 4 * eps)), 1, 'just above');

%% bad calls raise their identifier and leave p untouched
good = {sin(tau(9)) * [1 2], 1, 0.5, 0.25};
field = good{1};
with = @(i, value) [good(1:i - 1), {value}, good(i + 1:end)];
bad = {
    'tooFewInputs',       {},                                  1
    'tooFewInputs',       good(1:3),                           1
    'outputRequired',     good,                                0
    'tooManyOutputs',     good,                                2
    'fieldNotMatrix',     with(1, ones(3, 3, 2)),              1
    'fieldNotFinite',     with(1, [field; NaN NaN]),           1
    'fieldNotFinite',     with(1, [Inf 1; field]),             1
    'fieldNotFinite',     with(1, [-Inf; 1]),                  1
    'badParameter',       with(2, NaN),                        1
    'badParameter',       with(2, Inf),                        1
    'badParameter',       with(2, -Inf),                       1
    'badParameter',       with(3, 0),                          1
    'badParameter',       with(3, -0.5),                       1
    'badParameter',       with(3, NaN),                        1
    'badParameter',       with(3, Inf),                        1
    'badParameter',       with(4, -0.25),                      1
    'badParameter',       with(4, -1e-310),                    1
    'badParameter',       with(4, NaN),                        1
    'badParameter',       with(4, Inf),                        1
    'badParameter',       [good(1:2), {1e-300, 1e300}],        1
    'fieldTooLarge',      {[0; 1e155; 0], 1, 1, 1e-200},       1
    'fieldTooLarge',      {[0; realmax / 2; 0], 1e-300, 1, 1}, 1
};
notDouble = {single(field), int32(field), complex(field, 1), sparse(field), num2cell(field), true(size(field)), 'ab'};
for b = 1:numel(notDouble)
    bad(end + 1, :) = {'fieldNotDouble', with(1, notDouble{b}), 1}; %#ok<AGROW>
end
notParameter = {single(1), int32(1), true, 'a', 1 + 2i, sparse(1), [], {1}};
for i = 2:4
    for b = 1:numel(notParameter)
        bad(end + 1, :) = {'parameterNotDouble', with(i, notParameter{b}), 1}; %#ok<AGROW>
    end
end
for c = 1:size(bad, 1)
    [reason, args, nOut] = bad{c, :};
    before = cellfun(@beamstep_own_copy, args, 'UniformOutput', false);
    label = sprintf('case %d (%s)', c, reason);
    if nOut == 2
        id = '';
        try
            [q, r] = nonlinear_step(args{:}); %#ok<ASGLU>
        catch err
            id = err.identifier;
        end
        assert(strcmp(id, ['beamstep:nonlinear_step:' reason]), 'beamstep:test:identifier', [label ': got ' id]);
    else
        expect(reason, @() nonlinear_step(args{:}), nOut, label);
    end
    for i = 1:numel(args)
        if isnumeric(args{i}) && ~issparse(args{i})
            assert(isequal(class(args{i}), class(before{i})) && isequaln(args{i}, before{i}), 'beamstep:test:written', label);
        end
    end
end

%% messages say what was wrong, where, and what was given
try
    q = nonlinear_step([1; 2; NaN; 4], 1, 0.5, 0.1);
    error('beamstep:test:noError', 'no error raised');
catch err
    assert(~isempty(strfind(err.message, 'p(3, 1) is NaN')), 'beamstep:test:message', err.message);
end
try
    q = nonlinear_step([1; 2; 3], 1, -2, 0.1);
    error('beamstep:test:noError', 'no error raised');
catch err
    assert(~isempty(strfind(err.message, 'dtau (input 3) must be positive and finite, but is -2')), ...
           'beamstep:test:message', err.message);
end
try
    nonlinear_step([1; 2; 3], 1, 0.5, 0.1);
    error('beamstep:test:noError', 'no error raised');
catch err
    assert(~isempty(strfind(err.message, 'p = nonlinear_step(p, N, dtau, dsigma)')), 'beamstep:test:message', err.message);
end

%% help nonlinear_step gives the calling form, the sign, the Courant number and the physics document
text = evalc('help nonlinear_step');
parts = {'q = nonlinear_step(p, N, dtau, dsigma)', 'sin(tau + sigma*p)', '<= 0.5', 'docs/physics.md', ...
         'docs/nonlinear_step.md', 'outputRequired', 'tooManySubsteps', 'fieldNotFinite'};
for i = 1:numel(parts)
    assert(~isempty(strfind(text, parts{i})), 'beamstep:test:help', ['help lacks ' parts{i}]);
end
[folder, ~, extension] = fileparts(which('nonlinear_step'));
assert(strcmp(extension, ['.' mexext]), 'beamstep:test:path', ['nonlinear_step resolves to ' which('nonlinear_step')]);
assert(isempty(which('nonlinear_step_reference')) || ~strcmp(fileparts(which('nonlinear_step_reference')), folder), ...
       'beamstep:test:path', 'the reference sits beside the module');
