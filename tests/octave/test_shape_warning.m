% A field whose recorded row count contradicts rowCount (a transposed field,
% swapped sizes) gets the warning beamstep:<Module>:shapeMismatch, with both
% shapes and how to turn it off; the step itself keeps every bit. Made an
% error, the warning ends the call with its identifier before anything is
% written.
registry = beamstep_module_registry('inPlace');
modules = {registry.name};
reals = cellfun(@num2cell, {registry.example}, 'UniformOutput', false);
rows = 6;
cols = 4;
data = sin(1 + (0:rows * cols - 1)' * 0.37);
% {label, the field's shape, rowCount, warns}
shapes = {
    'a column',                       [rows * cols, 1], rows, false
    'a row',                          [1, rows * cols], rows, false
    'rowCount x colCount',            [rows, cols],     rows, false
    'N-D, first dimension rowCount',  [rows, 2, 2],     rows, false
    'transposed',                     [cols, rows],     rows, true
    'another row count',              [8, 3],           rows, true
    'N-D, another first dimension',   [2, 6, 2],        rows, true
    'no unknowns (rowCount 2)',       [cols, rows],     2,    false
};
state = warning();
restore = onCleanup(@() warning(state));
id = @(m) ['beamstep:' m ':shapeMismatch'];
call = @(m, rowCount, p) feval(modules{m}, int32(rowCount), int32(cols), reals{m}{:}, p);

%% the warning comes exactly for a matrix or N-D field whose first dimension is not rowCount
for m = 1:numel(modules)
    for s = 1:size(shapes, 1)
        [label, shape, rowCount, warns] = shapes{s, :};
        p = beamstep_own_copy(reshape(data, shape));
        lastwarn('', '');
        evalc('call(m, rowCount, p)');
        [message, identifier] = lastwarn();
        if warns
            assert(strcmp(identifier, id(modules{m})), 'beamstep:test:warning', ...
                   sprintf('%s, %s: got "%s"', modules{m}, label, identifier));
            shapeText = sprintf('%dx', shape);
            expected = {['is ' shapeText(1:end - 1) ','], sprintf('rowCount x colCount = %dx%d', rowCount, cols), ...
                        ['warning(''off'', ''' id(modules{m}) ''')']};
            for e = 1:numel(expected)
                assert(~isempty(strfind(message, expected{e})), 'beamstep:test:message', [label ': ' message]);
            end
        else
            assert(isempty(identifier), 'beamstep:test:warning', sprintf('%s, %s: %s', modules{m}, label, message));
        end
    end
end

%% rowCount and colCount swapped on a field of the right shape: warned
for m = 1:numel(modules)
    p = beamstep_own_copy(reshape(data, rows, cols));
    lastwarn('', '');
    evalc('feval(modules{m}, int32(cols), int32(rows), reals{m}{:}, p)');
    [message, identifier] = lastwarn();
    assert(strcmp(identifier, id(modules{m})), 'beamstep:test:warning', [modules{m} ': got "' identifier '"']);
    assert(~isempty(strfind(message, sprintf('is %dx%d, but rowCount x colCount = %dx%d', rows, cols, cols, rows))), ...
           'beamstep:test:message', message);
end

%% warned or not, warning off or on, the step has the same bits
for m = 1:numel(modules)
    reference = beamstep_own_copy(data);
    call(m, rows, reference);
    for s = 1:size(shapes, 1)
        [label, shape, rowCount] = shapes{s, :};
        if rowCount ~= rows
            continue;
        end
        for mode = {'on', 'off'}
            warning(mode{1}, id(modules{m}));
            p = beamstep_own_copy(reshape(data, shape));
            evalc('call(m, rows, p)');
            assert(beamstep_same_bits(p(:), reference), 'beamstep:test:bits', ...
                   sprintf('%s, %s, warning %s', modules{m}, label, mode{1}));
        end
    end
end

%% warning('off', id) silences it
for m = 1:numel(modules)
    warning('off', id(modules{m}));
    lastwarn('', '');
    p = beamstep_own_copy(reshape(data, cols, rows));
    text = evalc('call(m, rows, p)');
    [~, identifier] = lastwarn();
    assert(isempty(identifier) && isempty(text), 'beamstep:test:warning', [modules{m} ': ' identifier text]);
end

%% warning('error', id) ends the call with that identifier and the field keeps every bit
for m = 1:numel(modules)
    warning('error', id(modules{m}));
    p = beamstep_own_copy(reshape(data, cols, rows));
    before = beamstep_own_copy(p);
    identifier = beamstep_error_id(@() call(m, rows, p));
    assert(strcmp(identifier, id(modules{m})), 'beamstep:test:identifier', sprintf('%s: got "%s"', modules{m}, identifier));
    assert(beamstep_same_bits(p, before), 'beamstep:test:written', [modules{m} ': field written']);
    % The module still works, and a field of the right shape is not affected.
    q = beamstep_own_copy(data);
    call(m, rows, q);
    assert(~isequal(q, data), 'beamstep:test:value', [modules{m} ' after the error']);
end
