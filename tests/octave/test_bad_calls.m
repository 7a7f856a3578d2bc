% Every bad call raises its identifier, leaves the field as it was, and
% leaves the host running: each case runs after the one before it failed.
% reject(module, reason, label, make, nOut): make(f) gives the inputs of the
% call around the field f; nOut is the number of outputs asked for.
good.Orberok = {int32(5), int32(4), 0.5, 1, 4, 1};
good.Orbetane = good.Orberok;
good.Mullotane = {int32(5), int32(4), 1, 1, 1};
good.Mullrok = good.Mullotane;
modules = fieldnames(good)';
field = reshape(sin(1 + (0:19)' * 0.7), 5, 4);

% Replaces input i of the good call of module m (field given as f).
with = @(m, i, value, f) [good.(m)(1:i - 1), {value}, good.(m)(i + 1:end), {f}];

reject = @(m, reason, label, make, nOut) beamstep_expect_rejected(m, reason, label, make, nOut, field);

%% too few inputs, and an output asked for
for name = modules
    m = name{1}; nOut = 0; reason = 'tooFewInputs';
    reject(m, reason, 'no inputs', @(f) {}, nOut);
    reject(m, reason, 'field forgotten', @(f) good.(m), nOut);
    reject(m, reason, 'a parameter forgotten', @(f) [good.(m)(1:end - 1), {f}], nOut);
    reason = 'noOutput'; nOut = 1;
    reject(m, reason, 'y = module(...)', @(f) [good.(m), {f}], nOut);
end

%% sizes that are not real, non-empty int32
bad = {5, int64(5), int32([]), true, 'a', single(5), uint32(5)};
for name = modules
    m = name{1}; nOut = 0; reason = 'sizeNotInt32';
    for i = 1:2
        for b = 1:numel(bad)
            reject(m, reason, sprintf('input %d = %s', i, class(bad{b})), @(f) with(m, i, bad{b}, f), nOut);
        end
    end
end

%% parameters that are not real, full, non-empty double
bad = {single(1), int32(1), true, 'a', 1 + 2i, sparse(1), [], {1}};
for name = modules
    m = name{1}; nOut = 0; reason = 'parameterNotDouble';
    for i = 3:numel(good.(m))
        for b = 1:numel(bad)
            reject(m, reason, sprintf('input %d = %s', i, class(bad{b})), @(f) with(m, i, bad{b}, f), nOut);
        end
    end
end

%% a field that is not a real, full double array
bad = {single(ones(5, 4)), int32(ones(5, 8)), complex(ones(5, 4), 1), sparse(ones(5, 4)), num2cell(ones(5, 4)), true(5, 8)};
for name = modules
    m = name{1}; nOut = 0; reason = 'fieldNotDouble';
    for b = 1:numel(bad)
        reject(m, reason, sprintf('field %s', class(bad{b})), @(f) [good.(m), bad(b)], nOut);
    end
end

%% a field with fewer than rowCount*colCount elements
for name = modules
    m = name{1}; nOut = 0; reason = 'fieldTooSmall';
    reject(m, reason, 'rowCount 6', @(f) [{int32(6)}, good.(m)(2:end), {f}], nOut);
    reject(m, reason, 'colCount 5', @(f) [good.(m)(1), {int32(5)}, good.(m)(3:end), {f}], nOut);
    % 65536 x 65536 wraps to 0 in int32 arithmetic.
    reject(m, reason, '65536 x 65536', @(f) [{int32(65536), int32(65536)}, good.(m)(3:end), {f}], nOut);
end

%% parameters that could only give a field of NaN
for name = modules
    m = name{1}; nOut = 0; reason = 'badParameter';
    for i = 3:numel(good.(m))
        for value = [NaN, Inf, -Inf]
            reject(m, reason, sprintf('input %d = %g', i, value), @(f) with(m, i, value, f), nOut);
        end
    end
    spacing = 4 + 2 * any(strcmp(m, {'Orberok', 'Orbetane'}));
    reject(m, reason, 'spacing 0', @(f) with(m, spacing, 0, f), nOut);
end
for name = {'Orberok', 'Orbetane'}
    m = name{1}; nOut = 0; reason = 'badParameter';
    reject(m, reason, 'step 0', @(f) with(m, 4, 0, f), nOut);
    reject(m, reason, 'coefficient < 0', @(f) with(m, 5, -4, f), nOut);
    reject(m, reason, 'h subnormal', @(f) with(m, 5, 1e-310, f), nOut);
end
m = 'Orberok'; reject(m, reason, 'position + step + 1 = 0', @(f) with(m, 3, -2, f), nOut);
m = 'Orbetane'; reject(m, reason, 'position + step/2 + 1 = 0', @(f) with(m, 3, -1.5, f), nOut);
for name = {'Mullotane', 'Mullrok'}
    m = name{1}; reject(m, reason, 'spacing^2 underflows', @(f) with(m, 4, 1e-200, f), nOut);
end

%% diffraction calls refused exactly where 2/h or 4/h overflows
% 2/h overflows exactly for h <= 2^-1023, 4/h exactly for h <= 2^-1022.
% Spacing 1 and a geometric factor of 2 (Orberok: position 0, step 1;
% Orbetane: position 0.5, step 1) give h = coefficient/4 exactly.
assert(isinf(2 / pow2(-1023)) && isfinite(2 / (pow2(-1023) + pow2(-1074))), 'beamstep:test:value', '2/h bound');
assert(isinf(4 / pow2(-1022)) && isfinite(4 / (pow2(-1022) + pow2(-1074))), 'beamstep:test:value', '4/h bound');
position.Orberok = 0;
position.Orbetane = 0.5;
hs = [pow2(-1023), pow2(-1023) + pow2(-1074), 1.5 * pow2(-1023), pow2(-1022), pow2(-1022) + pow2(-1074)];
runs.Orberok = [false, true, true, true, true];
runs.Orbetane = [false, false, false, false, true];
for name = {'Orberok', 'Orbetane'}
    m = name{1};
    for i = 1:numel(hs)
        args = {int32(5), int32(4), position.(m), 1, 4 * hs(i), 1};
        label = sprintf('h = %.17g', hs(i));
        if runs.(m)(i)
            % Runs; with so small a step the field (all below 1 in magnitude) stays finite.
            p = beamstep_own_copy(field);
            feval(m, args{:}, p);
            assert(all(isfinite(p(:))), 'beamstep:test:value', sprintf('%s, %s: %s', m, label, mat2str(p)));
        else
            reject(m, 'badParameter', label, @(f) [args, {f}], 0);
        end
    end
end

%% a negative absorption ratio stays allowed
p = [0 0; 1 0; 1 0; 1 0; 0 0];
Mullrok(int32(5), int32(2), -0.1, 1, 1, p);
assert(all(isfinite(p(:))) && ~isequal(p(:, 1), [0; 1; 1; 1; 0]), 'beamstep:test:value', mat2str(p));

%% messages name the argument, its position, and what was given
try
    p = zeros(19, 1);
    Mullrok(int32(5), int32(4), 1, 1, 1, p);
    error('beamstep:test:noError', 'no error raised');
catch err
    assert(~isempty(strfind(err.message, 'field (input 6) has 19 elements, but rowCount*colCount = 20')), ...
           'beamstep:test:message', err.message);
end
try
    Orbetane(int32(5), int32(4), 0.5, 1, 4, 0, zeros(20, 1));
    error('beamstep:test:noError', 'no error raised');
catch err
    assert(~isempty(strfind(err.message, 'spacing (input 6) must not be zero')), 'beamstep:test:message', err.message);
end

%% after a rejected call the module still works
p = [9 5; 1 5; 1 5; 1 5; 9 5];
assert(strcmp(beamstep_error_id(@() Mullrok(int32(5), int32(2), 1, 1, 1, p), 1), 'beamstep:Mullrok:noOutput'), ...
       'beamstep:test:identifier', 'noOutput expected');
Mullrok(int32(5), int32(2), 1, 1, 1, p);
assert(beamstep_close(p, [9 5; 4/7 5; 5/7 5; 4/7 5; 9 5]), 'beamstep:test:value', mat2str(p));
