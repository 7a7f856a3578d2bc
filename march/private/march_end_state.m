function result = march_end_state(result, options, medium, from)
%MARCH_END_STATE  What a march's result carries for a march that continues it.
%   result = MARCH_END_STATE(result, options, medium, from) adds the
%   splitting, the frame and the nonlinear coefficient N the march ran with
%   (a part of a step that the field still owes needs them), owed (the
%   sub-steps result.field still owes: none, the field at the end is
%   finished) and pending ([]: no unfinished field is kept). A continued
%   march's maps follow those of the march it continued (MARCH_START_STATE
%   gives from): the records after its start are appended to them.
%
%   See also beamstep_march, march_start_state.
result.splitting = options.splitting;
result.frame = options.frame;
result.N = medium.N;
result.owed = cell(0, 3);
result.pending = [];
if from.continuing && isfield(result, 'maps') && isfield(from.previous, 'maps')
  result.maps = appended_maps(from.previous.maps, result.maps, from.previous.steps);
end
end

function maps = appended_maps(before, maps, first)
% The previous march's map records, then this march's after step first.
new = maps.steps > first;
maps.sigmas = [before.sigmas, maps.sigmas(new)];
maps.steps = [before.steps, maps.steps(new)];
for name = {'peakPositive', 'peakNegative', 'intensity', 'pulseIntensity', 'pulseDuration', 'heatingRate', 'harmonics'}
  if isfield(maps, name{1})
    maps.(name{1}) = cat(2, before.(name{1}), maps.(name{1})(:, new, :));
  end
end
end
