function grid = beamstep_grid(tau, r, period)
%BEAMSTEP_GRID  The grid of a march: uniform times (rows) and radii (columns), and the drive period.
%   grid = BEAMSTEP_GRID(tau, r) describes the field of a march whose rows
%   are the times tau (uniform, increasing) and whose columns are the radii
%   r (uniform, increasing, starting on the axis at r = 0; the last radius
%   is the outer edge, where the diffraction modules hold the field at zero).
%   For a plane wave give r = [0 dr] (two columns); the march then skips
%   diffraction when K = 0.
%
%   grid = BEAMSTEP_GRID(tau, r, period) records another drive period.
%
%   The time convention: tau = omega t', the drive's angular frequency
%   times the retarded time, so one period of the drive is 2*pi (the
%   default period). The grid is the one place that records it: the
%   march's harmonics, BEAMSTEP_BURST and BEAMSTEP_PULSE given the grid,
%   PHYSICAL_COEFFICIENTS given the grid, and BEAMSTEP_MARCH's check of a
%   medium from PHYSICAL_COEFFICIENTS all read grid.period, so a grid and
%   a medium of two conventions cannot be marched together.
%
%   grid has the fields tau (column), r (row), dtau, dr, rows and cols
%   (int32, as the modules take them) and period.
%
%   Example (80 samples a period):
%       grid = beamstep_grid((0:1199)'*(2*pi/80), (0:200)*0.02);
%
%   Errors beamstep:grid:<what>: badTimes, badRadii, badPeriod.
%
%   See also beamstep_march, beamstep_gaussian, beamstep_piston, beamstep_source.
if ~isnumeric(tau) || ~isreal(tau) || ~isvector(tau) || numel(tau) < 3 || any(~isfinite(tau))
  error('beamstep:grid:badTimes', 'tau must be a real, finite vector of at least 3 times');
end
if ~isnumeric(r) || ~isreal(r) || ~isvector(r) || numel(r) < 2 || any(~isfinite(r))
  error('beamstep:grid:badRadii', 'r must be a real, finite vector of at least 2 radii');
end
tau = double(tau(:));
r = double(r(:)).';
dtau = (tau(end) - tau(1)) / (numel(tau) - 1);
dr = (r(end) - r(1)) / (numel(r) - 1);
if ~(dtau > 0) || max(abs(diff(tau) - dtau)) > 1e-9*dtau*numel(tau)
  error('beamstep:grid:badTimes', 'tau must be uniform and increasing');
end
if r(1) ~= 0 || ~(dr > 0) || max(abs(diff(r) - dr)) > 1e-9*dr*numel(r)
  error('beamstep:grid:badRadii', 'r must be uniform and increasing from r = 0');
end
if nargin < 3
  period = 2*pi;
end
if ~(isnumeric(period) && isreal(period) && isscalar(period) && isfinite(period) && period > 0)
  error('beamstep:grid:badPeriod', 'period must be a positive, finite real scalar (the drive period in tau; 2*pi for tau = omega t)');
end
grid = struct('tau', tau, 'r', r, 'dtau', dtau, 'dr', dr, ...
              'rows', int32(numel(tau)), 'cols', int32(numel(r)), 'period', double(period));
end
