% nonlinear_step under an address-space limit: with room for its input but
% not for its output, the call must end in beamstep:nonlinear_step:outOfMemory
% (never internalError, never a crash), leave the input as it was, and leave
% the session running: a smaller call succeeds afterwards. Run by
% run_under_limit.sh, which sets the limit and names it in BEAMSTEP_LIMIT_KB.
limit = str2double(getenv('BEAMSTEP_LIMIT_KB')) * 1024;
status = fileread('/proc/self/status');
used = str2double(regexp(status, 'VmSize:\s*(\d+)', 'tokens', 'once')) * 1024;
% The input takes 60 % of what is left: the output cannot fit beside it.
count = floor(0.6 * (limit - used) / 8);
rows = 1000;
cols = floor(count / rows);
p = zeros(rows, cols);
p(2:end-1, :) = 0.25;
try
    q = nonlinear_step(p, 0.5, 0.1, 0.01);
    error('beamstep:test:noError', 'nonlinear_step of %d x %d succeeded under a %g MB limit', rows, cols, limit / 1e6);
catch err
    if ~strcmp(err.identifier, 'beamstep:nonlinear_step:outOfMemory')
        error('beamstep:test:identifier', 'expected beamstep:nonlinear_step:outOfMemory, got %s: %s', ...
              err.identifier, err.message);
    end
end
% Column reductions only: a copy of p would not fit under the limit.
if ~all(max(p, [], 1) == 0.25) || ~all(min(p, [], 1) == 0) || ~all(sum(p, 1) == 0.25 * (rows - 2))
    error('beamstep:test:input', 'the input changed');
end
small = nonlinear_step(p(:, 1:2), 0.5, 0.1, 0.01);
if ~isequal(size(small), [rows 2])
    error('beamstep:test:after', 'the call after the refusal did not run');
end
fprintf('nonlinear_step %d x %d (%.0f MB) under a %.0f MB limit: outOfMemory, input unchanged, the session runs on\n', ...
        rows, cols, rows * cols * 8 / 1e6, limit / 1e6);
