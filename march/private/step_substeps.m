function program = step_substeps(splitting, n, steps, mayJoin, near, running)
%STEP_SUBSTEPS  A march step's sub-steps as the march's loop runs them.
%   program = STEP_SUBSTEPS(splitting, n, steps, mayJoin, near, running)
%   returns MARCH_PROGRAM of the rows BEAMSTEP_SUBSTEPS(splitting, n, steps,
%   mayJoin) gives, cut by NEAR_FIELD_ROWS(rows, near(1), near(2), near(3))
%   (near = [start ds reach] of the step), for the terms that run (running,
%   as MARCH_PROGRAM takes it). Past the start sequence and the step after
%   it, before the last step and outside the near field's reach, a step's
%   sub-steps depend on its two join permissions alone: the march asks for
%   those four kinds once and keeps them, since the checks of
%   BEAMSTEP_SUBSTEPS cost more than a step's records.
%
%   See also beamstep_substeps, near_field_rows, march_program, beamstep_march.
[sequence, owed] = beamstep_substeps(splitting, n, steps, mayJoin);
program = march_program(near_field_rows(sequence, near(1), near(2), near(3)), owed, running, splitting.name);
end
