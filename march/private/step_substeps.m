function [sequence, owed, asked] = step_substeps(splitting, n, steps, mayJoin, asked)
%STEP_SUBSTEPS  BEAMSTEP_SUBSTEPS for a march, asked once for each kind of step.
%   [sequence, owed, asked] = STEP_SUBSTEPS(splitting, n, steps, mayJoin, asked)
%   returns what BEAMSTEP_SUBSTEPS(splitting, n, steps, mayJoin) does.
%   Past the start sequence and the step after it, and before the last step,
%   a step's sub-steps depend on its two join permissions alone, so those
%   four answers are kept in asked (cell(1, 4) before the first step) and
%   given again: a march asks at every step, and the checks of
%   BEAMSTEP_SUBSTEPS cost more than a step's records.
%
%   See also beamstep_substeps, beamstep_march.
steady = n > numel(splitting.start) + 1 && n < steps;
key = 1 + (mayJoin(1) ~= 0) + 2*(mayJoin(2) ~= 0);
if steady && ~isempty(asked{key})
  [sequence, owed] = asked{key}{:};
  return;
end
[sequence, owed] = beamstep_substeps(splitting, n, steps, mayJoin);
if steady
  asked{key} = {sequence, owed};
end
end
