function checkpoint = march_checkpoint_state(plan, n, p, owed, sigma, ds, result, slots, maps, options)
%MARCH_CHECKPOINT_STATE  The state of a march between steps, as a checkpoint holds it.
%   checkpoint = MARCH_CHECKPOINT_STATE(plan, n, p, owed, sigma, ds,
%   result, slots, maps, options) after step n: the plan of the march
%   (MARCH_CHECKPOINT_PLAN), the step n, the field p as it is and owed,
%   the rows {term, from, length} of the part of a step it still owes (a
%   splitting that joins across steps), sigma, the step ds, the records as
%   the march holds them (preallocated for the whole march, those after
%   step n still zero), slots {waveformSteps, fieldSteps} (the step of each
%   record slot), the maps ([] without) and what a continuation reads
%   (splitting, frame, N).
%
%   See also beamstep_checkpoint, march_write_checkpoint, beamstep_march.
checkpoint.format = 'beamstep march checkpoint 1';
checkpoint.plan = plan;
checkpoint.step = n;
checkpoint.field = p;
checkpoint.owed = owed;
checkpoint.sigma = sigma;
checkpoint.stepSize = ds;
names = {'sigmas', 'peakPositive', 'peakNegative', 'harmonics', 'waveforms', 'waveformSigmas', 'fields', ...
         'fieldSigmas', 'warnings'};
for k = 1:numel(names)
  checkpoint.records.(names{k}) = result.(names{k});
end
checkpoint.records.maps = [];
if options.mapPlan.on
  checkpoint.records.maps = maps;
end
checkpoint.slots = slots;
checkpoint.splitting = options.splitting;
checkpoint.frame = options.frame;
checkpoint.N = plan.medium{3};
end
