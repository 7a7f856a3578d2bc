function diffraction_analytic_test()
%DIFFRACTION_ANALYTIC_TEST  Waveforms of Orberok and Orbetane against the exact beam.
%   The step and both grids (dtau, dr) are halved together three times,
%   (dtau, dr, dsigma) = (1/10, 1/5, 1/10) / 2^j; the on-axis error at
%   sigma = 1, max|numerical - analytic| / max|analytic| over the window,
%   is O(dsigma + dtau^2 + dr^2) for Orberok and O(dsigma^2 + dtau^2 + dr^2)
%   for Orbetane, so it must fall at about order 1 and 2; so must the error
%   at r = 1.6 a, which checks the off-axis solution too. Three error terms
%   of different size and sign share each ratio, so the tolerance is wider
%   than for the self-convergence in sigma alone. The outer edge, where the
%   field is held at zero, lies at 10 beam radii, beyond the spread
%   sqrt(a^2 + (4 K zeta/(omega a))^2) = 6.4 radii at sigma = 1 of the
%   lowest frequency that still carries 1e-3 of the burst's peak spectrum
%   (omega = 1, a sixth of the centre frequency).
beam = validation_beam(0);
levels = 0:3;
offAxisRadius = 1.6;             % a grid radius at every level
modules = {@Orberok, 1; @Orbetane, 2};
onAxis = zeros(size(modules, 1), numel(levels));
offAxis = zeros(size(modules, 1), numel(levels));
for j = 1:numel(levels)
  refine = 2^levels(j);
  grid = beamstep_grid((0:120*refine).'*(1/(10*refine)), (0:50*refine)*(0.2/refine));
  columns = [1, round(offAxisRadius/grid.dr) + 1];
  analytic = gaussian_beam_solution(grid.tau, grid.r(columns), 1, beam.waveform, beam.radius, beam.K, beam.delta);
  for m = 1:size(modules, 1)
    p = march_beam(beamstep_gaussian(grid, beam.waveform, beam.radius), grid, beam, 1, 10*refine, modules{m, 1}, [], 'lie');
    onAxis(m, j) = max(abs(p(:, 1) - analytic(:, 1))) / max(abs(analytic(:, 1)));
    offAxis(m, j) = max(abs(p(:, columns(2)) - analytic(:, 2))) / max(abs(analytic(:, 2)));
  end
end
fprintf('diffraction against the analytic beam at sigma = 1\n');
for m = 1:size(modules, 1)
  name = func2str(modules{m, 1});
  fprintf('  %-9s errors on axis:  %s\n', name, sprintf(' %.3e', onAxis(m, :)));
  fprintf('  %-9s errors at r = %.2g: %s\n', name, offAxisRadius, sprintf(' %.3e', offAxis(m, :)));
  expect_near([name ' on-axis order, step and grids refined'], observed_orders(onAxis(m, :)), modules{m, 2}, 0.2);
  expect_near([name ' off-axis order, step and grids refined'], observed_orders(offAxis(m, :)), modules{m, 2}, 0.2);
end
end
