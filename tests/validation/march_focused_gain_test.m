function march_focused_gain_test()
%MARCH_FOCUSED_GAIN_TEST  Linear on-axis gain of a focused piston against the paraxial formula.
%   A piston of radius a = 1, focused at sigma = d = 1 by the delay
%   r^2/(4 K d) of BEAMSTEP_PISTON, radiates a long tone burst (20 cycles,
%   3 to rise and 3 to fall) through the linear march in the fixed frame
%   (K only; Crank-Nicolson, Strang). On axis the drive-frequency component
%   over whole periods of the burst's flat part, divided by that of the
%   source, is compared at z/d = sigma from 0.75 to 1.5 with the paraxial
%   continuous-wave result for a sharp-edged piston
%       p/p0 = (1 - exp(-i theta))/(1 - z/d),  theta = G (d/z - 1),
%   G = k a^2/(2 d) = omega a^2/(4 K d) (= 5 here), the gain at the focus.
%   The piston's edge is smoothed over 4 radial cells (keeping its area),
%   which changes the formula: for any radial profile s(r) the paraxial
%   on-axis field is
%       p/p0 = (2 i G / sigma) int_0^inf s(r) exp(-i theta r^2) r dr,
%   which gives the formula above for s = 1 on r < a. The test compares
%   with this integral for the smoothed profile (fine quadrature of s), and
%   prints how far the sharp-edge formula is from it.
%
%   Tolerance, stated before the run: |numerical - reference| <= 0.02 G
%   over the whole range. Its reasons, term by term:
%   - time: the trapezoid running sum weighs the drive frequency by
%     1 + (omega dtau)^2/12 (5e-4 at 80 samples a period), which moves the
%     phase theta the whole range depends on;
%   - radius: the focusing phase exp(i G r^2) turns by 2 G a dr = 0.1 rad
%     per cell at the edge, and the on-axis field is the difference of the
%     direct and the edge wave (the two terms of 1 - exp(-i theta)), so a
%     few tenths of a per cent in either shows at the scale of G;
%   - sigma: Crank-Nicolson neither damps nor follows the edge's short
%     radial waves when they turn by more than about 2 rad a step,
%     (K/omega) (pi/w)^2 ds with w the edge width: 1.5 rad at 300 steps.
%   The refinement of this source in docs/grid_guide_tables.md (written by
%   scripts/grid_guide.m) measured 2.1 % of G with dr doubled and 1.3 %
%   with dtau doubled, and the same error to 3e-4 G with twice the steps;
%   the grid here is the finer one of each pair, so 2 % bounds it with the
%   coarser grids' error as margin.
G = 5;
omega = 2*pi;
d = 1;
K = omega/(4*G*d);
dtau = 1/80;
dr = 0.01;
grid = beamstep_grid((0:round(26/dtau)).' * dtau, (0:round(5/dr)) * dr, 1);   % tau counts periods
burst = @(tau) beamstep_burst(tau, 1, 20, 3, 2);
edgeCells = 4;
[source, profile] = beamstep_piston(grid, burst, 1, 'edge', edgeCells, 'focus', d, 'K', K);
source([1 end], :) = 0;
medium = struct('K', K, 'delta', 0, 'N', 0);
analysis = [8 16];
result = beamstep_march(source, medium, grid, 'distance', 1.5, 'steps', 300, ...
                        'period', 1, 'harmonics', 1, 'analysis', analysis, 'progress', false);

sigma = result.sigmas;
inRange = sigma >= 0.75 - 1e-12;
numerical = result.harmonics(1, inRange) / result.harmonics(1, 1);
z = sigma(inRange);
theta = G*(d./z - 1);
sharp = (1 - exp(-1i*theta)) ./ (1 - z/d);
sharp(abs(z - d) < 1e-12) = 1i*G;   % the limit at the focus
smoothed = smoothed_piston_gain(z, G, 1, edgeCells*dr);

tolerance = 0.02*G;
errors = abs(numerical - smoothed);
fprintf('focused piston, G = %g, %d x %d field, %d steps to sigma = %g\n', G, grid.rows, grid.cols, result.steps, result.sigma);
fprintf('  z/d    |numerical|  |reference|  |sharp formula|  |num - ref|\n');
show = unique([find(abs(z - 0.75) < 1e-9), find(abs(z - 1) < 1e-9), find(abs(z - 1.25) < 1e-9), numel(z), ...
               1:50:numel(z)]);
for j = show
  fprintf('  %.3f  %10.4f  %10.4f  %12.4f  %12.2e\n', z(j), abs(numerical(j)), abs(smoothed(j)), abs(sharp(j)), errors(j));
end
fprintf('  smoothed edge against the sharp formula: up to %.2e (of G = %g)\n', max(abs(smoothed - sharp)), G);
fprintf('  radiating area kept by the smoothed edge: sum s r dr = %.6f (0.5 for a = 1)\n', ...
        sum(profile .* grid.r) * dr);
expect_below('focused piston: |numerical - reference| over z/d 0.75...1.5', max(errors), tolerance);
[peak, at] = max(abs(numerical));
fprintf('  largest gain %.3f at z/d = %.3f (the formula peaks before the focus)\n', peak, z(at));
end

function gain = smoothed_piston_gain(z, G, a, w)
% (2 i G / z) int s(r) exp(-i G (1/z - 1) r^2) r dr for the raised-cosine
% edge of beamstep_piston (width w centred on b, b^2 = a^2 + 2 (w/pi)^2),
% by the trapezoid rule on 40000 intervals of [0, b + w/2].
b = sqrt(a^2 + 2*(w/pi)^2);
r = linspace(0, b + w/2, 40001);
s = double(r <= b);
within = abs(r - b) < w/2;
s(within) = (1 - sin(pi*(r(within) - b)/w))/2;
gain = zeros(size(z));
for j = 1:numel(z)
  theta = G*(1/z(j) - 1);
  gain(j) = (2i*G/z(j)) * trapz(r, s .* exp(-1i*theta*r.^2) .* r);
end
end
