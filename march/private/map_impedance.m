function impedance = map_impedance(maps, impedance, caller)
%MAP_IMPEDANCE  The impedance of each map record of a march, from that of each of its records.
%   impedance = MAP_IMPEDANCE(maps, impedance, caller) takes impedance,
%   rho0 c0 of each record of the march (RECORD_IMPEDANCE), and returns
%   that of each map record: the one value of a march in one medium, else
%   that of each map's step (record n + 1 is step n). A layered march's
%   maps must give their steps (maps.steps): beamstep:<caller>:badResult.
%
%   See also record_impedance, beamstep_si, beamstep_exposure.
if all(impedance == impedance(1))
  impedance = impedance(1);
  return;
end
if ~(isfield(maps, 'steps') && numel(maps.steps) == numel(maps.sigmas) && all(maps.steps < numel(impedance)))
  error(['beamstep:' caller ':badResult'], 'beamstep_%s: the maps of a layered march must give the step of each (maps.steps)', ...
        caller);
end
impedance = impedance(maps.steps + 1);
end
