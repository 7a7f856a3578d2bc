function from = march_start_state(source, options, pairs, medium, grid)
%MARCH_START_STATE  Where a march starts: sigma 0 from a source, or where a previous march ended.
%   from = MARCH_START_STATE(source, options, pairs, medium, grid) reads the
%   source of BEAMSTEP_MARCH (a field, or a result of BEAMSTEP_MARCH or a
%   checkpoint's state to continue), its parsed options, the name/value
%   pairs as given (to tell a given 'distance' from its default) and the
%   checked medium and the grid. from has the fields
%     continuing  whether the march continues a previous one
%     field       the field the first step starts from
%     join        the first step runs the part of a step the field still
%                 owes joined with its own first sub-step
%     sigma       where the march starts (the sum of the steps before)
%     first       the steps taken before it (its steps are numbered on)
%     stepSize    the step: the previous one, carried (recomputing it from a
%                 distance and a count may differ in the last bit), or
%                 (distance - sigma)/steps where 'distance' is given
%     distance    where the march aims to end
%     previous    the previous result ([] for a fresh march)
%     records     [] (a march resumed from a checkpoint: its records,
%                 laid out for the whole march; MARCH_RESUME_STATE)
%
%   See also beamstep_march, beamstep_checkpoint.
from = struct('continuing', false, 'field', {source}, 'join', false, 'sigma', 0, 'first', 0, ...
              'stepSize', options.distance/options.steps, 'distance', options.distance, 'previous', [], ...
              'records', []);
if ~isstruct(source)
  return;
end
previous = checked_previous(source);
from.continuing = true;
from.previous = previous;
from.sigma = previous.sigma;
from.first = previous.steps;
if given(pairs, 'distance')
  if ~(options.distance > previous.sigma)
    error('beamstep:march:badDistance', ['beamstep_march: continuing from sigma = %.17g, ''distance'' (where the ' ...
          'march ends) must lie beyond it, not %.17g'], previous.sigma, options.distance);
  end
  from.stepSize = (options.distance - previous.sigma)/options.steps;
  from.distance = options.distance;
else
  from.stepSize = previous.stepSize;
  from.distance = previous.sigma + options.steps*previous.stepSize;
end
harmonics = max([0 options.harmonics]);
if size(previous.harmonics, 1) ~= harmonics
  error('beamstep:march:badContinue', ['beamstep_march: the previous march recorded %d harmonics, this one ' ...
        'would record %d: continue with the same ''harmonics'' (and ''analysis'')'], size(previous.harmonics, 1), harmonics);
end
if isfield(previous, 'maps') && ~same_maps(previous.maps, options)
  error('beamstep:march:badContinue', ['beamstep_march: the previous march recorded the maps %s: continue with ' ...
        'the same ''maps'' and ''mapHarmonics'''], strjoin(map_names(fieldnames(previous.maps)), ', '));
end
% A field that owes part of a step joins it with the first sub-step of the
% next only where that step is the one the previous march would have run.
[field, owed] = deal(previous.field, cell(0, 3));
if isfield(previous, 'pending') && ~isempty(previous.pending)
  [field, owed] = deal(previous.pending.field, previous.pending.owed);
elseif isfield(previous, 'owed')
  owed = previous.owed;
end
from.field = field;
if isempty(owed)
  return;
end
from.join = strcmp(previous.splitting, options.splitting) && strcmp(previous.frame, options.frame) && ...
            isequal(previous.stepSize, from.stepSize) && isequal(previous.N, medium.N) && previous.steps > 0;
if ~from.join
  if isfield(previous, 'pending') && ~isempty(previous.pending)
    from.field = previous.field;   % the same field given its owed part on its own
  else
    from.field = march_finish_owed(field, owed, previous.N, previous.frame, grid.dtau);
  end
end
end

function previous = checked_previous(source)
% A result of beamstep_march (or a checkpoint's state): the fields continuing reads.
needed = {'field', 'sigma', 'steps', 'stepSize', 'sigmas', 'peakPositive', 'peakNegative', 'harmonics', ...
          'waveforms', 'waveformSigmas', 'fields', 'fieldSigmas', 'warnings'};
good = isscalar(source) && all(isfield(source, needed));
if good
  good = isa(source.sigma, 'double') && isscalar(source.sigma) && isfinite(source.sigma) && ...
         isa(source.stepSize, 'double') && isscalar(source.stepSize) && source.stepSize > 0 && ...
         isnumeric(source.steps) && isscalar(source.steps) && source.steps >= 0 && ...
         source.steps == round(source.steps) && numel(source.sigmas) == source.steps + 1 && ...
         numel(source.peakPositive) == source.steps + 1 && iscellstr(source.warnings);
end
owes = good && ((isfield(source, 'pending') && ~isempty(source.pending)) || ...
                (isfield(source, 'owed') && ~isempty(source.owed)));
if owes
  good = all(isfield(source, {'splitting', 'frame', 'N'}));
end
if ~good
  error('beamstep:march:badContinue', ['beamstep_march: a struct source must be a result of beamstep_march ' ...
        '(or a checkpoint''s state) to continue from, with the fields %s'], strjoin(needed, ', '));
end
previous = source;
previous.steps = double(source.steps);
end

function same = same_maps(maps, options)
% The continuation asks the quantities (and harmonics) the previous maps hold.
asked = options.maps;
if ischar(asked)
  asked = {asked};
end
same = iscellstr(asked) && isequal(sort(lower(map_names(fieldnames(maps)))), sort(lower(asked(:).'))) && ...
       (~isfield(maps, 'harmonicsCount') || isequal(maps.harmonicsCount, options.mapHarmonics));
end

function names = map_names(names)
% The quantities among the fields of a march's maps.
names = intersect({'peakPositive', 'peakNegative', 'intensity', 'pulseIntensity', 'heatingRate', 'harmonics'}, ...
                  names(:).');
end

function yes = given(pairs, name)
% Whether the caller gave the option (names in any case).
yes = false;
for k = 1:2:numel(pairs) - 1
  yes = yes || ((ischar(pairs{k}) || isa(pairs{k}, 'string')) && strcmpi(char(pairs{k}), name));
end
end
