function layered = beamstep_layers(starts, media, source, grid)
%BEAMSTEP_LAYERS  A medium of plane layers across the axis, for BEAMSTEP_MARCH.
%   layered = BEAMSTEP_LAYERS(starts, media) takes dimensionless layers:
%   starts(j) the sigma where layer j begins (starts(1) = 0, increasing)
%   and media{j} its coefficients as BEAMSTEP_MARCH takes them (K, delta,
%   N and optionally theta and C) with one more field, impedance: rho0 c0
%   of the layer (any unit, the same in all layers), from which the
%   transmission coefficients follow. K_j must follow the layer's sound
%   speed (K is proportional to c0: docs/physics.md, section 10).
%
%   layered = BEAMSTEP_LAYERS(starts, media, source, grid) takes physical
%   layers: starts in metres (starts(1) = 0), media{j} the physical
%   properties of layer j (soundSpeed, density, beta, absorption or
%   diffusivity, relaxation processes; BEAMSTEP_WATER, BEAMSTEP_TISSUE,
%   BEAMSTEP_AIR and BEAMSTEP_SEAWATER give them), and source the fields
%   that all layers share: radius, frequency and pressure (and optionally
%   rangeScale; default the Rayleigh distance omega a^2/(2 c0) in the first
%   layer). Each layer is turned into coefficients by
%   PHYSICAL_COEFFICIENTS(layer, 'fixed', grid) with that one range scale,
%   and the starts into sigma = z/rangeScale. grid may be [] (period 2*pi).
%
%   layered has the fields
%     layers        cell, the coefficients of each layer (as the march takes them)
%     starts        1-by-n, sigma where each layer begins (starts(1) = 0)
%     interfaces    starts(2:end)
%     impedance     1-by-n, rho0 c0 of each layer
%     transmission  1-by-(n-1), 2 Z_{j+1}/(Z_j + Z_{j+1}): the pressure just
%                   past interface j over the pressure just before it
%     reflectedFraction  1-by-(n-1), ((Z_{j+1} - Z_j)/(Z_{j+1} + Z_j))^2: the
%                   part of the incident intensity that goes back, which a
%                   one-way march drops
%     slowness      1-by-n, omega z_s/c0 of each layer: tau of retardation a
%                   unit of sigma (NaN for dimensionless layers)
%     rangeScale    z_s in m (NaN for dimensionless layers)
%   BEAMSTEP_MARCH(source, layered, grid, ...) marches it: see
%   BEAMSTEP_LAYERED_MARCH for the steps, records and limits.
%
%   Errors (beamstep:layers:<what>): tooFewInputs, badStarts (not
%   increasing from 0, or not one a layer), badMedia (not a cell of
%   structs, or a dimensionless layer without impedance), badSource
%   (missing radius, frequency or pressure), mismatch (a layer that sets
%   radius, frequency, pressure or rangeScale of its own).
%
%   Example (40 mm of water, then liver, 1 MHz, 10 mm radius):
%       grid = beamstep_grid((0:599).'*(2*pi/40), (0:150)*0.02);
%       media = {beamstep_water(37), beamstep_tissue('liver', [], 'frequency', 1e6, 'harmonics', 5)};
%       s = struct('radius', 0.01, 'frequency', 1e6, 'pressure', 0.5e6);
%       layered = beamstep_layers([0 0.04], media, s, grid);
%       % layered.transmission = 1.045, layered.reflectedFraction = 2.0e-3
%
%   See also BEAMSTEP_LAYERED_MARCH, BEAMSTEP_MARCH, PHYSICAL_COEFFICIENTS, BEAMSTEP_WATER, BEAMSTEP_TISSUE.
if nargin < 2
  error('beamstep:layers:tooFewInputs', 'usage: layered = beamstep_layers(starts, media[, source, grid])');
end
if ~(iscell(media) && ~isempty(media) && all(cellfun(@(m) isstruct(m) && isscalar(m), media(:))))
  error('beamstep:layers:badMedia', 'beamstep_layers: media must be a cell array of scalar structs, one a layer');
end
media = reshape(media, 1, []);
starts = beamstep_options(mfilename, 'starts', starts, 'vector in [0, Inf)', 'badStarts');
starts = reshape(starts, 1, []);
if numel(starts) ~= numel(media) || starts(1) ~= 0 || any(diff(starts) <= 0)
  error('beamstep:layers:badStarts', ['beamstep_layers: starts must rise strictly from 0, one a layer ' ...
        '(%d starts for %d layers)'], numel(starts), numel(media));
end
n = numel(media);
layered.layers = cell(1, n);
layered.impedance = zeros(1, n);
layered.slowness = NaN(1, n);
layered.rangeScale = NaN;
if nargin < 3
  for j = 1:n
    if ~(isfield(media{j}, 'impedance') && isnumeric(media{j}.impedance) && isreal(media{j}.impedance) && ...
         isscalar(media{j}.impedance) && isfinite(media{j}.impedance) && media{j}.impedance > 0)
      error('beamstep:layers:badMedia', ['beamstep_layers: dimensionless layer %d needs the field impedance ' ...
            '(rho0 c0, > 0, one unit for all layers), for the transmission coefficients'], j);
    end
    layered.layers{j} = media{j};
    layered.impedance(j) = double(media{j}.impedance);
  end
  layered.starts = starts;
else
  if nargin < 4
    grid = [];
  end
  shared = {'radius', 'frequency', 'pressure'};
  if ~(isstruct(source) && isscalar(source) && all(isfield(source, shared)))
    error('beamstep:layers:badSource', 'beamstep_layers: source must be a struct with radius (m), frequency (Hz) and pressure (Pa)');
  end
  for j = 1:n
    own = intersect(fieldnames(media{j}), [shared, {'rangeScale'}]);
    if ~isempty(own)
      error('beamstep:layers:mismatch', ['beamstep_layers: layer %d sets %s of its own: the source''s radius, ' ...
            'frequency, pressure and range scale are one for the whole march'], j, strjoin(reshape(own, 1, []), ', '));
    end
  end
  layer = merged(media{1}, source);
  if ~isfield(source, 'rangeScale')
    first = physical(layer, grid);
    source.rangeScale = first.rayleighDistance;
  end
  for j = 1:n
    c = physical(merged(media{j}, source), grid);
    layered.layers{j} = c;
    layered.impedance(j) = media{j}.density*media{j}.soundSpeed;
    layered.slowness(j) = c.rangeScale/(media{j}.soundSpeed*c.timeScale);   % omega z_s/c0, in tau a unit of sigma
  end
  layered.rangeScale = source.rangeScale;
  layered.starts = starts/source.rangeScale;
end
layered.interfaces = layered.starts(2:end);
Z = layered.impedance;
layered.transmission = 2*Z(2:end)./(Z(1:end - 1) + Z(2:end));
layered.reflectedFraction = ((Z(2:end) - Z(1:end - 1))./(Z(2:end) + Z(1:end - 1))).^2;
end

function s = merged(layer, source)
% The layer's properties with the source's shared fields.
s = layer;
for name = fieldnames(source).'
  s.(name{1}) = source.(name{1});
end
end

function c = physical(s, grid)
% PHYSICAL_COEFFICIENTS in the fixed frame, on the grid's period where given.
if isempty(grid)
  c = physical_coefficients(s, 'fixed');
else
  c = physical_coefficients(s, 'fixed', grid);
end
end
