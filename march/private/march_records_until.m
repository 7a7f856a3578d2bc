function state = march_records_until(checkpoint, n)
%MARCH_RECORDS_UNTIL  A checkpoint as a result of the march up to step n, to read or to continue.
%   state = MARCH_RECORDS_UNTIL(checkpoint, n) returns the fields of a
%   BEAMSTEP_MARCH result from a checkpoint (MARCH_CHECKPOINT_STATE): the
%   records of steps 0 ... n only (sigmas, peaks and harmonics 1-by-(n+1),
%   the waveforms, fields and map records taken by then), the field and
%   what it owes, sigma, steps (n), stepSize, splitting, frame, N,
%   warnings, and pending = []. Passed to BEAMSTEP_MARCH as the source it
%   continues the march.
%
%   See also beamstep_checkpoint, beamstep_march.
records = checkpoint.records;
done = 1:n + 1;
state.sigma = checkpoint.sigma;
state.steps = n;
state.stepSize = checkpoint.stepSize;
state.field = checkpoint.field;
state.splitting = checkpoint.splitting;
state.frame = checkpoint.frame;
state.N = checkpoint.N;
state.owed = checkpoint.owed;
state.pending = [];
state.sigmas = records.sigmas(done);
state.peakPositive = records.peakPositive(done);
state.peakNegative = records.peakNegative(done);
state.harmonics = [];
if ~isempty(records.harmonics)
  state.harmonics = records.harmonics(:, done);
end
taken = taken_by(checkpoint.slots{1}, n);
state.waveforms = records.waveforms(:, taken);
state.waveformSigmas = records.waveformSigmas(taken);
taken = taken_by(checkpoint.slots{2}, n);
state.fields = records.fields(:, :, taken);
state.fieldSigmas = records.fieldSigmas(taken);
state.warnings = records.warnings;
if ~isempty(records.maps)
  maps = records.maps;
  first = checkpoint.plan.start(2);   % a continued march's maps hold its own steps: the earlier are appended at its end
  kept = maps.steps <= n & (maps.steps > first | first == 0);
  maps.steps = maps.steps(kept);
  maps.sigmas = maps.sigmas(kept);
  for name = {'peakPositive', 'peakNegative', 'intensity', 'pulseIntensity', 'pulseDuration', 'heatingRate', 'harmonics'}
    if isfield(maps, name{1})
      maps.(name{1}) = maps.(name{1})(:, kept, :);
    end
  end
  state.maps = maps;
end
end

function taken = taken_by(slots, n)
% The record slots filled by step n: the previous march's (NaN) and those of steps up to n.
taken = isnan(slots) | slots <= n;
end
