function from = march_resume_state(from, file, plan)
%MARCH_RESUME_STATE  Where a march resumed from its checkpoint starts: the state the checkpoint holds.
%   from = MARCH_RESUME_STATE(from, file, plan) reads the checkpoint file
%   (MARCH_WRITE_CHECKPOINT) and returns the start of the march
%   (MARCH_START_STATE's from) moved to it: its field, what the field
%   owes (joined with the next step's first sub-step, as the march would
%   have run it), sigma, the steps taken and its records (from.records,
%   laid out for the whole march). A file that holds no checkpoint (only a
%   failure's records) leaves from as it is: the march starts over. A
%   checkpoint of another march (its plan differs from plan: grid, medium,
%   options, start or source) is refused with beamstep:march:badResume.
%
%   See also beamstep_march, beamstep_checkpoint, march_checkpoint_plan.
try
  held = march_load_checkpoint(file);
catch err
  error('beamstep:march:badResume', 'beamstep_march: the checkpoint %s cannot be read (%s); delete it to start over', ...
        file, err.message);
end
if ~isfield(held, 'checkpoint')
  return;
end
checkpoint = held.checkpoint;
if ~(isstruct(checkpoint) && isfield(checkpoint, 'format') && strcmp(checkpoint.format, 'beamstep march checkpoint 1'))
  error('beamstep:march:badResume', 'beamstep_march: %s is not a checkpoint of beamstep_march', file);
end
if ~isequal(checkpoint.plan, plan)
  % Named from both plans: a setting only one of them holds differs too.
  differs = unique([fieldnames(plan); fieldnames(checkpoint.plan)]);
  differs = differs(~cellfun(@(name) isfield(checkpoint.plan, name) && isfield(plan, name) && ...
                                     isequal(checkpoint.plan.(name), plan.(name)), differs));
  error('beamstep:march:badResume', ['beamstep_march: the checkpoint %s was written by another march (its %s ' ...
        'differ): resume with the inputs and options it was made with, or delete it to start over'], ...
        file, strjoin(differs.', ', '));
end
from.continuing = true;
from.field = checkpoint.field;
from.join = ~isempty(checkpoint.owed);
from.sigma = checkpoint.sigma;
from.first = checkpoint.step;
from.records = checkpoint.records;
end
