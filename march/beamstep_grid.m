function grid = beamstep_grid(tau, r, varargin)
%BEAMSTEP_GRID  The grid of a march: uniform times (rows) and radii (columns), and the drive period.
%   grid = BEAMSTEP_GRID(tau, r) describes the field of a march whose rows
%   are the times tau (uniform, increasing) and whose columns are the radii
%   r (uniform, increasing, starting on the axis at r = 0; the last radius
%   is the outer edge, where the diffraction modules hold the field at zero).
%   For a plane wave give r = [0 dr] (two columns); the march then skips
%   diffraction when K = 0. tau and r are real vectors of any numeric
%   class, at least 3 times and 2 radii, every value within +-1e150 and
%   the steps dtau and dr at least 1e-150 (so that squares and ratios of
%   them stay finite doubles), at most 2^31-1 of each.
%
%   grid = BEAMSTEP_GRID(tau, r, period) records another drive period
%   (a real scalar in [1e-100, 1e100]).
%   grid = BEAMSTEP_GRID(..., 'memoryLimit', bytes) bounds the bytes of
%   one field on the grid, 8*rows*cols (default 2^33, 8 GiB; Inf: no bound).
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
%   Errors beamstep:grid:<what>: badTimes, badRadii (not uniform and
%   increasing, r not from 0, out of the bounds above), badPeriod (not in
%   [1e-100, 1e100]), badOption, badMemoryLimit, tooLarge (one field would
%   exceed memoryLimit: the message gives its bytes).
%
%   See also beamstep_march, beamstep_gaussian, beamstep_piston, beamstep_source.
if nargin < 2
  error('beamstep:grid:missingInput', 'usage: grid = beamstep_grid(tau, r[, period]); %d of the 2 inputs given', nargin);
end
period = 2*pi;
if ~isempty(varargin) && ~(ischar(varargin{1}) || isa(varargin{1}, 'string'))
  period = varargin{1};
  varargin(1) = [];
end
if isnumeric(period) && isreal(period) && ~isa(period, 'double')
  period = double(period);
end
period = beamstep_options('beamstep_grid', 'period', period, 'scalar in [1e-100, 1e100]');
options = beamstep_options('beamstep_grid', {'memoryLimit', 2^33, 'scalar in (0, Inf]'}, varargin);
tau = axis_values('tau', tau, 3, 'badTimes');
r = axis_values('r', r, 2, 'badRadii').';
dtau = (tau(end) - tau(1)) / (numel(tau) - 1);
dr = (r(end) - r(1)) / (numel(r) - 1);
if ~(dtau >= 1e-150) || max(abs(diff(tau) - dtau)) > 1e-9*dtau*numel(tau)
  error('beamstep:grid:badTimes', 'beamstep_grid: ''tau'' must be uniform and increasing with dtau >= 1e-150, not %s', ...
        shown_axis(tau));
end
if r(1) ~= 0 || ~(dr >= 1e-150) || max(abs(diff(r) - dr)) > 1e-9*dr*numel(r)
  error('beamstep:grid:badRadii', 'beamstep_grid: ''r'' must be uniform and increasing from r = 0 with dr >= 1e-150, not %s', ...
        shown_axis(r));
end
bytes = 8*numel(tau)*numel(r);
if bytes > options.memoryLimit
  error('beamstep:grid:tooLarge', ['beamstep_grid: one %d-by-%d field takes %.0f bytes, above ''memoryLimit'' ' ...
        '= %.0f (raise it with ''memoryLimit'', bytes)'], numel(tau), numel(r), bytes, options.memoryLimit);
end
grid = struct('tau', tau, 'r', r, 'dtau', dtau, 'dr', dr, ...
              'rows', int32(numel(tau)), 'cols', int32(numel(r)), 'period', period);
end

function values = axis_values(name, values, least, reason)
% One axis as a double column: real, finite, within +-1e150, of a count the modules take.
if isnumeric(values) && isreal(values) && ~isa(values, 'double')
  values = double(values);
end
values = beamstep_options('beamstep_grid', name, values, 'vector in [-1e150, 1e150]', reason);
if numel(values) < least || numel(values) > 2^31 - 1
  error(['beamstep:grid:' reason], ...
        'beamstep_grid: ''%s'' must hold between %d and 2^31-1 values, not %d', name, least, numel(values));
end
values = values(:);
end

function text = shown_axis(values)
% The first values of an axis, as the messages show them.
text = mat2str(values(1:min(end, 4)).', 6);
if numel(values) > 4
  text = [text(1:end - 1) ' ...]'];
end
end
