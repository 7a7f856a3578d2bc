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
%   tau is a real, finite double array (f has its shape); period and width
%   lie in [1e-100, 1e100], centre is finite, and the phase must stay
%   finite. Errors beamstep:pulse:<what>: missingInput, badTau, badPeriod,
%   badCentre, badWidth.
%
%   Example (the grid's period 2*pi, centred five periods in, envelope width one period):
%       grid = beamstep_grid((0:960)'*(2*pi/80), (0:200)*0.05);
%       p = beamstep_gaussian(grid, @(tau) beamstep_pulse(tau, grid, 5*2*pi, 2*pi), 1);
%
%   See also beamstep_burst, beamstep_gaussian, gaussian_beam_solution.
if nargin < 4
  error('beamstep:pulse:missingInput', 'usage: f = beamstep_pulse(tau, period, centre, width); %d of the 4 inputs given', nargin);
end
if isstruct(period) && isscalar(period) && isfield(period, 'period')
  period = period.period;   % the drive period the grid records
end
if ~(isa(tau, 'double') && isreal(tau) && all(isfinite(tau(:))))
  dims = sprintf('%dx', size(tau));
  error('beamstep:pulse:badTau', 'beamstep_pulse: ''tau'' must be a real, finite double array, not a %s %s', ...
        dims(1:end - 1), class(tau));
end
period = beamstep_options('beamstep_pulse', 'period', period, 'scalar in [1e-100, 1e100]');
centre = beamstep_options('beamstep_pulse', 'centre', centre, 'scalar');
width = beamstep_options('beamstep_pulse', 'width', width, 'scalar in [1e-100, 1e100]');
s = full(tau) - centre;
phase = 2*pi*s/period;
if ~all(isfinite(phase(:)))
  error('beamstep:pulse:badTau', ['beamstep_pulse: the phase 2 pi (tau - centre)/period overflows: ' ...
        '|tau - centre| must stay below %g for period %g'], realmax/(2*pi)*min(period, 1), period);
end
f = sin(phase) .* exp(-(s/width).^2);
end
