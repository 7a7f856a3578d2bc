function slots = march_record_slots(from, taken, steps, name)
%MARCH_RECORD_SLOTS  The step of each record slot of a march, those of the march it continues first.
%   slots = MARCH_RECORD_SLOTS(from, taken, steps, name) returns
%   [NaN ... NaN, steps]: one NaN (never a step) for each record that
%   from.previous already holds in its field taken ('waveformSigmas' or
%   'fieldSigmas'), then the steps (numbered on from the previous march)
%   after which the new records are taken. A continued march takes its
%   records after its start only: the start's are the previous march's
%   (beamstep:march:badRecord for option name otherwise).
%
%   See also beamstep_march, march_start_state, march_previous_records.
if ~from.continuing
  slots = steps;
  return;
end
early = find(steps <= from.first, 1);
if ~isempty(early)
  error('beamstep:march:badRecord', ['beamstep_march: continuing from sigma = %.17g, option ''%s'' must hold ' ...
        'sigmas whose nearest step end lies after it (the records there are the previous march''s)'], ...
        from.sigma, name);
end
slots = [nan(1, numel(from.previous.(taken))), steps];
end
