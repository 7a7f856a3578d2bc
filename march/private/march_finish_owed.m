function field = march_finish_owed(field, owed, N, frame, dtau)
%MARCH_FINISH_OWED  A field that owes part of a step, given that part on its own.
%   field = MARCH_FINISH_OWED(field, owed, N, frame, dtau) runs the rows
%   owed ({term, from, length}: a sub-step over [from, from + length] in
%   sigma) on field, as the march runs an unjoined sub-step: the
%   nonlinear coefficient N, in the spreading frame times the mean of
%   1/(1+sigma) over the sub-step. Only nonlinear rows are ever owed.
%   nonlinear_step returns a new field: the caller's stays as it is.
%
%   See also beamstep_march, beamstep_substeps, beamstep_spreading_mean.
for k = 1:size(owed, 1)
  [term, from, length] = owed{k, :};
  if ~strcmp(term, 'nonlinear')
    error('beamstep:march:badSubstep', 'a step end may owe a nonlinear sub-step only, not ''%s''', term);
  end
  if N ~= 0
    factor = 1;
    if strcmp(frame, 'spreading')
      factor = beamstep_spreading_mean(from, length);
    end
    field = nonlinear_step(field, N*factor, dtau, length);
  end
end
end
