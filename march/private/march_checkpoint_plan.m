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
% Each absent where it does nothing, so that the checkpoints of marches
% without it still match: the near field's reach, and the damped steps
% (which the implicit scheme has at every step already).
if isfield(options, 'nearField') && options.nearField > 0
  plan.nearField = options.nearField;
end
if isfield(options, 'dampEvery') && options.dampEvery > 0 && ~strcmp(options.scheme, 'implicit')
  plan.dampEvery = options.dampEvery;
end
plan.start = [from.sigma, from.first];
plan.steps = steps;
plan.stepSize = ds;
plan.source = checksum(from.field);
end

function sums = checksum(field)
% Two sums of the field's bits, a block of columns at a time (a whole-field
% copy of its words would take two fields): a different start shows in them.
sums = [0 0];
[rows, cols] = size(field);
block = max(1, floor(2^20/max(rows, 1)));
for first = 1:block:cols
  part = field(:, first:min(cols, first + block - 1));
  words = double(typecast(double(part(:)), 'uint32'));
  sums = sums + [sum(words), sum(words .* mod((1:numel(words)).' + 2*rows*(first - 1), 65521))];
end
end
