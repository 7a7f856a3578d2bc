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
%     'frame'      'fixed' or 'spreading'. In the spreading frame each layer
%                  has a frame of its own: the frame's scale L (physical
%                  radius L x, pressure Q/L) runs on continuously across each
%                  interface with slope K_j/K_1, its centre of spreading
%                  moving as the wave numbers say, and layer j is marched as
%                  the spreading frame in sigma' = L/lambda - 1 with K_j/lambda^2
%                  and N_j/lambda, lambda = K_j/K_1 (docs/physics.md, section
%                  10); every layer needs K > 0 there
%                  (beamstep:layered_march:spreadingFrame)
%     the others (scheme, splitting, harmonics, analysis, progress,
%                  memoryLimit, ...) are passed to each layer's march
%   Layer j is marched by BEAMSTEP_MARCH continuing the march before it
%   (BEAMSTEP_MARCH with the previous result as its source), its field
%   multiplied first by the transmission coefficient 2 Z_j/(Z_{j-1} + Z_j)
%   of the interface; in the fixed frame nothing of the equation depends on
%   sigma, so only the coefficients change there (the spreading frame: above).
%   The records, warnings and maps run on over the layers as in any
%   continued march; their sigmas are the march's own.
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
%     frameScale     the frame's scale L at each record (1 in the fixed
%                    frame; 1 + sigma in the first layer of the spreading
%                    frame): p = Q/L at radius L x, at the retarded time
%                    tau = theta + L x^2/(4 K_1)
%   In the fixed frame a march may go on from the result with the last
%   layer's medium; a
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
spreading = strcmp(own.frame, 'spreading');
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
frame = frame_of(layered, used, starts, spreading);
for k = 1:numel(used)
  j = used(k);
  if k > 1
    begins(k) = result.sigma;
  end
  shift = frame.start(k) - starts(j);   % sigma' - sigma in the layer's own frame (0 in the fixed frame)
  local = {'distance', ends(j) + shift, 'steps', steps(k), 'frame', own.frame, ...
           'waveformsAt', min(own.waveformsAt(waveformLayer == k), ends(j)) + shift, ...
           'fieldsAt', min(own.fieldsAt(fieldLayer == k), ends(j)) + shift};
  if k == 1
    result = beamstep_march(source, frame.media{k}, grid, passed{:}, local{:});
  else
    result.field = layered.transmission(j - 1)*result.field;   % the pressure just past the interface
    if spreading
      result.sigma = begins(k) + shift;   % the layer's frame starts at sigma'
    end
    before = [numel(result.sigmas), numel(result.waveformSigmas), numel(result.fieldSigmas)];
    result = beamstep_march(result, frame.media{k}, grid, passed{:}, local{:});
    if spreading
      result = shifted_back(result, before, shift);
    end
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
result.frameScale = ones(size(result.sigmas));
if spreading
  result.frameScale = frame.scale(position) + frame.slope(position).*(result.sigmas - starts(used(position)));
end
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

function frame = frame_of(layered, used, starts, spreading)
% Each layer's medium and, in the spreading frame, its frame: the scale L = scale + slope (sigma - start)
% continuous at every interface, slope lambda = K_j/K_1, and the layer marched as the spreading frame in
% sigma' = L/lambda - 1 with K/lambda^2 and N/lambda (docs/physics.md, section 10).
n = numel(used);
frame = struct('media', {layered.layers(used)}, 'start', starts(used), 'scale', ones(1, n), 'slope', ones(1, n));
if ~spreading
  return;
end
K = cellfun(@(m) m.K, frame.media);
if any(~(K > 0))
  error('beamstep:layered_march:spreadingFrame', ['the spreading frame of a layered medium needs diffraction ' ...
        '(K > 0) in every layer: its centre of spreading moves by K_j/K_1 at each interface']);
end
for k = 1:n
  lambda = K(k)/K(1);
  if k > 1
    frame.scale(k) = frame.scale(k - 1) + frame.slope(k - 1)*(starts(used(k)) - starts(used(k - 1)));
  end
  frame.slope(k) = lambda;
  frame.start(k) = frame.scale(k)/lambda - 1;
  frame.media{k}.K = K(k)/lambda^2;
  frame.media{k}.N = frame.media{k}.N/lambda;
end
end

function result = shifted_back(result, before, shift)
% The records a layer's march appended, from its sigma' back to sigma.
result.sigma = result.sigma - shift;
result.sigmas(before(1) + 1:end) = result.sigmas(before(1) + 1:end) - shift;
result.waveformSigmas(before(2) + 1:end) = result.waveformSigmas(before(2) + 1:end) - shift;
result.fieldSigmas(before(3) + 1:end) = result.fieldSigmas(before(3) + 1:end) - shift;
if isfield(result, 'maps')
  later = result.maps.steps > result.steps - (numel(result.sigmas) - before(1));
  result.maps.sigmas(later) = result.maps.sigmas(later) - shift;
end
end
