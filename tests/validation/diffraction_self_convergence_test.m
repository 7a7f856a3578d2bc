function diffraction_self_convergence_test()
%DIFFRACTION_SELF_CONVERGENCE_TEST  Order in sigma of Orberok and Orbetane.
%   On one fixed grid the beam is marched to sigma = 1 with 20, 40, 80 and
%   160 steps; the differences between successive results must fall at
%   order 1 (Orberok: backward Euler, geometry at the step's end) and 2
%   (Orbetane: Crank-Nicolson, geometry at the midpoint).
%   The differences are taken over the pulse, |tau - centre| <= 3 widths,
%   at every radius. Behind the pulse diffraction leaves a weak
%   low-frequency tail; there the discrete operator is stiff (its running
%   sum weighs low frequencies by 1/omega) and Crank-Nicolson, which damps
%   no stiff component, shows its order only at much smaller steps.
beam = validation_beam(0);
grid = beamstep_grid((0:240).'*(1/20), (0:50)*0.2);
pulse = abs(grid.tau - beam.centre) <= 3*beam.width;
steps = 20 * 2.^(0:3);
fprintf('diffraction self-convergence: %d x %d field, steps %s\n', grid.rows, grid.cols, mat2str(steps));
modules = {@Orberok, 1; @Orbetane, 2};
for m = 1:size(modules, 1)
  [diffract, order] = modules{m, :};
  fields = cell(size(steps));
  for j = 1:numel(steps)
    fields{j} = march_beam(beamstep_gaussian(grid, beam.waveform, beam.radius), grid, beam, 1, steps(j), diffract, [], 'lie');
  end
  differences = zeros(1, numel(steps) - 1);
  for j = 1:numel(differences)
    differences(j) = max(max(abs(fields{j}(pulse, :) - fields{j+1}(pulse, :))));
  end
  fprintf('  %-9s differences %s\n', func2str(diffract), sprintf(' %.3e', differences));
  expect_near([func2str(diffract) ' order in sigma'], observed_orders(differences), order, 0.15);
end
end
