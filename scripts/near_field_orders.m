function orders = near_field_orders(file)
%NEAR_FIELD_ORDERS  Observed sigma-orders of a focused piston's on-axis near field.
%   orders = NEAR_FIELD_ORDERS(file) marches a piston of radius 1 focused
%   at sigma = 1 with linear gain G = 7.85 (the 1 MHz, 15 mm, 60 mm
%   transducer in water; tau = omega t), Crank-Nicolson diffraction, with
%   300, 600 and 1200 steps to sigma = 1.5 and a reference of 9600 (8
%   times the finest), Strang splitting, for the piston's smoothed edge
%   over 4 radial cells (its default) and over 8. The edge's short radial
%   waves, of wavenumber about pi/w (w the edge width), turn by
%   (K/omega)(pi/w)^2 per unit sigma: 0.98 rad per step at 300 steps with
%   w = 4 dr, which Crank-Nicolson does not resolve (its phase error is
%   second order only once that angle is small); w = 8 dr makes it 0.25.
%   The error at sigma is |A(sigma) - A_ref(sigma)|
%   of the on-axis fundamental, over the reference's maximum along the
%   axis; the observed order log2(e(n)/e(2n)). It prints a table and writes
%   it as Markdown into file (default docs/near_field_orders.md). About
%   three minutes.
%
%   See also beamstep_march, beamstep_splitting, grid_guide.
if nargin < 1
  file = fullfile(fileparts(mfilename('fullpath')), '..', 'docs', 'near_field_orders.md');
end
G = 7.85;
K = 1/(4*G);
dr = 0.01;
grid = beamstep_grid((0:14*40).' * (2*pi/40), (0:round(3/dr)) * dr);
[~, grid] = beamstep_burst(grid.tau, grid, 8, 2, 4*pi);
medium = struct('K', K, 'delta', 0, 'N', 0);
steps = [300 600 1200];
at = [0.2 0.4];
edges = [4 8];
lines = {'<!-- Written by scripts/near_field_orders.m; do not edit by hand. -->', '', ...
         sprintf(['Focused piston, G = %.3g, d = 1, dr = %g a, %d samples a period, Crank-Nicolson, to sigma = 1.5. ' ...
                  'Error of the on-axis fundamental against 9600 steps, over its maximum along the axis.'], ...
                 G, dr, round(grid.period/grid.dtau)), '', ...
         '| edge (cells) | sigma | error at 300 | 600 | 1200 | observed orders |', '|---|---|---|---|---|---|'};
state = warning('off', 'all');
restore = onCleanup(@() warning(state));
orders = struct('edge', {}, 'errors', {}, 'orders', {});
for s = 1:numel(edges)
  source = beamstep_piston(grid, @(t) beamstep_burst(t, grid, 8, 2, 4*pi), 1, 'focus', 1, 'K', K, 'edge', edges(s));
  reference = fundamental(source, medium, grid, 8*steps(end));
  scale = max(abs(reference));
  errs = zeros(numel(at) + 1, numel(steps));
  for k = 1:numel(steps)
    value = fundamental(source, medium, grid, steps(k));
    sigmas = (0:steps(k))*(1.5/steps(k));
    ref = reference(1:8*steps(end)/steps(k):end);
    for j = 1:numel(at)
      [~, n] = min(abs(sigmas - at(j)));
      errs(j, k) = abs(value(n) - ref(n))/scale;
    end
    errs(end, k) = max(abs(value(sigmas >= 0.6) - ref(sigmas >= 0.6)))/scale;
  end
  observed = log2(errs(:, 1:end-1) ./ errs(:, 2:end));
  labels = [arrayfun(@(x) sprintf('%g', x), at, 'UniformOutput', false), {'max over >= 0.6'}];
  for j = 1:size(errs, 1)
    lines{end+1} = sprintf('| %d | %s | %.2e | %.2e | %.2e | %.2f, %.2f |', edges(s), labels{j}, errs(j, :), observed(j, :)); %#ok<AGROW>
  end
  orders(s).edge = edges(s);
  orders(s).errors = errs;
  orders(s).orders = observed;
end
fprintf('%s\n', lines{3:end});
fid = fopen(file, 'w');
fprintf(fid, '%s\n', lines{:});
fclose(fid);
end

function value = fundamental(source, medium, grid, steps)
% The on-axis fundamental along the march.
result = beamstep_march(source, medium, grid, 'distance', 1.5, 'steps', steps, ...
                        'harmonics', 1, 'progress', false);
value = result.harmonics(1, :);
end
