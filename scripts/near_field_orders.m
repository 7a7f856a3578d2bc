function orders = near_field_orders(file)
%NEAR_FIELD_ORDERS  Observed sigma-orders of a focused piston's on-axis near field.
%   orders = NEAR_FIELD_ORDERS(file) marches a piston of radius 1 focused
%   at sigma = 1 with linear gain G = 7.85 (the 1 MHz, 15 mm, 60 mm
%   transducer in water; tau = omega t), Crank-Nicolson diffraction, with
%   300, 600 and 1200 steps to sigma = 1.5 and a reference of 9600 (8
%   times the finest), Strang splitting, for the piston's smoothed edge
%   over 4 radial cells (its default) and over 8, with whole diffraction
%   steps and with the march's 'nearField', 0.4 (graded diffraction
%   sub-steps over sigma < 0.4; the reference marched the same way).
%   With whole steps the error at sigma = 0.2 converges at first order:
%   the edge's wave that meets the axis there left the edge along the ray
%   to it, with a radial wavenumber that a step ds turns by G ds/sigma^2
%   (0.98 rad at sigma = 0.2 and 300 steps), beyond the range where
%   Crank-Nicolson's phase error is second order. It is neither the
%   edge's smoothing (4 and 8 cells give the same errors) nor the
%   splitting (the march is linear: diffraction alone) nor the first
%   steps (implicit first steps left it unchanged): those waves travel
%   the whole way from the source with that turn per step.
%   The error at sigma is |A(sigma) - A_ref(sigma)|
%   of the on-axis fundamental, over the reference's maximum along the
%   axis; the observed order log2(e(n)/e(2n)). It prints a table and writes
%   it as Markdown into file (default docs/near_field_orders.md). About
%   seven minutes.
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
         '| diffraction | edge (cells) | sigma | error at 300 | 600 | 1200 | observed orders |', '|---|---|---|---|---|---|---|'};
state = warning('off', 'all');
restore = onCleanup(@() warning(state));
orders = struct('reach', {}, 'edge', {}, 'errors', {}, 'orders', {});
reaches = [0 0.4];
names = {'whole steps', 'nearField 0.4'};
for q = 1:numel(reaches)
for s = 1:numel(edges)
  source = beamstep_piston(grid, @(t) beamstep_burst(t, grid, 8, 2, 4*pi), 1, 'focus', 1, 'K', K, 'edge', edges(s));
  reference = fundamental(source, medium, grid, 8*steps(end), reaches(q));
  scale = max(abs(reference));
  errs = zeros(numel(at) + 1, numel(steps));
  for k = 1:numel(steps)
    value = fundamental(source, medium, grid, steps(k), reaches(q));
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
    lines{end+1} = sprintf('| %s | %d | %s | %.2e | %.2e | %.2e | %.2f, %.2f |', names{q}, edges(s), labels{j}, ...
                           errs(j, :), observed(j, :)); %#ok<AGROW>
  end
  orders(end+1) = struct('reach', reaches(q), 'edge', edges(s), 'errors', errs, 'orders', observed); %#ok<AGROW>
end
end
fprintf('%s\n', lines{3:end});
fid = fopen(file, 'w');
fprintf(fid, '%s\n', lines{:});
fclose(fid);
end

function value = fundamental(source, medium, grid, steps, reach)
% The on-axis fundamental along the march.
result = beamstep_march(source, medium, grid, 'distance', 1.5, 'steps', steps, ...
                        'harmonics', 1, 'progress', false, 'nearField', reach);
value = result.harmonics(1, :);
end
