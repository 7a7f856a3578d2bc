function f = beamstep_burst(tau, period, cycles, rampCycles, start)
%BEAMSTEP_BURST  A tone burst with no zero-frequency content.
%   f = BEAMSTEP_BURST(tau, period, cycles, rampCycles, start) samples at
%   the times tau a burst of the given number of cycles of period `period`,
%   starting at tau = start, whose envelope E rises from 0 to 1 over
%   rampCycles cycles (as sin^2), stays at 1 and falls back the same way:
%       f = d/dtau [ E(s) sin(omega s) ] / omega,   s = tau - start,
%   omega = 2*pi/period. So f = cos(omega s) where E = 1 (amplitude 1), and
%   f is the derivative of a pulse that ends: its time integral returns to
%   zero after the burst. A zero-frequency part would be integrated by the
%   diffraction step and leave a tail behind the pulse.
%   rampCycles must lie in (0, cycles/2]; f is zero outside
%   [start, start + cycles*period].
%
%   period may be a grid of BEAMSTEP_GRID: the burst then takes the drive
%   period the grid records (2*pi for tau = omega t).
%
%   Example (20 cycles of the grid's period 2*pi, 3 to rise, from two periods on):
%       grid = beamstep_grid((0:2399)'*(2*pi/80), [0 1]);
%       f = beamstep_burst(grid.tau, grid, 20, 3, 2*2*pi);
%
%   See also beamstep_gaussian, beamstep_piston, beamstep_harmonics.
if isstruct(period) && isscalar(period) && isfield(period, 'period')
  period = period.period;   % the drive period the grid records
end
if ~(isscalar(period) && period > 0 && isfinite(period))
  error('beamstep:burst:badPeriod', 'period must be a positive, finite scalar');
end
if ~(isscalar(cycles) && cycles > 0 && isfinite(cycles))
  error('beamstep:burst:badCycles', 'cycles must be a positive, finite scalar');
end
if ~(isscalar(rampCycles) && rampCycles > 0 && rampCycles <= cycles/2)
  error('beamstep:burst:badRamp', 'rampCycles must lie in (0, cycles/2]');
end
if ~(isscalar(start) && isfinite(start))
  error('beamstep:burst:badStart', 'start must be a finite scalar');
end
omega = 2*pi/period;
len = cycles*period;
ramp = rampCycles*period;
s = tau - start;
envelope = zeros(size(s));
slope = zeros(size(s));
rising = s > 0 & s < ramp;
flat = s >= ramp & s <= len - ramp;
falling = s > len - ramp & s < len;
envelope(rising) = sin(pi*s(rising)/(2*ramp)).^2;
slope(rising) = (pi/(2*ramp)) * sin(pi*s(rising)/ramp);
envelope(flat) = 1;
envelope(falling) = sin(pi*(len - s(falling))/(2*ramp)).^2;
slope(falling) = -(pi/(2*ramp)) * sin(pi*(len - s(falling))/ramp);
f = envelope.*cos(omega*s) + slope.*sin(omega*s)/omega;
end
