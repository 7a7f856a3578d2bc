function [f, grid] = beamstep_burst(tau, period, cycles, rampCycles, start)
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
%   tau is a real, finite double array (f has its shape); period lies in
%   [1e-100, 1e100], cycles in (0, 1e100], rampCycles in [1e-100,
%   cycles/2] (so omega, the burst's length and its phase stay finite);
%   start is finite. f is zero outside [start, start + cycles*period].
%   Errors beamstep:burst:<what>: missingInput, badTau, badPeriod, badCycles, badRamp,
%   badStart, noGrid (the second output asked without a grid).
%
%   period may be a grid of BEAMSTEP_GRID: the burst then takes the drive
%   period the grid records (2*pi for tau = omega t), and
%   [f, grid] = BEAMSTEP_BURST(tau, grid, ...) returns the grid with the
%   burst's steady part recorded, grid.steady = [start + ramp, start +
%   cycles*period - ramp] (ramp = rampCycles*period): BEAMSTEP_MARCH takes
%   its harmonics over it by default and warns of a window that reaches
%   into the ramps.
%
%   Example (20 cycles of the grid's period 2*pi, 3 to rise, from two periods on):
%       grid = beamstep_grid((0:2399)'*(2*pi/80), [0 1]);
%       [f, grid] = beamstep_burst(grid.tau, grid, 20, 3, 2*2*pi);   % grid.steady = [5 19]*2*pi
%
%   See also beamstep_gaussian, beamstep_piston, beamstep_harmonics.
if nargin < 5
  error('beamstep:burst:missingInput', 'usage: f = beamstep_burst(tau, period, cycles, rampCycles, start); %d of the 5 inputs given', nargin);
end
grid = [];
if isstruct(period) && isscalar(period) && isfield(period, 'period')
  grid = period;
  period = grid.period;   % the drive period the grid records
end
tau = times('beamstep_burst', tau);
period = beamstep_options('beamstep_burst', 'period', period, 'scalar in [1e-100, 1e100]');
cycles = beamstep_options('beamstep_burst', 'cycles', cycles, 'scalar in (0, 1e100]');
if ~(isnumeric(rampCycles) && isscalar(rampCycles) && rampCycles >= 1e-100 && rampCycles <= cycles/2)
  error('beamstep:burst:badRamp', 'beamstep_burst: ''rampCycles'' must lie in [1e-100, cycles/2] = [1e-100, %g], not %s', ...
        cycles/2, mat2str(rampCycles));
end
rampCycles = beamstep_options('beamstep_burst', 'rampCycles', rampCycles, 'scalar', 'badRamp');
start = beamstep_options('beamstep_burst', 'start', start, 'scalar');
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
% Far outside the burst omega*s overflows, and 0*cos(Inf) would be NaN:
% there the envelope and its slope are 0, and any finite phase gives f = 0.
phase = omega*s;
phase(~isfinite(phase)) = 0;
f = envelope.*cos(phase) + slope.*sin(phase)/omega;
if nargout > 1
  if isempty(grid)
    error('beamstep:burst:noGrid', 'the steady part is recorded in a grid: pass the grid in place of the period');
  end
  grid.steady = start + [ramp, len - ramp];
end
end

function tau = times(caller, tau)
% The times: a real, finite double array of any shape.
if ~(isa(tau, 'double') && isreal(tau) && all(isfinite(tau(:))))
  dims = sprintf('%dx', size(tau));
  error(['beamstep:' caller(10:end) ':badTau'], '%s: ''tau'' must be a real, finite double array, not a %s %s', ...
        caller, dims(1:end - 1), class(tau));
end
tau = full(tau);
end
