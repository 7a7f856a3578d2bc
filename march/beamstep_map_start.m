function maps = beamstep_map_start(plan, grid)
%BEAMSTEP_MAP_START  The preallocated r-z maps of a march, before its first step.
%   maps = BEAMSTEP_MAP_START(plan, grid) returns the struct a march fills
%   (BEAMSTEP_MAP_PLAN gives the plan): sigmas (1-by-m, written as the march
%   reaches each record), steps (the step n of each record, 0 the source),
%   r (grid.r), window ([tau1 tau2], the
%   analysis window, as BEAMSTEP_HARMONICS takes it) and one cols-by-m array per quantity (harmonics
%   cols-by-m-by-plan.harmonics, complex), all zero. Field j of the march
%   is written in place into column j (BEAMSTEP_MAP_VALUES).
%
%   See also beamstep_map_plan, beamstep_map_values, beamstep_march.
cols = double(grid.cols);
maps.sigmas = zeros(1, plan.count);
maps.steps = unique([0:plan.every:plan.steps, plan.steps]);
if ~plan.on
  maps.steps = zeros(1, 0);
end
maps.r = grid.r;
maps.window = plan.window;
for q = 1:numel(plan.fields)
  maps.(plan.fields{q}) = zeros(cols, plan.count);
end
if any(strcmp(plan.fields, 'harmonics'))
  maps.harmonics = complex(zeros(cols, plan.count, plan.harmonics));
  maps.harmonicsCount = plan.harmonics;
end
end
