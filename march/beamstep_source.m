function p = beamstep_source(grid, fun)
%BEAMSTEP_SOURCE  Source field given by the user, as a function or as samples.
%   p = BEAMSTEP_SOURCE(grid, fun) samples fun(tau, r) on the grid of
%   BEAMSTEP_GRID: fun is called once with the times as a column and the
%   radii as a row and must return a grid.rows-by-grid.cols real array
%   (write it with elementwise operators, e.g. @(tau, r) f(tau) .* g(r)).
%   p = BEAMSTEP_SOURCE(grid, values) checks a ready array of that size.
%   The result is a real full double matrix of its own; the last column,
%   which the diffraction modules hold fixed, is set to zero. Complex,
%   NaN and Inf values are refused.
%
%   Errors beamstep:source:<what>: missingInput, badGrid, badField,
%   outOfMemory.
%
%   Example (a Gaussian beam focused by a quadratic delay):
%       grid = beamstep_grid((0:1199)'*(2*pi/80), (0:200)*0.05);   % period 2*pi
%       wave = @(tau) beamstep_burst(tau, grid, 6, 2, 4*pi);
%       p = beamstep_source(grid, @(tau, r) wave(tau + r.^2) .* exp(-r.^2));
%
%   See also beamstep_gaussian, beamstep_piston, beamstep_march.
if nargin < 2
  error('beamstep:source:missingInput', 'usage: p = beamstep_source(grid, fun); %d of the 2 inputs given', nargin);
end
grid = beamstep_options('beamstep_source', 'grid', grid, 'grid');
if isa(fun, 'function_handle')
  values = fun(grid.tau, grid.r);
else
  values = fun;
end
if ~(isnumeric(values) || islogical(values)) || ~isreal(values) || ...
   ~isequal(size(values), [numel(grid.tau) numel(grid.r)]) || ~all(isfinite(values(:)))
  dims = sprintf('%dx', size(values));
  error('beamstep:source:badField', ['beamstep_source: the source must be a real, finite %d-by-%d array ' ...
        '(rows: times, columns: radii), not a %s %s%s'], numel(grid.tau), numel(grid.r), dims(1:end - 1), ...
        class(values), complex_or_not_finite(values));
end
try
  p = full(double(values));
  p(:, end) = 0;
catch err
  beamstep_options('beamstep_source', err, 8*numel(values));
end
end

function text = complex_or_not_finite(values)
% The defect of numeric values the right size, as the message names it.
text = '';
if isnumeric(values) && ~isreal(values)
  text = ' (complex)';
elseif isnumeric(values) && ~all(isfinite(values(:)))
  text = ' holding NaN or Inf';
end
end
