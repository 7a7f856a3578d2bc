function march_frames_test()
%MARCH_FRAMES_TEST  One physical beam marched in both frames gives one physical on-axis waveform.
%   A Gaussian beam exp(-r^2) radiating a 6-cycle tone burst is marched by
%   beamstep_march with all three effects (K = 1, delta = 0.002, N = 0.2;
%   Crank-Nicolson, Strang) to sigma = 0.5 twice:
%   - in the fixed frame (g = 1, nonlinear coefficient N) from the source
%     P0(r, tau) = f(tau) exp(-r^2);
%   - in the spreading frame (g = (1+sigma)^-2, N/(1+sigma)) from the same
%     source mapped to it, Q0(x, theta) = P0(x, theta + x^2/(4K))
%     (docs/physics.md: P(sigma, r, tau) = Q(sigma, r/(1+sigma),
%     tau - r^2/(4K(1+sigma)))/(1+sigma)).
%   On the axis the physical waveforms are P and Q/(1+sigma). Both marches
%   converge at order 2 to that one field, with step, dtau and dr halved
%   together; each march's error on the finer grid is then about
%   |coarse - fine|/3. Their difference on the finer grid, over the pulse,
%   must be within twice the sum of the two predicted errors. A march that
%   used N unchanged in the spreading frame, the wrong position in either
%   frame (so a wrong g), or the wrong absorption, fails here: the frames
%   would then march different physical beams.
K = 1;
medium = struct('K', K, 'delta', 0.002, 'N', 0.2);
distance = 0.5;
f = @(tau) beamstep_burst(tau, 1, 6, 2, 6);
levels = [1 2];
onAxis = cell(2, numel(levels));
for j = 1:numel(levels)
  n = levels(j);
  grid = beamstep_grid((0:16*40*n).' / (40*n), (0:80*n) * (0.1/n));
  fixedSource = beamstep_source(grid, @(tau, r) f(tau) .* exp(-r.^2));
  spreadingSource = beamstep_source(grid, @(theta, x) f(theta + x.^2/(4*K)) .* exp(-x.^2));
  fixed = beamstep_march(fixedSource, medium, grid, 'frame', 'fixed', 'distance', distance, ...
                         'steps', 20*n, 'progress', false);
  spreading = beamstep_march(spreadingSource, medium, grid, 'frame', 'spreading', 'distance', distance, ...
                             'steps', 20*n, 'progress', false);
  % The coarse grid's times are every second fine time: compare there.
  keep = 1:n:numel(grid.tau);
  onAxis{1, j} = fixed.field(keep, 1);
  onAxis{2, j} = spreading.field(keep, 1) / (1 + spreading.sigma);
  pulse = grid.tau(keep) >= 4 & grid.tau(keep) <= 13;
end
predicted = [max(abs(onAxis{1, 1}(pulse) - onAxis{1, 2}(pulse))), ...
             max(abs(onAxis{2, 1}(pulse) - onAxis{2, 2}(pulse)))] / 3;
difference = max(abs(onAxis{1, 2}(pulse) - onAxis{2, 2}(pulse)));
peak = max(abs(onAxis{1, 2}));
fprintf('one physical beam in both frames: K = %g, delta = %g, N = %g, sigma = %g, on-axis peak %.3f\n', ...
        K, medium.delta, medium.N, distance, peak);
fprintf('  predicted errors on the finer grid: fixed %.2e, spreading %.2e\n', predicted);
expect_below('fixed against spreading frame, physical on-axis waveform', difference, 2*sum(predicted));
% The comparison is not empty: the nonlinear term moves this waveform by far more.
linear = medium;
linear.N = 0;
grid = beamstep_grid((0:16*80).' / 80, (0:160) * 0.05);
withoutN = beamstep_march(beamstep_source(grid, @(tau, r) f(tau) .* exp(-r.^2)), linear, grid, ...
                          'distance', distance, 'steps', 40, 'progress', false);
nonlinearEffect = max(abs(withoutN.field(1:2:end, 1) - onAxis{1, 2}));
fprintf('  the nonlinear term changes it by %.3f, %.0f times the bound\n', nonlinearEffect, ...
        nonlinearEffect/(2*sum(predicted)));
if ~(nonlinearEffect > 10*2*sum(predicted))
  error('beamstep:validation', 'the nonlinear effect (%.3g) is not well above the bound', nonlinearEffect);
end
end
