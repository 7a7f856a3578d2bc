function problem_in_unit(name, value, range, unit, hint)
%PROBLEM_IN_UNIT  Refuse a value of BEAMSTEP_PROBLEM whose size says another unit was meant.
%   PROBLEM_IN_UNIT(name, value, range, unit, hint) raises
%   beamstep:problem:badUnit unless range(1) <= value <= range(2); the
%   message names the input, its unit and the hint (what a user who meant
%   another unit should give).
%
%   See also beamstep_problem.
if ~(value >= range(1) && value <= range(2))
  error('beamstep:problem:badUnit', ['beamstep_problem: ''%s'' = %g %s is outside [%g, %g] %s: the inputs are ' ...
        'in SI units (%s)'], name, value, unit, range(1), range(2), unit, hint);
end
end
