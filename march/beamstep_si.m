function si = beamstep_si(problem, result)
%BEAMSTEP_SI  The records of a march set up by BEAMSTEP_PROBLEM, in mm, MPa, us and W/cm^2.
%   si = BEAMSTEP_SI(problem, result) reads back in SI-derived units the
%   march result = beamstep_march(problem.source, problem.medium,
%   problem.grid, problem.options{:}):
%     z              1-by-(steps+1) range of each record, mm
%     peakPositive, peakNegative   on-axis peak pressures, MPa
%     harmonics      amplitudes of the recorded harmonics on axis, MPa
%     intensity      the fundamental's on-axis intensity |p1|^2/(2 rho0 c0), W/cm^2
%     tau            the grid's retarded times, us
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
%   A result of a layered march (BEAMSTEP_LAYERED_MARCH) is refused
%   (beamstep:si:layeredResult): problem holds one medium, and the
%   intensities of the later layers need their own impedances.
%
%   Example (a short march of the transducer of BEAMSTEP_PROBLEM's example):
%       problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, ...
%                                  'pressure', 0.5e6, 'distance', 0.006);
%       result = beamstep_march(problem.source, problem.medium, problem.grid, problem.options{:});
%       si = beamstep_si(problem, result);
%       si.focus
%
%   See also beamstep_problem, beamstep_march.
if nargin < 2
  error('beamstep:si:missingInput', 'usage: si = beamstep_si(problem, result)');
end
if ~isstruct(problem) || ~all(isfield(problem, {'medium', 'grid', 'physical'}))
  error('beamstep:si:badProblem', 'beamstep_si: ''problem'' must come from beamstep_problem');
end
if ~isstruct(result) || ~all(isfield(result, {'sigmas', 'peakPositive', 'peakNegative', 'harmonics'}))
  error('beamstep:si:badResult', 'beamstep_si: ''result'' must come from beamstep_march');
end
if isfield(result, 'layer') && numel(unique(result.layer)) > 1
  error('beamstep:si:layeredResult', ['beamstep_si: the result is of a layered march: its intensities would ' ...
        'need each layer''s impedance, and problem holds one medium; read its pressures per layer instead']);
end
c = problem.medium;
p0 = c.pressureScale/1e6;                  % MPa per unit p
zs = c.rangeScale*1e3;                     % mm per unit sigma
impedance = problem.physical.density*problem.physical.soundSpeed;
si.z = result.sigmas*zs;
si.peakPositive = result.peakPositive*p0;
si.peakNegative = result.peakNegative*p0;
si.harmonics = abs(result.harmonics)*p0;
si.intensity = [];
if ~isempty(si.harmonics)
  si.intensity = (si.harmonics(1, :)*1e6).^2/(2*impedance)/1e4;
end
si.tau = problem.grid.tau*c.timeScale*1e6;
si.waveforms = result.waveforms*p0;
si.waveformZ = result.waveformSigmas*zs;
si.maps = maps_in_si(result, c, impedance, p0, zs);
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
% The r-z maps in MPa, W/cm^2, W/cm^3, J/cm^2 and us.
out = [];
if ~isfield(result, 'maps')
  return;
end
maps = result.maps;
out.z = maps.sigmas*zs;
out.r = maps.r*c.radiusScale*1e3;
intensity = c.pressureScale^2/impedance;   % W/m^2 per unit <p^2>
scales = {'peakPositive', p0; 'peakNegative', p0; 'intensity', intensity/1e4; ...
          'pulseIntensity', intensity*c.timeScale/1e4; 'pulseDuration', c.timeScale*1e6; ...
          'heatingRate', intensity/c.rangeScale/1e6};
for k = 1:size(scales, 1)
  if isfield(maps, scales{k, 1})
    out.(scales{k, 1}) = maps.(scales{k, 1})*scales{k, 2};
  end
end
if isfield(maps, 'harmonics')
  out.harmonics = abs(maps.harmonics)*p0;
end
end
