function result = march_previous_records(result, from)
%MARCH_PREVIOUS_RECORDS  A continued march's records begin with those of the march it continues.
%   result = MARCH_PREVIOUS_RECORDS(result, from) writes the records of
%   from.previous (MARCH_START_STATE) into the first places of the
%   preallocated records of result: steps 0 ... from.first of sigmas,
%   peakPositive, peakNegative and harmonics, the first waveforms and
%   fields; and its warnings, so that each is still raised once. A fresh
%   march (from.previous empty) is returned as it is.
%
%   See also beamstep_march, march_start_state, march_record_slots.
previous = from.previous;
if isempty(previous)
  return;
end
done = 1:from.first + 1;
result.sigmas(done) = previous.sigmas;
result.peakPositive(done) = previous.peakPositive;
result.peakNegative(done) = previous.peakNegative;
if ~isempty(previous.harmonics)
  result.harmonics(:, done) = previous.harmonics;
end
kept = 1:numel(previous.waveformSigmas);
result.waveforms(:, kept) = previous.waveforms;
result.waveformSigmas(kept) = previous.waveformSigmas;
kept = 1:numel(previous.fieldSigmas);
result.fields(:, :, kept) = previous.fields;
result.fieldSigmas(kept) = previous.fieldSigmas;
result.warnings = previous.warnings;
end
