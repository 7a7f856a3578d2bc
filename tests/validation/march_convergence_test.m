function march_convergence_test()
%MARCH_CONVERGENCE_TEST  Order in sigma of the whole march, all three effects on.
%   A Gaussian beam (radius 1) radiating a 6-cycle tone burst (period 1,
%   amplitude 1) is marched with diffraction (K = pi), absorption
%   (delta = 0.005) and nonlinearity (N = 0.15) to sigma = 0.5 on one fixed
%   grid with 10, 20, 40 and 80 steps. The differences between successive
%   results over the pulse, at every radius, must fall at order 2 for
%   Crank-Nicolson with Strang splitting (A/2 N/2 D N/2 A/2) and at order
%   1 for the implicit modules with Lie splitting (D N A), within 0.25, in
%   the fixed frame; and at order 2 for Crank-Nicolson with Strang in the
%   spreading frame, where g and the nonlinear coefficient N/(1+sigma)
%   change along every step.
%   The waveform stays smooth: the plane-wave shock distance at this
%   amplitude is 1/(N omega) = 1.06, twice the distance marched, and
%   diffraction lowers the amplitude further.
%   Behind the pulse diffraction leaves a weak low-frequency tail on which
%   Crank-Nicolson shows its order only at much smaller steps (see
%   diffraction_self_convergence_test), so the window ends 1 after it.
%
%   Each effect must matter: with K, delta or N set to 0 the on-axis
%   waveform at sigma = 0.5 (finest march) must differ from the full one
%   by at least 5 % of its peak. The coefficients were chosen for this, from
%   their first-order sizes on the drive frequency omega = 2 pi:
%   absorption exp(-delta omega^2 sigma) takes 9 %; nonlinearity moves
%   N omega sigma = 47 % of the amplitude into the harmonics' phase slope;
%   diffraction, 4 K sigma/(omega a^2) = 1, changes the on-axis amplitude
%   by tens of per cent. The three differences are 10 to 100 times the
%   finest self-convergence difference, so a march that dropped one effect
%   fails here even though its orders would still pass.
medium = struct('K', pi, 'delta', 0.005, 'N', 0.15);
grid = beamstep_grid((0:400).' / 40, (0:60) * 0.1);
burst = @(tau) beamstep_burst(tau, 1, 6, 2, 1);
source = beamstep_gaussian(grid, burst, 1);
pulse = grid.tau <= 8;
steps = 10 * 2.^(0:3);
distance = 0.5;
cases = {'crank-nicolson', 'strang', 2, 'fixed'; 'implicit', 'lie', 1, 'fixed'; ...
         'crank-nicolson', 'strang', 2, 'spreading'};
fprintf('march self-convergence: %d x %d field, K = %g, delta = %g, N = %g, steps %s to sigma = %g\n', ...
        grid.rows, grid.cols, medium.K, medium.delta, medium.N, mat2str(steps), distance);
finest = cell(1, size(cases, 1));
for c = 1:size(cases, 1)
  [scheme, splitting, order, frame] = cases{c, :};
  fields = cell(size(steps));
  for j = 1:numel(steps)
    result = beamstep_march(source, medium, grid, 'distance', distance, 'steps', steps(j), ...
                            'scheme', scheme, 'splitting', splitting, 'frame', frame, 'progress', false);
    fields{j} = result.field;
  end
  differences = zeros(1, numel(steps) - 1);
  for j = 1:numel(differences)
    differences(j) = max(max(abs(fields{j}(pulse, :) - fields{j+1}(pulse, :))));
  end
  label = sprintf('%s + %s, %s', scheme, splitting, frame);
  fprintf('  %-26s differences %s\n', label, sprintf(' %.3e', differences));
  expect_near([label ' order in sigma'], observed_orders(differences), order, 0.25);
  finest{c} = struct('field', fields{end}, 'difference', differences(end), 'scheme', scheme, 'splitting', splitting);
end

% Each effect switched off in turn, on the finest Crank-Nicolson march.
full = finest{1};
peak = max(abs(full.field(:, 1)));
names = {'K', 'delta', 'N'};
labels = {'diffraction', 'absorption', 'nonlinearity'};
for k = 1:3
  without = medium;
  without.(names{k}) = 0;
  result = beamstep_march(source, without, grid, 'distance', distance, 'steps', steps(end), ...
                          'scheme', full.scheme, 'splitting', full.splitting, 'progress', false);
  change = max(abs(result.field(:, 1) - full.field(:, 1))) / peak;
  fprintf('  %-13s off: the on-axis waveform changes by %.3f of its peak (finest difference %.1e)\n', ...
          labels{k}, change, full.difference/peak);
  expect_above([labels{k} ' changes the waveform by'], change, 0.05);
end
end

function expect_above(label, observed, bound)
% Fail unless observed is at least bound.
fprintf('  %-50s %.3g  (at least %.3g)\n', label, observed, bound);
if ~(observed >= bound)
  error('beamstep:validation', '%s: %.4g below %.3g', label, observed, bound);
end
end
