function field = march_finish_owed(field, owed, N, frame, dtau)
%MARCH_FINISH_OWED  A field that owes part of a step, given that part on its own.
%   field = MARCH_FINISH_OWED(field, owed, N, frame, dtau) runs the rows
%   owed ({term, from, length}: a sub-step over [from, from + length] in
%   sigma) on field, as the march runs an unjoined sub-step: the
%   nonlinear coefficient N, in the spreading frame times the mean of
%   1/(1+sigma) over the sub-step. Only nonlinear rows are ever owed.
%   The rows run in place (nonlinear_step_in_place: nonlinear_step's bits)
%   on a copy of field made before the first: the caller's stays as it is,
%   and the copy is the one field-sized array the call takes.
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
    field(1) = field(1);   % storage of its own (a copy of the caller's the first time): the module writes there
    nonlinear_step_in_place(int32(size(field, 1)), int32(size(field, 2)), N*factor, dtau, length, field);
  end
end
end
