function splitting_test()
%SPLITTING_TEST  Splitting error of the combined march, and its convergence.
%   In the continuum diffraction and absorption commute. On the grid the
%   diffraction step is a function of L (radial) times the running-sum
%   operator T (time), and the absorption step a function of the second
%   difference D (time); L and D act on different axes, so the two steps
%   commute exactly where T and D do, and T D - D T is non-zero only in the
%   first row (it carries the field at the window start) and the last row
%   (it carries the running sum at the window end). Diffraction is causal
%   and absorption couples rows with weights that fall off geometrically,
%   so over the pulse the splitting error is of the size of the field at
%   the window start, exp(-25) here; only the last rows of the window see
%   it in full.
%   The splitting error is measured exactly: a split march is compared
%   with the march that does all its diffraction steps first and then all
%   its absorption steps (the same sub-steps, in another order), which it
%   would equal if the steps commuted.
%   Then the combined march is refined as a whole (step and both grids
%   halved together) against the analytic beam with absorption, which
%   multiplies each frequency by exp(-delta omega^2 sigma): Crank-Nicolson
%   with Strang splitting must converge at about order 2, backward Euler
%   with Lie splitting at about order 1.
beam = validation_beam(0.01);
grid = beamstep_grid((0:480).'*(1/40), (0:100)*0.1);
pulse = grid.tau <= beam.centre + 4*beam.width;
source = beamstep_gaussian(grid, beam.waveform, beam.radius);
scale = max(abs(source(:, 1)));
steps = 40;
fprintf('splitting error: %d x %d field, %d steps to sigma = 1, delta = %g\n', grid.rows, grid.cols, steps, beam.delta);
cases = {'lie', @Orbetane, @Mullotane, 1; 'strang', @Orbetane, @Mullotane, 2; ...
         'lie', @Orberok, @Mullrok, 1; 'strang', @Orberok, @Mullrok, 2};
for c = 1:size(cases, 1)
  [splitting, diffract, absorb, absorptionSubsteps] = cases{c, :};
  split = march_beam(source, grid, beam, 1, steps, diffract, absorb, splitting);
  inOrder = march_beam(source, grid, beam, 1, steps, diffract, [], 'lie');
  inOrder = march_beam(inOrder, grid, beam, 1, absorptionSubsteps*steps, [], absorb, 'lie');
  overPulse = max(max(abs(split(pulse, :) - inOrder(pulse, :)))) / scale;
  overWindow = max(abs(split(:) - inOrder(:))) / scale;
  label = sprintf('%s %s+%s', splitting, func2str(diffract), func2str(absorb));
  fprintf('  %-26s over the pulse %.2e, over the whole window %.2e\n', label, overPulse, overWindow);
  expect_below(['splitting error over the pulse, ' label], overPulse, 1e-9);
end

levels = 0:2;
combined = {'strang', @Orbetane, @Mullotane, 2; 'lie', @Orberok, @Mullrok, 1};
errors = zeros(size(combined, 1), numel(levels));
for j = 1:numel(levels)
  refine = 2^levels(j);
  grid = beamstep_grid((0:120*refine).'*(1/(10*refine)), (0:50*refine)*(0.2/refine));
  analytic = gaussian_beam_solution(grid.tau, 0, 1, beam.waveform, beam.radius, beam.K, beam.delta);
  for c = 1:size(combined, 1)
    [splitting, diffract, absorb] = combined{c, 1:3};
    p = march_beam(beamstep_gaussian(grid, beam.waveform, beam.radius), grid, beam, 1, 10*refine, diffract, absorb, splitting);
    errors(c, j) = max(abs(p(:, 1) - analytic)) / max(abs(analytic));
  end
end
fprintf('combined march against the analytic beam with absorption, on axis at sigma = 1\n');
for c = 1:size(combined, 1)
  label = sprintf('%s %s+%s', combined{c, 1}, func2str(combined{c, 2}), func2str(combined{c, 3}));
  fprintf('  %-26s errors %s\n', label, sprintf(' %.3e', errors(c, :)));
  expect_near([label ' order'], observed_orders(errors(c, :)), combined{c, 4}, 0.2);
end
end
