function plan = march_checkpoint_plan(options, grid, medium, from, steps, ds)
%MARCH_CHECKPOINT_PLAN  What a checkpoint must match to be resumed: the march it was written by.
%   plan = MARCH_CHECKPOINT_PLAN(options, grid, medium, from, steps, ds)
%   gathers everything that decides the bits of a march (the grid, the
%   medium, the options that shape its steps and records, where it starts,
%   the steps and their size) and a checksum of the field it starts from.
%   A checkpoint holds the plan of its march; 'resume' continues from it
%   only where the plan of the march asked is the same (isequal).
%
%   See also beamstep_march, beamstep_checkpoint, march_resume_state.
plan.grid = [double(grid.rows), double(grid.cols), grid.dtau, grid.dr, grid.period];
plan.medium = {medium.K, medium.delta, medium.N, medium.theta, medium.C};
names = {'frame', 'scheme', 'splitting', 'waveformsAt', 'fieldsAt', 'harmonics', 'analysis', 'maps', ...
         'mapEvery', 'mapHarmonics', 'continuable', 'checkpointEvery'};
for k = 1:numel(names)
  if isfield(options, names{k})
    plan.(names{k}) = options.(names{k});
  end
end
plan.start = [from.sigma, from.first];
plan.steps = steps;
plan.stepSize = ds;
plan.source = checksum(from.field);
end

function sums = checksum(field)
% Two sums of the field's bits: a different start shows in them.
words = double(typecast(double(field(:)), 'uint32'));
sums = [sum(words), sum(words .* mod(1:numel(words), 65521).')];
end
