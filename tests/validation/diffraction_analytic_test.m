function diffraction_analytic_test()
%DIFFRACTION_ANALYTIC_TEST  On-axis waveform of Orberok and Orbetane against the exact beam.
%   The step and both grids (dtau, dr) are halved together three times,
%   (dtau, dr, dsigma) = (1/10, 1/5, 1/10) / 2^j; the on-axis error at
%   sigma = 1, max|numerical - analytic| / max|analytic| over the window,
%   is O(dsigma + dtau^2 + dr^2) for Orberok and O(dsigma^2 + dtau^2 + dr^2)
%   for Orbetane, so it must fall at about order 1 and 2. Three error terms
%   of different size and sign share each ratio, so the tolerance is wider
%   than for the self-convergence in sigma alone. The outer edge, where the
%   field is held at zero, lies at 10 beam radii, beyond the spread
%   sqrt(a^2 + (4 K zeta/(omega a))^2) = 6.4 radii at sigma = 1 of the
%   lowest frequency that still carries 1e-3 of the burst's peak spectrum
%   (omega = 1, a sixth of the centre frequency).
beam = validation_beam(0);
levels = 0:3;
modules = {@Orberok, 1; @Orbetane, 2};
errors = zeros(size(modules, 1), numel(levels));
for j = 1:numel(levels)
  refine = 2^levels(j);
  grid = beam_grid(1/(10*refine), 0.2/refine, 12, 10);
  analytic = gaussian_beam_analytic(grid.tau, 0, 1, beam);
  for m = 1:size(modules, 1)
    p = march_beam(source_field(beam, grid), grid, beam, 1, 10*refine, modules{m, 1}, [], 'lie');
    errors(m, j) = max(abs(p(:, 1) - analytic)) / max(abs(analytic));
  end
end
fprintf('diffraction against the analytic beam, on axis at sigma = 1\n');
for m = 1:size(modules, 1)
  name = func2str(modules{m, 1});
  fprintf('  %-9s errors %s\n', name, sprintf(' %.3e', errors(m, :)));
  expect_near([name ' order, step and grids refined'], observed_orders(errors(m, :)), modules{m, 2}, 0.2);
end
end
