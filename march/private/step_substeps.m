function [program, asked] = step_substeps(splitting, n, steps, mayJoin, asked, near, running)
%STEP_SUBSTEPS  A march step's sub-steps as it runs them, worked out once for each kind of step.
%   [program, asked] = STEP_SUBSTEPS(splitting, n, steps, mayJoin, asked, near, running)
%   returns MARCH_PROGRAM of the rows BEAMSTEP_SUBSTEPS(splitting, n, steps,
%   mayJoin) gives, cut by NEAR_FIELD_ROWS(rows, near(1), near(2), near(3))
%   (near = [start ds reach] of the step), for the terms that run (running,
%   as MARCH_PROGRAM takes it). Past the start sequence and the step after
%   it, before the last step and outside the near field's reach, a step's
%   sub-steps depend on its two join permissions alone, so those four
%   answers are kept in asked (cell(1, 4) before the first step) and given
%   again: a march asks at every step, and the checks of BEAMSTEP_SUBSTEPS
%   cost more than a step's records.
%
%   See also beamstep_substeps, near_field_rows, march_program, beamstep_march.
steady = n > numel(splitting.start) + 1 && n < steps && ~(near(3) > 0 && near(1) < near(3));
key = 1 + (mayJoin(1) ~= 0) + 2*(mayJoin(2) ~= 0);
if steady && ~isempty(asked{key})
  program = asked{key};
  return;
end
[sequence, owed] = beamstep_substeps(splitting, n, steps, mayJoin);
program = march_program(near_field_rows(sequence, near(1), near(2), near(3)), owed, running, splitting.name);
if steady
  asked{key} = program;
end
end
