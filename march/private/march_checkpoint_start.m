function [from, options] = march_checkpoint_start(from, options, grid, medium, steps, ds)
%MARCH_CHECKPOINT_START  A march's checkpoints: how often, what they must match, and a resume from one.
%   [from, options] = MARCH_CHECKPOINT_START(from, options, grid, medium,
%   steps, ds) reads the options 'checkpoint', 'checkpointEvery' and
%   'resume' of BEAMSTEP_MARCH. With a checkpoint file it sets
%   options.checkpointEvery (default: a tenth of the steps this call takes,
%   at least 1) and options.checkpointPlan (MARCH_CHECKPOINT_PLAN); with
%   'resume' and an existing file, from moves to the state the file holds
%   (MARCH_RESUME_STATE). Errors beamstep:march:<what>: badResume ('resume'
%   without a file), badCheckpoint (its folder does not exist),
%   checkpointExists (the file is there and 'resume' is not asked: it may
%   hold a march worth resuming, so it is never overwritten unasked).
%
%   See also beamstep_march, march_checkpoint_plan, march_resume_state.
options.checkpointPlan = [];
file = options.checkpoint;
if isempty(file)
  if options.resume
    error('beamstep:march:badResume', 'beamstep_march: ''resume'' needs the checkpoint file to resume from (''checkpoint'')');
  end
  return;
end
if isempty(options.checkpointEvery)
  options.checkpointEvery = max(1, round(options.steps/10));
end
folder = fileparts(file);
if ~isempty(folder) && ~exist(folder, 'dir')
  error('beamstep:march:badCheckpoint', 'beamstep_march: the folder %s of the checkpoint file does not exist', folder);
end
options.checkpointPlan = march_checkpoint_plan(options, grid, medium, from, steps, ds);
if exist(file, 'file')
  if ~options.resume
    error('beamstep:march:checkpointExists', ['beamstep_march: the checkpoint file %s exists: give ''resume'', true to ' ...
          'continue the march it holds, or delete it (or name another file) to start over'], file);
  end
  from = march_resume_state(from, file, options.checkpointPlan);
end
end
