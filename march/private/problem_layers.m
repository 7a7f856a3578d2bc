function layers = problem_layers(medium, frequency, radius)
%PROBLEM_LAYERS  The medium of BEAMSTEP_PROBLEM as a list of layers, checked: one medium, or plane layers in SI units.
%   layers = PROBLEM_LAYERS(medium, frequency, radius) reads the 'medium'
%   of BEAMSTEP_PROBLEM: one medium ('water', a preset or a struct of
%   properties, PROBLEM_MEDIUM) or a list of layers, either a struct array
%   with the fields start (m) and medium (each as one medium is given) or
%   a cell array with one row {start, medium} a layer. It returns
%     count    0 for one medium, else the number of layers
%     starts   1-by-n, where each layer begins, m (0 for one medium)
%     fluids   1-by-n cell, the properties of each (PROBLEM_MEDIUM)
%     name     the problem's mediumName: 'water', a preset's name or
%              'custom'; for layers their names joined by '+'
%   Errors (beamstep:problem:<what>): badLayers (not such a list, or a
%   start that is not a real number), layerStart (the first layer does not
%   start at 0), layerOrder (the starts do not rise), mixedUnits (a layer
%   given in the march's dimensionless coefficients K, delta, N or
%   impedance: the problem takes SI properties), lowKa (ka below 10 in a
%   layer), and PROBLEM_MEDIUM's badMedium and badUnit, naming the layer.
%
%   See also beamstep_problem, problem_medium, problem_layered_medium.
entries = layer_entries(medium);
if isempty(entries)
  layers = struct('count', 0, 'starts', 0, 'fluids', {{problem_medium(medium, frequency)}}, ...
                  'name', name_of(medium));
  return;
end
n = size(entries, 1);
layers = struct('count', n, 'starts', zeros(1, n), 'fluids', {cell(1, n)}, 'name', '');
names = cell(1, n);
for j = 1:n
  layers.starts(j) = beamstep_options('beamstep_problem', sprintf('start of layer %d', j), entries{j, 1}, ...
                                      'scalar', 'badLayers');
  given = entries{j, 2};
  dimensionless = {'K', 'delta', 'N', 'impedance'};
  if isstruct(given) && any(isfield(given, dimensionless))
    error('beamstep:problem:mixedUnits', ['beamstep_problem: layer %d is given in the march''s dimensionless ' ...
          'coefficients (%s): the problem takes each layer''s physical properties in SI units (or a preset); ' ...
          'dimensionless layers are built with beamstep_layers(starts, media)'], j, ...
          strjoin(dimensionless(isfield(given, dimensionless)), ', '));
  end
  try
    layers.fluids{j} = problem_medium(given, frequency);
  catch err
    if isempty(err.identifier)
      rethrow(err);   % error('', ...) would raise nothing
    end
    error(err.identifier, 'beamstep_problem: layer %d: %s', j, regexprep(err.message, '^beamstep_problem: ', ''));
  end
  names{j} = name_of(given);
  ka = 2*pi*frequency/layers.fluids{j}.soundSpeed*radius;
  if ka < 10
    error('beamstep:problem:lowKa', ['beamstep_problem: ka = %.3g in layer %d is below 10: the parabolic ' ...
          'equation the march solves needs a beam many wavelengths wide (ka >> 1)'], ka, j);
  end
end
if layers.starts(1) ~= 0
  error('beamstep:problem:layerStart', ['beamstep_problem: the first layer starts at %g m: it must start at 0, ' ...
        'the transducer''s face'], layers.starts(1));
end
if any(diff(layers.starts) <= 0)
  error('beamstep:problem:layerOrder', ['beamstep_problem: the layers'' starts (%s m) must rise strictly: each ' ...
        'layer begins where the one before it ends'], mat2str(layers.starts));
end
layers.name = strjoin(names, '+');
end

function entries = layer_entries(medium)
% The rows {start, medium} of a list of layers; {} for one medium.
entries = {};
if isstruct(medium) && isfield(medium, 'start') && isfield(medium, 'medium') && ~isempty(medium)
  entries = [{medium(:).start}.', {medium(:).medium}.'];
elseif iscell(medium)
  if ~(ndims(medium) == 2 && size(medium, 2) == 2 && size(medium, 1) >= 1)
    error('beamstep:problem:badLayers', ['beamstep_problem: a list of layers is a struct array with the fields ' ...
          'start (m) and medium, or a cell array with one row {start, medium} a layer, not a %s cell'], ...
          mat2str(size(medium)));
  end
  entries = medium;
elseif isstruct(medium) && (isfield(medium, 'start') || isfield(medium, 'medium'))
  error('beamstep:problem:badLayers', ['beamstep_problem: each layer needs both start (m) and medium ' ...
        '(''water'', a preset or a struct of properties)']);
end
end

function name = name_of(medium)
% 'water', a preset's name, or 'custom'.
name = 'custom';
if ischar(medium)
  name = lower(medium);
elseif isstruct(medium) && isfield(medium, 'name') && ischar(medium.name)
  name = lower(medium.name);   % a preset's: 'water' is derated as water
end
end
