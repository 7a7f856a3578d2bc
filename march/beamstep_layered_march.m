function result = beamstep_layered_march(source, layered, grid, varargin)
%BEAMSTEP_LAYERED_MARCH  The march through a layered medium: one march a layer, the field times the transmission coefficient between.
%   result = BEAMSTEP_LAYERED_MARCH(source, layered, grid, name, value, ...)
%   is what BEAMSTEP_MARCH(source, layered, grid, ...) runs for a medium of
%   BEAMSTEP_LAYERS: the options are the march's, read as follows.
%     'distance', 'steps'   the march ends at sigma = distance; a step of the
%                  layers is at most distance/steps: layer j, of thickness
%                  d_j up to the end, takes ceil(d_j/(distance/steps)) equal
%                  steps, so no step straddles an interface
%     'waveformsAt', 'fieldsAt'   absolute sigmas; one at an interface is
%                  the incident field (the end of the layer before it)
%     'frame'      'fixed' only: a layered medium in the spreading frame is
%                  refused (beamstep:layered_march:spreadingFrame), since
%                  each layer would need a frame of its own that starts at a
%                  shifted sigma (docs/physics.md, section 10)
%     the others (scheme, splitting, harmonics, analysis, progress,
%                  memoryLimit, ...) are passed to each layer's march
%   Layer j is marched by BEAMSTEP_MARCH from the field the layer before
%   left, times the transmission coefficient 2 Z_j/(Z_{j-1} + Z_j) of the
%   interface; in the fixed frame nothing of the equation depends on sigma,
%   so each layer is a march from sigma = 0 whose sigmas are shifted by the
%   layer's start. Each warning is raised once for the whole march.
%
%   result has the fields of BEAMSTEP_MARCH, concatenated over the layers
%   (sigmas, peakPositive, peakNegative, harmonics: one column a recorded
%   step end, each layer's start included, so every interface's sigma
%   appears twice: the incident field, then the transmitted one; maps
%   appended likewise), with
%     layer          the layer of each of those records
%     interfaces, transmission, reflectedFraction   of the interfaces the
%                    march crossed (BEAMSTEP_LAYERS): the reflected part of
%                    the intensity is dropped, not marched back
%     retardation    omega times the travel time sum(dz/c0) from the source
%                    to each record's sigma, in tau (NaN for dimensionless
%                    layers): the physical time of a record's tau is
%                    (tau + retardation) times the time scale
%     stepSize       1-by-(layers marched), the step in each layer
%     steps          the steps taken in all
%
%   See also BEAMSTEP_LAYERS, BEAMSTEP_MARCH, docs/physics.md.
if nargin < 3
  error('beamstep:layered_march:missingInput', 'usage: result = beamstep_layered_march(source, layered, grid, ...)');
end
if ~(isstruct(layered) && isscalar(layered) && all(isfield(layered, {'layers', 'starts', 'transmission'})))
  error('beamstep:layered_march:badMedium', 'beamstep_layered_march: the medium must come from beamstep_layers');
end
[own, passed] = split_options(varargin);
if ~strcmpi(own.frame, 'fixed')
  error('beamstep:layered_march:spreadingFrame', ['a layered medium is marched in the fixed frame only: in the ' ...
        'spreading frame the frame''s centre of spreading moves at each interface by the ratio of the wave ' ...
        'numbers, and each layer would have to start at a shifted sigma with a K of its own (docs/physics.md, ' ...
        'section 10); drop ''frame'', ''spreading''']);
end
distance = own.distance;
ds = distance/own.steps;
starts = layered.starts;
ends = [starts(2:end), Inf];
used = find(starts < distance);
ends(used(end)) = distance;
thickness = ends(used) - starts(used);
steps = max(1, ceil(thickness/ds*(1 - 1e-12)));
waveformLayer = record_layers(own.waveformsAt, ends(used), distance, 'waveformsAt');
fieldLayer = record_layers(own.fieldsAt, ends(used), distance, 'fieldsAt');

raised = {};
state = warning();
cleanup = onCleanup(@() warning(state));
p = source;
parts = cell(1, numel(used));
for k = 1:numel(used)
  j = used(k);
  if k > 1
    p = layered.transmission(j - 1)*p;
  end
  local = {'distance', thickness(k), 'steps', steps(k), ...
           'waveformsAt', min(max(own.waveformsAt(waveformLayer == k) - starts(j), 0), thickness(k)), ...
           'fieldsAt', min(max(own.fieldsAt(fieldLayer == k) - starts(j), 0), thickness(k))};
  part = beamstep_march(p, layered.layers{j}, grid, passed{:}, local{:});
  for id = part.warnings
    warning('off', id{1});   % once for the whole march
  end
  raised = [raised, part.warnings]; %#ok<AGROW>
  p = part.field;
  part.field = [];
  parts{k} = part;
end
result = joined(parts, starts(used), used, layered, waveformLayer, fieldLayer);
result.warnings = unique(raised, 'stable');
result.field = p;
end

function [own, passed] = split_options(pairs)
% The options this function reads, checked under its identifiers; the rest for each layer's march.
names = {'distance', 'steps', 'frame', 'waveformsAt', 'fieldsAt'};
own = struct('distance', 1, 'steps', 100, 'frame', 'fixed', 'waveformsAt', [], 'fieldsAt', []);
mine = false(size(pairs));
for k = 1:2:numel(pairs) - 1
  if ischar(pairs{k})
    which = find(strcmpi(pairs{k}, names), 1);
    if ~isempty(which)
      own.(names{which}) = pairs{k + 1};
      mine([k, k + 1]) = true;
    end
  end
end
passed = pairs(~mine);
own.distance = beamstep_options(mfilename, 'distance', own.distance, 'scalar in (0, Inf)');
own.steps = beamstep_options(mfilename, 'steps', own.steps, 'whole number in [1, Inf)');
own.frame = beamstep_options(mfilename, 'frame', own.frame, {'fixed', 'spreading'});
own.waveformsAt = reshape(beamstep_options(mfilename, 'waveformsAt', own.waveformsAt, 'vector in [0, Inf)', 'badRecord'), 1, []);
own.fieldsAt = reshape(beamstep_options(mfilename, 'fieldsAt', own.fieldsAt, 'vector in [0, Inf)', 'badRecord'), 1, []);
end

function layer = record_layers(sigmas, ends, distance, name)
% The layer marched (1, 2, ... of those used) in which each record falls; at an interface the earlier one.
if any(sigmas > distance*(1 + 1e-12))
  error('beamstep:layered_march:badRecord', 'beamstep_layered_march: option ''%s'' must hold sigmas in [0, %g]', ...
        name, distance);
end
layer = zeros(size(sigmas));
for k = 1:numel(sigmas)
  layer(k) = find(sigmas(k) <= ends*(1 + 1e-12), 1);
end
end

function result = joined(parts, starts, used, layered, waveformLayer, fieldLayer)
% The layers' records, one after another, their sigmas made absolute.
result = parts{end};
rows = {'sigmas', 'peakPositive', 'peakNegative', 'harmonics'};
for name = rows
  result.(name{1}) = [];
end
result.layer = [];
result.retardation = [];
result.waveforms = [];
result.waveformSigmas = [];
result.fields = [];
result.fieldSigmas = [];
result.stepSize = zeros(1, numel(parts));
result.steps = 0;
seconds = {'total', 'modules', 'nonlinear', 'elsewhere'};
for name = seconds
  result.seconds.(name{1}) = 0;
end
travelled = 0;   % omega sum(dz/c0) up to the layer's start
waveformOrder = [];
fieldOrder = [];
hasMaps = isfield(result, 'maps');
for k = 1:numel(parts)
  part = parts{k};
  j = used(k);
  part.sigmas = part.sigmas + starts(k);
  for name = rows
    result.(name{1}) = [result.(name{1}), part.(name{1})];
  end
  result.layer = [result.layer, j + zeros(size(part.sigmas))];
  result.retardation = [result.retardation, travelled + layered.slowness(j)*(part.sigmas - starts(k))];
  travelled = travelled + layered.slowness(j)*part.sigma;
  result.waveforms = [result.waveforms, part.waveforms];
  result.waveformSigmas = [result.waveformSigmas, part.waveformSigmas + starts(k)];
  result.fields = cat(3, result.fields, part.fields);
  result.fieldSigmas = [result.fieldSigmas, part.fieldSigmas + starts(k)];
  waveformOrder = [waveformOrder, find(waveformLayer == k)]; %#ok<AGROW>
  fieldOrder = [fieldOrder, find(fieldLayer == k)]; %#ok<AGROW>
  if hasMaps
    result.maps = appended_maps(result.maps, part.maps, k, starts(k), result.steps);
  end
  result.stepSize(k) = part.stepSize;
  result.steps = result.steps + part.steps;
  for name = seconds
    result.seconds.(name{1}) = result.seconds.(name{1}) + part.seconds.(name{1});
  end
end
result.sigma = parts{end}.sigma + starts(end);
[~, back] = sort(waveformOrder);
result.waveforms = result.waveforms(:, back);
result.waveformSigmas = result.waveformSigmas(back);
[~, back] = sort(fieldOrder);
result.fields = result.fields(:, :, back);
result.fieldSigmas = result.fieldSigmas(back);
crossed = used(2:end) - 1;
result.interfaces = layered.interfaces(crossed);
result.transmission = layered.transmission(crossed);
result.reflectedFraction = layered.reflectedFraction(crossed);
end

function maps = appended_maps(maps, part, k, start, before)
% The r-z maps of one more layer, after those before (sigmas absolute, steps counted over the march).
if k == 1
  maps = part;
  maps.sigmas = part.sigmas + start;
  return;
end
for name = fieldnames(part).'
  switch name{1}
    case 'sigmas'
      maps.sigmas = [maps.sigmas, part.sigmas + start];
    case 'steps'
      maps.steps = [maps.steps, part.steps + before];
    case {'r', 'window'}
    otherwise
      maps.(name{1}) = cat(2, maps.(name{1}), part.(name{1}));
  end
end
end
