% beamstep_march under an address-space limit: with room for the source but
% not for the march's own copy of it (every sub-step then runs in place in
% that copy, so the copy is the march's one field-sized allocation), the
% march must end in beamstep:march:outOfMemory (never another error, never a
% crash), leave the source as it was, and leave the session running: a
% smaller march succeeds afterwards. Run by run_under_limit.sh, which sets
% the limit and names it in BEAMSTEP_LIMIT_KB.
limit = str2double(getenv('BEAMSTEP_LIMIT_KB')) * 1024;
status = fileread('/proc/self/status');
used = str2double(regexp(status, 'VmSize:\s*(\d+)', 'tokens', 'once')) * 1024;
% The source takes 60 % of what is left: its copy does not fit beside it.
rows = 1000;
cols = floor(0.6 * (limit - used) / 8 / rows);
grid = beamstep_grid((0:rows - 1).' * (2 * pi / 40), (0:cols - 1) * 0.05);
p = zeros(rows, cols);
p(2:end-1, :) = 0.25;
medium = struct('K', 0, 'delta', 0, 'N', 1);
try
    beamstep_march(p, medium, grid, 'steps', 1, 'memoryLimit', Inf, 'progress', false);
    error('beamstep:test:noError', 'a march of %d x %d succeeded under a %g MB limit', rows, cols, limit / 1e6);
catch err
    if ~strcmp(err.identifier, 'beamstep:march:outOfMemory')
        error('beamstep:test:identifier', 'expected beamstep:march:outOfMemory, got %s: %s', err.identifier, err.message);
    end
end
% Column reductions only: a copy of p would not fit under the limit.
if ~all(max(p, [], 1) == 0.25) || ~all(min(p, [], 1) == 0) || ~all(sum(p, 1) == 0.25 * (rows - 2))
    error('beamstep:test:input', 'the source changed');
end
small = beamstep_grid(grid.tau, [0 0.05]);
result = beamstep_march(p(:, 1:2), medium, small, 'steps', 1, 'progress', false);
if ~isequal(size(result.field), [rows 2])
    error('beamstep:test:after', 'the march after the refusal did not run');
end
fprintf('beamstep_march %d x %d (%.0f MB) under a %.0f MB limit: outOfMemory (%s), source unchanged, the session runs on\n', ...
        rows, cols, rows * cols * 8 / 1e6, limit / 1e6, err.message);
