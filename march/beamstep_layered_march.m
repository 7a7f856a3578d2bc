function result = beamstep_layered_march(source, layered, grid, varargin)
%BEAMSTEP_LAYERED_MARCH  The march through a layered medium: one march a layer, the field times the transmission coefficient between.
%   result = BEAMSTEP_LAYERED_MARCH(source, layered, grid, name, value, ...)
%   is what BEAMSTEP_MARCH(source, layered, grid, ...) runs for a medium of
%   BEAMSTEP_LAYERS: the options are the march's, read as follows.
%     'distance', 'steps'   the march ends at sigma = distance; a step of the
%                  layers is at most distance/steps: layer j, of thickness
%                  d_j up to the end, takes ceil(d_j/(distance/steps)) equal
%                  steps, so no step straddles an interface
%     'waveformsAt', 'fieldsAt'   absolute sigmas, each taken at the step end
%                  nearest to it; one at an interface (or within half a step
%                  after it) is the incident field, the end of the layer before
%     'frame'      'fixed' only: a layered medium in the spreading frame is
%                  refused (beamstep:layered_march:spreadingFrame), since
%                  each layer would need a frame of its own that starts at a
%                  shifted sigma (docs/physics.md, section 10)
%     the others (scheme, splitting, harmonics, analysis, progress,
%                  memoryLimit, ...) are passed to each layer's march
%   Layer j is marched by BEAMSTEP_MARCH continuing the march before it
%   (BEAMSTEP_MARCH with the previous result as its source), its field
%   multiplied first by the transmission coefficient 2 Z_j/(Z_{j-1} + Z_j)
%   of the interface; in the fixed frame nothing of the equation depends on
%   sigma, so only the coefficients change there. The records, warnings and
%   maps run on over the layers as in any continued march.
%
%   result has the fields of BEAMSTEP_MARCH (sigmas, peakPositive,
%   peakNegative, harmonics: the source and every step end; an interface's
%   record is the incident field, the end of the layer before it), with
%     layer          the layer of each of those records
%     interfaces, transmission, reflectedFraction   of the interfaces the
%                    march crossed (BEAMSTEP_LAYERS): the reflected part of
%                    the intensity is dropped, not marched back
%     retardation    omega times the travel time sum(dz/c0) from the source
%                    to each record's sigma, in tau (NaN for dimensionless
%                    layers): the physical time of a record's tau is
%                    (tau + retardation) times the time scale
%     layerStepSizes 1-by-(layers marched), the step in each layer
%                    (stepSize is the last layer's, as a continuation needs)
%   A march may go on from the result with the last layer's medium; a
%   layered march itself starts from a field (beamstep:layered_march:badSource).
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
waveformLayer = record_layers(own.waveformsAt, starts(used), ends(used), steps, distance, 'waveformsAt');
fieldLayer = record_layers(own.fieldsAt, starts(used), ends(used), steps, distance, 'fieldsAt');

if isstruct(source)
  error('beamstep:layered_march:badSource', ['beamstep_layered_march: a layered march starts from a source field; ' ...
        'to go on after one, continue its result with the medium of its last layer']);
end
result = [];
seconds = struct('total', 0, 'modules', 0, 'nonlinear', 0, 'elsewhere', 0);
layerSteps = zeros(1, numel(used));
stepSizes = zeros(1, numel(used));
begins = zeros(1, numel(used));
for k = 1:numel(used)
  j = used(k);
  if k > 1
    begins(k) = result.sigma;
  end
  local = {'distance', ends(j), 'steps', steps(k), 'waveformsAt', min(own.waveformsAt(waveformLayer == k), ends(j)), ...
           'fieldsAt', min(own.fieldsAt(fieldLayer == k), ends(j))};
  if k == 1
    result = beamstep_march(source, layered.layers{j}, grid, passed{:}, local{:});
  else
    result.field = layered.transmission(j - 1)*result.field;   % the pressure just past the interface
    result = beamstep_march(result, layered.layers{j}, grid, passed{:}, local{:});
  end
  layerSteps(k) = result.steps - sum(layerSteps);
  stepSizes(k) = result.stepSize;
  for name = fieldnames(seconds).'
    seconds.(name{1}) = seconds.(name{1}) + result.seconds.(name{1});
  end
end
result.seconds = seconds;
result.layerStepSizes = stepSizes;
% The layer of each record (the source's and each step end's) and the retardation there.
result.layer = used(1)*ones(1, layerSteps(1) + 1);
for k = 2:numel(used)
  result.layer = [result.layer, used(k)*ones(1, layerSteps(k))];
end
travelled = [0, cumsum(layered.slowness(used(1:end - 1)).*diff(begins))];
position = zeros(size(result.layer));
for k = 1:numel(used)
  position(result.layer == used(k)) = k;
end
result.retardation = travelled(position) + layered.slowness(result.layer).*(result.sigmas - begins(position));
% The records asked, in the order asked (the marches append them layer by layer).
[~, back] = sort(appended_order(waveformLayer, numel(used)));
result.waveforms = result.waveforms(:, back);
result.waveformSigmas = result.waveformSigmas(back);
[~, back] = sort(appended_order(fieldLayer, numel(used)));
result.fields = result.fields(:, :, back);
result.fieldSigmas = result.fieldSigmas(back);
crossed = used(2:end) - 1;
result.interfaces = layered.interfaces(crossed);
result.transmission = layered.transmission(crossed);
result.reflectedFraction = layered.reflectedFraction(crossed);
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

function layer = record_layers(sigmas, starts, ends, steps, distance, name)
% The layer marched (1, 2, ... of those used) whose step end is nearest to each record; at an interface
% (and within half a step after it) the earlier one, whose last step ends there.
if any(sigmas > distance*(1 + 1e-12))
  error('beamstep:layered_march:badRecord', 'beamstep_layered_march: option ''%s'' must hold sigmas in [0, %g]', ...
        name, distance);
end
layer = zeros(size(sigmas));
for k = 1:numel(sigmas)
  layer(k) = find(sigmas(k) <= ends*(1 + 1e-12), 1);
  j = layer(k);
  if j > 1 && round((sigmas(k) - starts(j))/((ends(j) - starts(j))/steps(j))) == 0
    layer(k) = j - 1;
  end
end
end

function order = appended_order(layerOf, layers)
% The requests in the order the marches record them: layer by layer, each layer's in the order asked.
order = zeros(1, 0);
for k = 1:layers
  order = [order, find(layerOf == k)]; %#ok<AGROW>
end
end
