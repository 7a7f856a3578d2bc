function [result, maps] = march_previous_records(result, from, maps)
%MARCH_PREVIOUS_RECORDS  A continued march's records begin with those of the march it continues.
%   [result, maps] = MARCH_PREVIOUS_RECORDS(result, from, maps) writes the
%   records of from.previous (MARCH_START_STATE) into the first places of the
%   preallocated records of result: steps 0 ... from.first of sigmas,
%   peakPositive, peakNegative and harmonics, the first waveforms and
%   fields; and its warnings, so that each is still raised once. A march
%   resumed from a checkpoint (from.records) takes the checkpoint's records
%   and maps, laid out for the whole march. A fresh march is returned as
%   it is.
%
%   See also beamstep_march, march_start_state, march_record_slots.
if ~isempty(from.records)   % resumed from a checkpoint: the records are laid out for this march already
  names = fieldnames(from.records);
  for k = 1:numel(names)
    if ~strcmp(names{k}, 'maps')
      result.(names{k}) = from.records.(names{k});
    end
  end
  if ~isempty(from.records.maps)
    maps = from.records.maps;
  end
  return;
end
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
