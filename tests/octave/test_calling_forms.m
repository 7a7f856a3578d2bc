% What the modules allow, as a host shows it: shapes, tails, first elements,
% extra inputs, and the field variable as the only result.
registry = beamstep_module_registry('inPlace');
modules = {registry.name};
reals = cellfun(@num2cell, {registry.example}, 'UniformOutput', false);
rows = 6;
cols = 4;
field = sin(1 + (0:rows * cols - 1)' * 0.37);
field = reshape(field, rows, cols);
step = @(name, r, f, varargin) feval(name, int32(rows), int32(cols), r{:}, f, varargin{:});
% The nonlinear step advances every column, the last included, and has unknowns from one column on.
everyColumn = strcmp({registry.subsystem}, 'nonlinear');

%% the variable passed as field holds the result, and nothing else comes back
for m = 1:numel(modules)
    p = beamstep_own_copy(field);
    clear ans;
    feval(modules{m}, int32(rows), int32(cols), reals{m}{:}, p);
    assert(~exist('ans', 'var'), 'beamstep:test:output', [modules{m} ' set ans']);
    assert(~isequal(p, field), 'beamstep:test:value', [modules{m} ' did not change the field']);
    assert(isequal(p([1 end], :), field([1 end], :)), 'beamstep:test:value', [modules{m} ' changed a boundary row']);
    assert(everyColumn(m) || isequal(p(:, end), field(:, end)), 'beamstep:test:value', [modules{m} ' changed the last column']);
end

%% a field passed as one column gives the same bits as the matrix
for m = 1:numel(modules)
    p = beamstep_own_copy(field);
    q = beamstep_own_copy(field(:));
    feval(modules{m}, int32(rows), int32(cols), reals{m}{:}, p);
    feval(modules{m}, int32(rows), int32(cols), reals{m}{:}, q);
    assert(beamstep_same_bits(q, p(:)), 'beamstep:test:bits', modules{m});
    r = beamstep_own_copy(reshape(field, 3, []));
    % A 3-row matrix given rowCount 6 is warned about (shapeMismatch); the bits are what count here.
    state = warning('off', ['beamstep:' modules{m} ':shapeMismatch']);
    feval(modules{m}, int32(rows), int32(cols), reals{m}{:}, r);
    warning(state);
    assert(beamstep_same_bits(r(:), p(:)), 'beamstep:test:bits', [modules{m} ', 3-row shape']);
end

%% the tail of a longer field is untouched
tail = [NaN; Inf; -0; 42];
for m = 1:numel(modules)
    p = beamstep_own_copy(field);
    q = beamstep_own_copy([field(:); tail]);
    feval(modules{m}, int32(rows), int32(cols), reals{m}{:}, p);
    feval(modules{m}, int32(rows), int32(cols), reals{m}{:}, q);
    assert(beamstep_same_bits(q(1:rows * cols), p(:)), 'beamstep:test:bits', modules{m});
    assert(beamstep_same_bits(q(rows * cols + 1:end), tail), 'beamstep:test:bits', [modules{m} ': tail written']);
end

%% a parameter passed as an array uses its first element
for m = 1:numel(modules)
    p = beamstep_own_copy(field);
    q = beamstep_own_copy(field);
    feval(modules{m}, int32(rows), int32(cols), reals{m}{:}, p);
    arrays = cellfun(@(x) [x NaN -1 0], reals{m}, 'UniformOutput', false);
    feval(modules{m}, int32([rows 1 -5]), int32([cols; 1000]), arrays{:}, q);
    assert(beamstep_same_bits(q, p), 'beamstep:test:bits', modules{m});
end

%% extra inputs are ignored
for m = 1:numel(modules)
    p = beamstep_own_copy(field);
    q = beamstep_own_copy(field);
    feval(modules{m}, int32(rows), int32(cols), reals{m}{:}, p);
    feval(modules{m}, int32(rows), int32(cols), reals{m}{:}, q, 'extra', {1, 2}, single(3), []);
    assert(beamstep_same_bits(q, p), 'beamstep:test:bits', modules{m});
end

%% calls with no unknowns leave the field alone
sizes = [6 1; 6 0; 6 -3; 2 4; 1 9; 0 4; -1 -1];
for m = 1:numel(modules)
    for s = 1:size(sizes, 1)
        if everyColumn(m) && sizes(s, 1) >= 3 && sizes(s, 2) >= 1
            continue;
        end
        p = beamstep_own_copy(field);
        feval(modules{m}, int32(sizes(s, 1)), int32(sizes(s, 2)), reals{m}{:}, p);
        assert(beamstep_same_bits(p, field), 'beamstep:test:bits', sprintf('%s %d x %d', modules{m}, sizes(s, :)));
    end
end
