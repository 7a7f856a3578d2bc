% beamstep_march and nonlinear_step_in_place under an address-space limit
% where two fields fit but three do not (shown): the march (the source and
% its own copy; every sub-step in place) completes with the bits of the
% same march on two of its columns (every column alike, so one sub-step
% count), and so does the in-place step on the march's field, with the bits
% of nonlinear_step on one column. (nonlinear_step needs its output and, in
% Octave, the host's copy of it beside its input; its refusal is
% nonlinear_step_out_of_memory.m.) Run by run_under_limit.sh, which sets the
% limit and names it in BEAMSTEP_LIMIT_KB.
limit = str2double(getenv('BEAMSTEP_LIMIT_KB')) * 1024;
status = fileread('/proc/self/status');
used = str2double(regexp(status, 'VmSize:\s*(\d+)', 'tokens', 'once')) * 1024;
% The source takes 40 % of what is left: its copy fits beside it, a third field does not.
rows = 1000;
cols = floor(0.4 * (limit - used) / 8 / rows);
grid = beamstep_grid((0:rows - 1).' * (2 * pi / 40), (0:cols - 1) * 0.05);
p = zeros(rows, cols);
p(2:end-1, :) = 0.25;
p(400:600, :) = 0.5;
medium = struct('K', 0, 'delta', 0, 'N', 1);
result = beamstep_march(p, medium, grid, 'steps', 2, 'memoryLimit', Inf, 'progress', false);
clear p;
small = beamstep_grid(grid.tau, [0 0.05]);
q = zeros(rows, 2);
q(2:end-1, :) = 0.25;
q(400:600, :) = 0.5;
two = beamstep_march(q, medium, small, 'steps', 2, 'progress', false);
if ~isequal(result.field(:, [1 end]), two.field)
    error('beamstep:test:bits', 'the march under the limit differs from the same march on two columns');
end
field = result.field;
clear result;
% Three fields do not fit: a second copy beside the field and a first one fails.
copy = field + 0;
try
    another = field + 1; %#ok<NASGU>
    error('beamstep:test:noError', 'three fields of %d x %d fit under a %g MB limit', rows, cols, limit / 1e6);
catch err
    if ~strcmp(err.identifier, 'Octave:bad-alloc')
        error('beamstep:test:identifier', 'expected Octave:bad-alloc, got %s: %s', err.identifier, err.message);
    end
end
clear copy;
column = nonlinear_step(field(:, 1), 1, grid.dtau, 0.01);
nonlinear_step_in_place(int32(rows), int32(cols), 1, grid.dtau, 0.01, field);
if ~isequal(field(:, 1), column) || ~isequal(field(:, end), column)
    error('beamstep:test:bits', 'the in-place step under the limit differs from nonlinear_step on one column');
end
fprintf(['beamstep_march %d x %d (%.0f MB) and nonlinear_step_in_place on its field under a %.0f MB limit, ' ...
         'where three fields do not fit: both ran, with the bits of the unlimited calls\n'], rows, cols, ...
        rows * cols * 8 / 1e6, limit / 1e6);
