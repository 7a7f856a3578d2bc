function rows = owed_in_sigma(owed, start, ds)
%OWED_IN_SIGMA  Sub-steps a step's end owes, from fractions of its step to intervals in sigma.
%   rows = OWED_IN_SIGMA(owed, start, ds) turns the rows {term, offset,
%   fraction} that BEAMSTEP_SUBSTEPS returns for a step from start of size
%   ds into rows {term, from, length}: the sub-step over [from, from +
%   length], from = start + offset*ds and length = fraction*ds, the
%   arithmetic the march gives the sub-steps it runs (so that
%   MARCH_FINISH_OWED gives them their bits).
%
%   See also beamstep_substeps, march_finish_owed, beamstep_march.
rows = owed;
for k = 1:size(owed, 1)
  rows{k, 2} = start + owed{k, 2}*ds;
  rows{k, 3} = owed{k, 3}*ds;
end
end
