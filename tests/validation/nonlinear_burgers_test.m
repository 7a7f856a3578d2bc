function nonlinear_burgers_test()
%NONLINEAR_BURGERS_TEST  nonlinear_step with the absorption modules against Cole-Hopf.
%   dp/dsigma = N p dp/dtau + delta d2p/dtau2, p(0, tau) = sin(tau), has
%   the exact Cole-Hopf solution BURGERS_SOLUTION; with N = 1 the shock
%   forms at sigma = 1 and is checked at sigma = 1, 1.5 and 3, for
%   Gol'dberg numbers N/delta = 10 (Bessel series) and 100 (heat-kernel
%   integral: the series has lost its digits there). Window tau in
%   [-pi, pi], where the solution is zero at every sigma (odd, 2 pi
%   periodic): the rows that the modules hold are exact.
%   Two marches of BEAMSTEP_MARCH (NONLINEAR_PLANE_MARCH): Strang with
%   Crank-Nicolson (Mullotane over half a step, nonlinear_step over two
%   halves, Mullotane over half a step) and Lie with backward Euler
%   (nonlinear_step, then Mullrok over the step). Every step satisfies
%   dsigma <= 0.41 dtau, so with max|p| <= 1 the module takes exactly one
%   sub-step in each of its calls (its Courant
%   number 0.5 needs 2 max|p| dsigma/dtau <= 1) and the march is one
%   scheme in sigma: the module's two-stage step and Crank-Nicolson are of
%   second order, so Strang is; backward Euler and Lie are of first order.
%   1. Order in sigma on a fixed tau grid (256 intervals; against the exact
%      solution the tau error would dominate): steps 1/200 ... 1/1600; the
%      L1 differences of successive results must fall at order 2 +- 0.2
%      (Strang) and 1 +- 0.2 (Lie), the band of the other validation tests.
%   2. Against the exact solution, step and grid refined together (1024
%      and 2048 intervals, dsigma = 1/(2 ceil(1.25/dtau))): the finer L1
%      error must be within twice the size that the march's order p
%      predicts from the two results, ||coarse - fine||_1/(2^p - 1), p = 2
%      (Strang) and 1 (Lie; its tau error is of second order, so p = 1
%      overestimates). A march converging to any other solution fails.
%   The absorption mesh ratio c = delta dsigma/dtau^2 is printed: up to 13
%   at Gol'dberg number 10, where the shock is about 130 cells wide (it is
%   about 2 delta/(N max|p|) thick), and at most 1.3 at 100, where it is
%   only a few cells wide; Crank-Nicolson damps grid-scale wiggles weakly
%   for c >> 1, which beside a sharp shock would oscillate.
%   The two forms of the exact solution must agree to 1e-10 at Gol'dberg
%   number 10 first (the series' own error is about eps exp(10) = 5e-12).
%   Under valgrind (the memcheck stage) the same checks run on an eighth of
%   the module calls: sigma = 1 and 1.5, order on 128 intervals with steps
%   1/100 ... 1/400, the exact comparison on 256 and 512 intervals.
N = 1;
goldbergs = [10 100];
distances = [1 1.5 3];
marches = {'strang', 2; 'lie', 1};
orderIntervals = 256;
orderPerUnit = 200 * 2.^(0:3);
exactIntervals = [1024 2048];
if under_valgrind()
  % The memcheck stage: the same checks on an eighth of the module calls.
  distances = [1 1.5];
  orderIntervals = 128;
  orderPerUnit = 100 * 2.^(0:2);
  exactIntervals = [256 512];
end

check = linspace(-pi, pi, 401);
for s = distances
  agreement = max(abs(burgers_solution(check, s, N, 0.1, 'series') - burgers_solution(check, s, N, 0.1, 'integral')));
  expect_below(sprintf('Cole-Hopf series against integral, sigma = %g', s), agreement, 1e-10);
end

% 1. Order in sigma on a fixed grid.
intervals = orderIntervals;
dtau = 2*pi / intervals;
tau = -pi + (0:intervals).' * dtau;
source = sin(tau);
source([1 end]) = 0;
perUnit = orderPerUnit;
fprintf('order in sigma: %d intervals, dsigma = 1/%s\n', intervals, mat2str(perUnit));
for g = goldbergs
  delta = N / g;
  for m = 1:size(marches, 1)
    [splitting, order] = marches{m, :};
    results = cell(size(perUnit));
    for j = 1:numel(perUnit)
      results{j} = nonlinear_plane_march(source, tau, N, delta, perUnit(j), distances, splitting);
    end
    for k = 1:numel(distances)
      differences = zeros(1, numel(perUnit) - 1);
      for j = 1:numel(differences)
        differences(j) = l1_norm(results{j}(:, k) - results{j+1}(:, k), dtau);
      end
      label = sprintf('%s, Goldberg %g, sigma = %g, c = %.3g..%.3g', splitting, g, distances(k), ...
                      delta/perUnit(end)/dtau^2, delta/perUnit(1)/dtau^2);
      fprintf('  %s: differences %s\n', label, sprintf(' %.3e', differences));
      expect_near(['order in sigma, ' label], observed_orders(differences), order, 0.2);
    end
  end
end

% 2. Against the exact solution, step and grid refined together.
intervals = exactIntervals;
fprintf('against Cole-Hopf: intervals %s\n', mat2str(intervals));
for g = goldbergs
  delta = N / g;
  for m = 1:size(marches, 1)
    [splitting, order] = marches{m, :};
    results = cell(size(intervals));
    errors = zeros(numel(intervals), numel(distances));
    for j = 1:numel(intervals)
      dtau = 2*pi / intervals(j);
      tau = -pi + (0:intervals(j)).' * dtau;
      source = sin(tau);
      source([1 end]) = 0;
      perUnit = 2 * ceil(1.25 / dtau);
      results{j} = nonlinear_plane_march(source, tau, N, delta, perUnit, distances, splitting);
      for k = 1:numel(distances)
        errors(j, k) = l1_norm(results{j}(:, k) - burgers_solution(tau, distances(k), N, delta), dtau);
      end
      c(j) = delta / perUnit / dtau^2; %#ok<AGROW>
    end
    for k = 1:numel(distances)
      predicted = l1_norm(results{1}(:, k) - results{2}(1:2:end, k), 2*pi/intervals(1)) / (2^order - 1);
      label = sprintf('%s, Goldberg %g, sigma = %g, c = %.3g, %.3g', splitting, g, distances(k), c);
      fprintf('  %s: L1 errors %s\n', label, sprintf(' %.3e', errors(:, k)));
      expect_below(['finest L1 error within twice its predicted size, ' label], errors(end, k), 2 * predicted);
    end
  end
end
end
