function e = beamstep_exposure(problem, result, varargin)
%BEAMSTEP_EXPOSURE  Focal and exposure figures of a march: focus, focal shift, widths, intensities, MI.
%   e = BEAMSTEP_EXPOSURE(problem, result, name, value, ...) reads the r-z
%   maps of result = beamstep_march(..., 'maps', {...}) of a problem in SI
%   units (BEAMSTEP_PROBLEM, or any struct with medium, the fixed-frame
%   struct of PHYSICAL_COEFFICIENTS, and physical, with density,
%   soundSpeed and frequency) and returns, in mm, MPa, us, W/cm^2 and
%   J/cm^2 (a figure whose map was not recorded is NaN):
%     peakPositive, peakPositiveZ, peakPositiveR   the largest p+ of the
%                  'peakPositive' map and its range z and radius r
%     peakNegative, peakNegativeZ, peakNegativeR   the most negative p-
%     fundamental, fundamentalZ, fundamentalR      the largest first
%                  harmonic (the 'harmonics' map)
%     intensity, intensityZ, intensityR   the spatial peak of the time-
%                  averaged intensity <p^2>/(rho0 c0) over the analysis
%                  window (the 'intensity' map): the focus
%     Along z each maximum is refined by the parabola through its record
%     and the two beside it (at the ends: the record itself).
%     focalShift   intensityZ minus the geometric focus ('geometricFocus',
%                  m; default problem.focalLength): negative before it
%     focalShiftLinear  intensityZ minus that of the linear march given as
%                  'linear' (a result of the same maps without
%                  nonlinearity): the shift that nonlinearity adds
%     axialWidth   the -6 dB length of the focus along the beam: where the
%                  intensity on the focus's radius falls to a quarter of
%                  its peak (half the pressure), linear between records
%     lateralWidth the -6 dB width across the beam at the focus's range
%                  (twice the radius of the quarter-intensity point for a
%                  focus on the axis), linear between radii
%     pulseIntensityIntegral  the largest pulse-intensity integral
%                  PII = int p^2 dt/(rho0 c0) over the window (the
%                  'pulseIntensity' map), J/cm^2, at pulseZ, pulseR
%     pulseDuration  there: 1.25 times the time between the points where
%                  the running integral reaches 10 % and 90 % of PII, us
%     sppa         the spatial-peak pulse-average intensity PII/pulseDuration
%     spta         the spatial-peak temporal-average intensity: PII times
%                  'repetitionFrequency' (Hz); for 'continuous', true, the
%                  time-average itself (intensity); NaN without either
%     mechanicalIndex  the peak rarefactional pressure in MPa (the most
%                  negative p- over the map, in the simulated medium) over
%                  sqrt(centre frequency in MHz), the drive's frequency
%     mechanicalIndexDerated, deratedZ  for a march in water: the largest
%                  over range of the rarefactional pressure at each range
%                  (the most negative p- over radius) times
%                  10^(-0.3 f z/20) (0.3 dB/cm/MHz, f in MHz, z in cm from
%                  the source plane), over sqrt(f); NaN in another medium
%                  unless 'derate', true
%
%   Options: 'repetitionFrequency' ([] or Hz > 0), 'continuous' (false),
%   'geometricFocus' ([]: problem.focalLength, or m), 'linear' ([] or a
%   march result), 'derate' ('auto': when problem.mediumName is 'water';
%   true, false). Errors beamstep:exposure:<what>: missingInput,
%   badProblem, badResult (no maps; a layered problem's result without the
%   layer of each record or the step of each map), badFrame (a
%   spreading-frame medium or result), layeredResult (a march of several
%   layers read with a problem of one medium, its layers built by hand
%   with BEAMSTEP_LAYERS: the problem does not know the later layers'
%   impedances; set them up with BEAMSTEP_PROBLEM), badOption and
%   bad<Option>.
%
%   A problem of layers (BEAMSTEP_PROBLEM with 'medium' a list of layers)
%   is read layer by layer: the 'intensity' and 'pulseIntensity' maps take
%   the impedance rho0 c0 of each record's layer (result.layer; the record
%   at an interface is the incident field, in the layer before it), so the
%   intensities, their peaks and widths are those in SI across the
%   interfaces (1 - R_j of the incident just past interface j). The
%   derating is of a march in water: 'auto' derates when mediumName is
%   'water', which a problem of water then tissue ('water+soft') is not.
%
%   Example (the focused transducer of BEAMSTEP_PROBLEM at 0.5 MPa, its first 6 mm):
%       problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, ...
%                                  'pressure', 0.5e6, 'distance', 0.006);
%       result = beamstep_march(problem.source, problem.medium, problem.grid, problem.options{:}, ...
%                               'maps', {'peakPositive', 'peakNegative', 'intensity', 'pulseIntensity'});
%       e = beamstep_exposure(problem, result, 'repetitionFrequency', 1e3);
%
%   See also beamstep_march, beamstep_map_plan, beamstep_problem, beamstep_si, beamstep_plot.
if nargin < 2
  error('beamstep:exposure:missingInput', 'usage: e = beamstep_exposure(problem, result, ...); %d of the 2 inputs given', nargin);
end
optionTable = {
  'repetitionFrequency', [],     'scalar in (0, Inf) or empty'
  'continuous',          false,  'logical'
  'geometricFocus',      [],     'scalar in (0, Inf] or empty'
  'derate',              'auto', {'auto', true, false}
};
linear = [];
pairs = varargin;
names = pairs(1:2:end);
at = find(cellfun(@(n) ischar(n) && strcmpi(n, 'linear'), names));
if ~isempty(at) && 2*at(end) <= numel(pairs)   % a struct: taken out here, checked below
  linear = pairs{2*at(end)};
  pairs([2*at - 1, 2*at]) = [];
end
options = beamstep_options('beamstep_exposure', optionTable, pairs);
units = units_of(problem);
maps = per_layer(maps_of(result, 'badResult'), problem, result, units);
if isempty(options.geometricFocus) && isfield(problem, 'focalLength')
  options.geometricFocus = problem.focalLength;
end
derate = options.derate;
if ischar(derate)
  derate = isfield(problem, 'mediumName') && strcmpi(problem.mediumName, 'water');
end

z = maps.sigmas*units.mmPerSigma;
r = maps.r*units.mmPerR;
e = struct();
[e.peakPositive, e.peakPositiveZ, e.peakPositiveR] = peak_of(maps, 'peakPositive', 1, z, r, units.MPa);
[e.peakNegative, e.peakNegativeZ, e.peakNegativeR] = peak_of(maps, 'peakNegative', -1, z, r, units.MPa);
e.peakNegative = -e.peakNegative;
fundamental = [];
if isfield(maps, 'harmonics')
  fundamental = abs(maps.harmonics(:, :, 1));
end
[e.fundamental, e.fundamentalZ, e.fundamentalR] = peak_of(struct('fundamental', fundamental), 'fundamental', 1, z, r, units.MPa);
[e.intensity, e.intensityZ, e.intensityR, at] = peak_of(maps, 'intensity', 1, z, r, units.intensity);
e.focalShift = NaN;
if ~isempty(options.geometricFocus)
  e.focalShift = e.intensityZ - 1e3*options.geometricFocus;
end
e.focalShiftLinear = NaN;
if ~isempty(linear)
  linearMaps = per_layer(maps_of(linear, 'badLinear'), problem, linear, units);
  [~, linearZ] = peak_of(linearMaps, 'intensity', 1, linearMaps.sigmas*units.mmPerSigma, r, units.intensity);
  e.focalShiftLinear = e.intensityZ - linearZ;
end
[e.axialWidth, e.lateralWidth] = widths_of(maps, at, z, r);
[e.pulseIntensityIntegral, e.pulseZ, e.pulseR, pulseAt] = peak_of(maps, 'pulseIntensity', 1, z, r, units.pulseIntensity);
e.pulseDuration = NaN;
e.sppa = NaN;
if ~isempty(pulseAt)
  % The record itself (not the parabola's value): the duration is of that point.
  e.pulseIntensityIntegral = maps.pulseIntensity(pulseAt(1), pulseAt(2))*units.pulseIntensity;
  e.pulseDuration = maps.pulseDuration(pulseAt(1), pulseAt(2))*units.us;
  e.sppa = e.pulseIntensityIntegral/(e.pulseDuration*1e-6);
end
e.repetitionFrequency = options.repetitionFrequency;
e.spta = NaN;
if options.continuous
  e.spta = e.intensity;
elseif ~isempty(options.repetitionFrequency)
  e.spta = e.pulseIntensityIntegral*options.repetitionFrequency;
end
fMHz = units.frequency/1e6;
e.mechanicalIndex = -e.peakNegative/sqrt(fMHz);
e.mechanicalIndexDerated = NaN;
e.deratedZ = NaN;
if derate && isfield(maps, 'peakNegative')
  rarefaction = -min(maps.peakNegative, [], 1)*units.MPa;   % at each range, the most negative over radius
  derated = rarefaction .* 10.^(-0.3*fMHz*(z/10)/20);
  [best, k] = max(derated);
  e.mechanicalIndexDerated = best/sqrt(fMHz);
  e.deratedZ = z(k);
end
end

function units = units_of(problem)
% The scales from the march's units to mm, MPa, us and W/cm^2.
c = [];
if isstruct(problem) && isscalar(problem) && isfield(problem, 'medium') && isstruct(problem.medium) && isscalar(problem.medium)
  c = problem.medium;
  if isfield(c, 'layers') && iscell(c.layers) && ~isempty(c.layers)
    c = c.layers{1};   % every layer has the same scales
  end
end
if ~(isstruct(c) && isscalar(c) && isfield(problem, 'physical') && ...
     all(isfield(c, {'pressureScale', 'rangeScale', 'radiusScale', 'timeScale'})) && ...
     all(isfield(problem.physical, {'density', 'soundSpeed', 'frequency'})))
  error('beamstep:exposure:badProblem', ['beamstep_exposure: ''problem'' must come from beamstep_problem (or hold ' ...
        'medium from physical_coefficients and physical with density, soundSpeed and frequency)']);
end
if isfield(c, 'frame') && ~strcmp(c.frame, 'fixed')
  error('beamstep:exposure:badFrame', 'beamstep_exposure: the figures are of a march in the fixed frame, not the %s one', ...
        c.frame);
end
impedance = problem.physical.density*problem.physical.soundSpeed;
units.impedance = impedance;
units.MPa = c.pressureScale/1e6;
units.mmPerSigma = c.rangeScale*1e3;
units.mmPerR = c.radiusScale*1e3;
units.us = c.timeScale*1e6;
units.intensity = c.pressureScale^2/impedance/1e4;                    % W/cm^2 per unit <p^2>
units.pulseIntensity = c.pressureScale^2*c.timeScale/impedance/1e4;   % J/cm^2 per unit sum p^2 dtau
units.frequency = problem.physical.frequency;
end

function maps = per_layer(maps, problem, result, units)
% The intensity maps of a layered march in units of the first layer's
% impedance (units.impedance), so that one scale reads every layer: each
% record's column times Z_1/Z_j of its layer. One medium: as they are.
[~, impedance] = record_impedance(problem, result, 'exposure');
if all(impedance == units.impedance)
  return;
end
factor = units.impedance./map_impedance(maps, impedance, 'exposure');
for name = {'intensity', 'pulseIntensity'}
  if isfield(maps, name{1})
    maps.(name{1}) = bsxfun(@times, maps.(name{1}), factor);
  end
end
end

function maps = maps_of(result, reason)
% The maps of a march result.
if ~(isstruct(result) && isscalar(result) && isfield(result, 'maps') && isstruct(result.maps) && ...
     isscalar(result.maps) && all(isfield(result.maps, {'sigmas', 'r'})))
  error(['beamstep:exposure:' reason], ['beamstep_exposure: the result must hold maps: march with ''maps'', ' ...
        '{''peakPositive'', ''peakNegative'', ''intensity'', ''pulseIntensity'', ''harmonics''}']);
end
maps = result.maps;
end

function [value, z0, r0, at] = peak_of(maps, name, sign, z, r, scale)
% The largest of sign*map over the map, its range refined by a parabola
% through the neighbouring records, and its radius; NaN without the map.
value = NaN;
z0 = NaN;
r0 = NaN;
at = [];
if ~isfield(maps, name) || isempty(maps.(name))
  return;
end
map = sign*maps.(name);
[best, k] = max(map(:));
[i, j] = ind2sub(size(map), k);
at = [i j];
value = best*scale;
z0 = z(j);
r0 = r(i);
if j > 1 && j < numel(z)
  [value, z0] = vertex(z(j - 1:j + 1), map(i, j - 1:j + 1)*scale);
end
end

function [top, where] = vertex(x, y)
% The top of the parabola through three points (the middle one the largest).
x1 = x(1) - x(2);
x3 = x(3) - x(2);
d1 = y(1) - y(2);
d3 = y(3) - y(2);
denominator = x1*x3*(x1 - x3);
a = (x3*d1 - x1*d3)/denominator;
b = (x1^2*d3 - x3^2*d1)/denominator;
top = y(2);
where = x(2);
if a < 0
  shift = -b/(2*a);
  top = y(2) + b*shift + a*shift^2;
  where = x(2) + shift;
end
end

function [axial, lateral] = widths_of(maps, at, z, r)
% The -6 dB (quarter-intensity) length along z and full width across r
% through the intensity's peak record.
axial = NaN;
lateral = NaN;
if isempty(at)
  return;
end
I = maps.intensity;
level = I(at(1), at(2))/4;
along = I(at(1), :);
axial = crossing(z, along, at(2), level, 1) - crossing(z, along, at(2), level, -1);
across = I(:, at(2)).';
outer = crossing(r, across, at(1), level, 1);
if at(1) == 1
  lateral = 2*outer;
else
  lateral = outer - crossing(r, across, at(1), level, -1);
end
end

function x0 = crossing(x, y, from, level, direction)
% Where y first falls to level going from index from in direction, linear
% between samples; NaN if it never does.
x0 = NaN;
k = from;
while k + direction >= 1 && k + direction <= numel(y)
  next = k + direction;
  if y(next) <= level
    x0 = x(k) + (x(next) - x(k))*(y(k) - level)/(y(k) - y(next));
    return;
  end
  k = next;
end
end
