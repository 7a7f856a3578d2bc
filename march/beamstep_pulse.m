function f = beamstep_pulse(tau, period, centre, width)
%BEAMSTEP_PULSE  A Gaussian-modulated tone burst in sine phase.
%   f = BEAMSTEP_PULSE(tau, period, centre, width) samples at the times tau
%       f = sin(2 pi (tau - centre)/period) exp(-((tau - centre)/width)^2).
%   Odd about its centre, the pulse carries no zero-frequency content: a
%   diffraction step integrates the waveform over time, and a zero-frequency
%   part would leave a step behind the pulse. Its spectrum is Gaussian, so
%   GAUSSIAN_BEAM_SOLUTION gives the beam it drives to full accuracy.
%
%   period may be a grid of BEAMSTEP_GRID: the pulse then takes the drive
%   period the grid records (2*pi for tau = omega t).
%
%   Example (the grid's period 2*pi, centred five periods in, envelope width one period):
%       grid = beamstep_grid((0:960)'*(2*pi/80), (0:200)*0.05);
%       p = beamstep_gaussian(grid, @(tau) beamstep_pulse(tau, grid, 5*2*pi, 2*pi), 1);
%
%   See also beamstep_burst, beamstep_gaussian, gaussian_beam_solution.
if isstruct(period) && isscalar(period) && isfield(period, 'period')
  period = period.period;   % the drive period the grid records
end
if ~(isscalar(period) && period > 0 && isfinite(period))
  error('beamstep:pulse:badPeriod', 'period must be a positive, finite scalar');
end
if ~(isscalar(width) && width > 0 && isfinite(width))
  error('beamstep:pulse:badWidth', 'width must be a positive, finite scalar');
end
if ~(isscalar(centre) && isfinite(centre))
  error('beamstep:pulse:badCentre', 'centre must be a finite scalar');
end
s = tau - centre;
f = sin(2*pi*s/period) .* exp(-(s/width).^2);
end
