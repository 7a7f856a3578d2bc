function march_failed(err, file, completed, sigma, result, slots, maps, plan, options)
%MARCH_FAILED  An error inside a march: its records so far to the checkpoint file, then the error again.
%   MARCH_FAILED(err, file, completed, sigma, result, slots, maps, plan,
%   options) writes to the checkpoint file (where one is asked,
%   file not '') the variable failure: the error's identifier and message,
%   the last completed step and its sigma, and the records of steps
%   0 ... completed (as a result of BEAMSTEP_MARCH: sigmas, peaks,
%   harmonics, waveforms, fields, maps; its field is [], the field of
%   that step is gone). The last checkpoint, where one was written, stays
%   in the file beside it, to resume from. Then err is
%   rethrown with its identifier. A failure to write is reported as a
%   warning: the march's own error is the one raised.
%
%   See also beamstep_march, beamstep_checkpoint, march_write_checkpoint.
if ~isempty(file)
  try
    records = march_checkpoint_state(plan, completed, [], cell(0, 3), sigma, plan.stepSize, result, slots, maps, options);
    failure = struct('identifier', err.identifier, 'message', err.message, 'completed', completed, 'sigma', sigma, ...
                     'records', march_records_until(records, completed));
    march_write_checkpoint(file, [], failure);
  catch written
    warning('beamstep:march:checkpointWrite', 'beamstep_march: the records up to step %d could not be written to %s: %s', ...
            completed, file, written.message);
  end
end
rethrow(err);
end
