function si = beamstep_si(problem, result)
%BEAMSTEP_SI  The records of a march set up by BEAMSTEP_PROBLEM, in mm, MPa, us and W/cm^2.
%   si = BEAMSTEP_SI(problem, result) reads back in SI-derived units the
%   march result = beamstep_march(problem.source, problem.medium,
%   problem.grid, problem.options{:}):
%     z              1-by-(steps+1) range of each record, mm
%     peakPositive, peakNegative   on-axis peak pressures, MPa
%     harmonics      amplitudes of the recorded harmonics on axis, MPa
%     intensity      the fundamental's on-axis intensity |p1|^2/(2 rho0 c0), W/cm^2,
%                    rho0 c0 that of each record's layer
%     tau            the grid's retarded times, us
%     travelTime     1-by-(steps+1), the time from the source to each record's
%                    z, us: z/c0, or through layers the sum of dz/c_j
%                    (result.retardation): a record's retarded time tau is
%                    the time tau + travelTime after the source's
%     layer, impedance   the layer of each record (1 for one medium) and
%                    its rho0 c0, kg/(m^2 s)
%     waveforms, waveformZ         on-axis waveforms (MPa) and their ranges (mm)
%     focus          struct: the on-axis maxima and where they are:
%                    fundamental, fundamentalZ, peakPositive, peakPositiveZ,
%                    peakNegative (the most negative), peakNegativeZ,
%                    intensity (of the fundamental at fundamentalZ)
%     maps           where the march recorded maps ('maps'): z and r (mm)
%                    and each map in SI: peakPositive, peakNegative (MPa),
%                    intensity (<p^2>/(rho0 c0), W/cm^2), pulseIntensity
%                    (J/cm^2), pulseDuration (us), heatingRate (W/cm^3),
%                    harmonics (amplitudes, MPa); [] without maps
%   A problem of layers (BEAMSTEP_PROBLEM with 'medium' a list of layers)
%   is read layer by layer: the intensities of each record (intensity, and
%   the maps' intensity, pulseIntensity and heatingRate) take the
%   impedance rho0 c0 of its own layer (result.layer, maps.steps; the
%   record at an interface is the incident field, in the layer before it),
%   so that across interface j the intensity falls to 1 - R_j of the
%   incident, R_j = ((Z_{j+1} - Z_j)/(Z_{j+1} + Z_j))^2, the part a one-way
%   march drops. Pressures, z and tau need no layer.
%   Refused (beamstep:si:<what>): layeredResult, a march of several
%   layers read with a problem of one medium (layers built by hand with
%   BEAMSTEP_LAYERS: the problem does not know the later layers'
%   impedances; set them up with BEAMSTEP_PROBLEM); badResult, a layered
%   problem's result without the layer of each record (or of its maps);
%   badFrame, a result of the spreading frame (its records are L p at
%   the radius L x, not the pressure).
%
%   Example (a short march of the transducer of BEAMSTEP_PROBLEM's example):
%       problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, ...
%                                  'pressure', 0.5e6, 'distance', 0.006);
%       result = beamstep_march(problem.source, problem.medium, problem.grid, problem.options{:});
%       si = beamstep_si(problem, result);
%       si.focus
%
%   See also beamstep_problem, beamstep_march, beamstep_exposure, beamstep_layers.
if nargin < 2
  error('beamstep:si:missingInput', 'usage: si = beamstep_si(problem, result)');
end
if ~isstruct(problem) || ~all(isfield(problem, {'medium', 'grid', 'physical'}))
  error('beamstep:si:badProblem', 'beamstep_si: ''problem'' must come from beamstep_problem');
end
if ~isstruct(result) || ~all(isfield(result, {'sigmas', 'peakPositive', 'peakNegative', 'harmonics'}))
  error('beamstep:si:badResult', 'beamstep_si: ''result'' must come from beamstep_march');
end
[c, impedance] = record_impedance(problem, result, 'si');   % rho0 c0 of each record's layer
p0 = c.pressureScale/1e6;                  % MPa per unit p
zs = c.rangeScale*1e3;                     % mm per unit sigma
si.z = result.sigmas*zs;
si.peakPositive = result.peakPositive*p0;
si.peakNegative = result.peakNegative*p0;
si.harmonics = abs(result.harmonics)*p0;
si.intensity = [];
if ~isempty(si.harmonics)
  si.intensity = (si.harmonics(1, :)*1e6).^2./(2*impedance)/1e4;
end
si.tau = problem.grid.tau*c.timeScale*1e6;
if isfield(result, 'retardation')
  si.travelTime = result.retardation*c.timeScale*1e6;   % sum of dz/c_j, each layer's sound speed
else
  si.travelTime = si.z*1e-3/problem.physical.soundSpeed*1e6;
end
si.waveforms = result.waveforms*p0;
si.waveformZ = result.waveformSigmas*zs;
si.maps = maps_in_si(result, c, impedance, p0, zs);
si.layer = ones(size(si.z));
if isfield(result, 'layer')
  si.layer = result.layer;
end
si.impedance = impedance;
[positive, at] = max(si.peakPositive);
[negative, atNegative] = min(si.peakNegative);
si.focus = struct('fundamental', NaN, 'fundamentalZ', NaN, 'peakPositive', positive, 'peakPositiveZ', si.z(at), ...
                  'peakNegative', negative, 'peakNegativeZ', si.z(atNegative), 'intensity', NaN);
if ~isempty(si.harmonics)
  [si.focus.fundamental, atFundamental] = max(si.harmonics(1, :));
  si.focus.fundamentalZ = si.z(atFundamental);
  si.focus.intensity = si.intensity(atFundamental);
end
end

function out = maps_in_si(result, c, impedance, p0, zs)
% The r-z maps in MPa, W/cm^2, W/cm^3, J/cm^2 and us; the intensities with
% the impedance of each map's record (its layer).
out = [];
if ~isfield(result, 'maps')
  return;
end
maps = result.maps;
out.z = maps.sigmas*zs;
out.r = maps.r*c.radiusScale*1e3;
impedance = map_impedance(maps, impedance, 'si');
intensity = c.pressureScale^2./impedance;   % W/m^2 per unit <p^2>, one a map record
scales = {'peakPositive', p0; 'peakNegative', p0; 'intensity', intensity/1e4; ...
          'pulseIntensity', intensity*c.timeScale/1e4; 'pulseDuration', c.timeScale*1e6; ...
          'heatingRate', intensity/c.rangeScale/1e6};
for k = 1:size(scales, 1)
  if isfield(maps, scales{k, 1})
    out.(scales{k, 1}) = bsxfun(@times, maps.(scales{k, 1}), scales{k, 2});
  end
end
if isfield(maps, 'harmonics')
  out.harmonics = abs(maps.harmonics)*p0;
end
end
