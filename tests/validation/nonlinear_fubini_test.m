function nonlinear_fubini_test()
%NONLINEAR_FUBINI_TEST  nonlinear_step alone against Fubini's lossless plane wave.
%   dp/dsigma = N p dp/dtau with p(0, tau) = sin(tau), N = 1, has before
%   the shock (sigma < 1) the exact solution p = sin(tau + sigma p)
%   (FUBINI_SOLUTION). The window is one period, tau in [-pi, pi]: the
%   solution is zero there at every sigma (it is odd and 2 pi periodic),
%   so the rows that nonlinear_step holds are exact, and the wave steepens
%   in the middle, at tau = 0, away from them.
%   On grids of 256, 512, 1024 and 2048 intervals, one call of
%   nonlinear_step takes the source to sigma = 0.5 and a second call on to
%   sigma = 0.9 (the module chooses its sub-steps at Courant number 0.5,
%   so the step in sigma is refined with the grid). Checked, at each sigma:
%   - the observed order of the L1 error (dtau sum |p - exact|) as the grid
%     is halved: 2 +- 0.2. The scheme is second order where the wave is
%     smooth; the limiter clips the two extremes to first order over a few
%     cells, which costs order in the maximum norm but not in L1 (so only
%     L1 is claimed). The band is that of the other validation tests;
%   - the finest L1 error against the error that the scheme's order
%     predicts from the last two grids (Richardson): for order 2 the finer
%     error is ||p_coarse - p_fine||_1/3; it must be at most twice that
%     (the factor 2 allows an observed order down to 1.6). A solution that
%     converges to anything but Fubini's (a wrong N) fails here;
%   - the second harmonic, b2 = (1/pi) int p sin(2 tau) dtau by the
%     trapezoid rule, against Fubini's series J_2(2 sigma)/sigma: since
%     |sin| <= 1 its error is at most the L1 bound above over pi, plus the
%     trapezoid rule's own error, computed here on the exact solution.
%   The two routes to the exact solution (root and Bessel series) must
%   agree to 1e-13 first (the series summed until its terms are below
%   exp(-40) of the first).
step = nonlinear_module();
N = 1;
sigmas = [0.5 0.9];
intervals = 256 * 2.^(0:3);

check = linspace(-pi, pi, 1001);
for s = sigmas
  % Fubini's terms fall as exp(-n eta), eta = log((1+w)/s) - w, w = sqrt(1-s^2)
  % (0.031 at sigma = 0.9): 40/eta terms reach below rounding.
  w = sqrt(1 - s^2);
  terms = ceil(40 / (log((1 + w)/s) - w));
  [root, amplitudes] = fubini_solution(check, s, N, terms);
  series = amplitudes * sin((1:terms).' * check);
  expect_below(sprintf('Fubini root against its series, sigma = %g', s), max(abs(root - series)), 1e-13);
end

errors = zeros(numel(sigmas), numel(intervals));
differences = zeros(numel(sigmas), numel(intervals) - 1);
harmonicErrors = zeros(numel(sigmas), numel(intervals));
quadratureErrors = zeros(numel(sigmas), numel(intervals));
for j = 1:numel(intervals)
  dtau = 2*pi / intervals(j);
  tau = -pi + (0:intervals(j)).' * dtau;
  p = sin(tau);
  p([1 end]) = 0;                  % zero in the continuum; held by the module
  reached = 0;
  for k = 1:numel(sigmas)
    p = step(p, N, dtau, sigmas(k) - reached);
    reached = sigmas(k);
    exact = fubini_solution(tau, sigmas(k), N);
    errors(k, j) = l1_norm(p - exact, dtau);
    secondExact = besselj(2, 2*sigmas(k)) / sigmas(k);
    harmonicErrors(k, j) = abs(dtau * sum(p .* sin(2*tau)) / pi - secondExact);
    quadratureErrors(k, j) = abs(dtau * sum(exact .* sin(2*tau)) / pi - secondExact);
    if j > 1
      differences(k, j-1) = l1_norm(previous{k} - p(1:2:end), 2*dtau);
    end
    previous{k} = p; %#ok<AGROW>
  end
end

fprintf('nonlinear_step against Fubini, intervals %s\n', mat2str(intervals));
for k = 1:numel(sigmas)
  label = sprintf('sigma = %g', sigmas(k));
  fprintf('  %s: L1 errors %s\n', label, sprintf(' %.3e', errors(k, :)));
  fprintf('  %s: second-harmonic errors %s\n', label, sprintf(' %.3e', harmonicErrors(k, :)));
  expect_near(['L1 order, ' label], observed_orders(errors(k, :)), 2, 0.2);
  bound = 2 * differences(k, end) / (2^2 - 1);
  expect_below(['finest L1 error within its predicted size, ' label], errors(k, end), bound);
  expect_below(['second harmonic on the finest grid, ' label], harmonicErrors(k, end), ...
               bound / pi + quadratureErrors(k, end));
end
end
