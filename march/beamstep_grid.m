function grid = beamstep_grid(tau, r)
%BEAMSTEP_GRID  The grid of a march: uniform times (rows) and radii (columns).
%   grid = BEAMSTEP_GRID(tau, r) describes the field of a march whose rows
%   are the times tau (uniform, increasing) and whose columns are the radii
%   r (uniform, increasing, starting on the axis at r = 0; the last radius
%   is the outer edge, where the diffraction modules hold the field at zero).
%   For a plane wave give r = [0 dr] (two columns); the march then skips
%   diffraction when K = 0.
%
%   grid has the fields tau (column), r (row), dtau, dr, rows and cols
%   (int32, as the modules take them).
%
%   Example:
%       grid = beamstep_grid((0:1199)'/80, (0:200)*0.02);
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
grid = struct('tau', tau, 'r', r, 'dtau', dtau, 'dr', dr, ...
              'rows', int32(numel(tau)), 'cols', int32(numel(r)));
end
