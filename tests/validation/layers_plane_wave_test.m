function layers_plane_wave_test()
%LAYERS_PLANE_WAVE_TEST  A lossless plane wave through two interfaces before its shock against the exact characteristics.
%   Nonlinearity alone (K = delta = 0) in three layers, N = 0.5, 0.8, 0.6,
%   impedances 1, 5/3, 10/9 (T = 1.25 and 0.8), interfaces at sigma = 0.31
%   and 0.67, from a Gaussian-modulated pulse of peak about 1 (period 2*pi,
%   BEAMSTEP_PULSE) to sigma = 1. Exact: a value v leaves the source at tau0
%   and keeps its value (times T at each interface) along
%       tau = tau0 - v (N1 s1 + T1 N2 s2 + T1 T2 N3 s3),
%   s_j the path in layer j: the layer-wise N act on the transmitted
%   amplitude. Before the shock (the bracket times max dv/dtau0 stays below
%   0.72 here) the map tau0 -> tau is monotone and the exact waveform is its
%   inverse (spline on a grid 20 times finer). On three grids, 40, 80 and
%   160 samples a period, the step refined with dtau (Courant number 0.3),
%   the on-axis waveforms at sigma = 0.31 (incident), 0.5, 0.67 (incident)
%   and 1, at the sigmas reached, against the exact ones. Tolerances, fixed
%   before the run: the relative L1 error's observed order at least 1.7
%   (nonlinear_step is second order where the wave is smooth), the finest
%   relative L1 error below 3e-4 and the largest relative error below 2e-3.
N = [0.5 0.8 0.6];
Z = [1 5/3 10/9];
starts = [0 0.31 0.67];
sigmas = [0.31 0.5 0.67 1];
media = arrayfun(@(n, z) struct('K', 0, 'delta', 0, 'N', n, 'impedance', z), N, Z, 'UniformOutput', false);
layered = beamstep_layers(starts, media);
T = layered.transmission;
expect_near('transmissions', T, [1.25 0.8], 1e-15);
wave = @(t) beamstep_pulse(t, 2*pi, 6*pi, 3*pi);
perPeriod = [40 80 160];
l1 = zeros(numel(sigmas), numel(perPeriod));
largest = zeros(numel(sigmas), numel(perPeriod));
for j = 1:numel(perPeriod)
  dtau = 2*pi/perPeriod(j);
  grid = beamstep_grid((0:12*perPeriod(j)).'*dtau, [0 1]);
  source = repmat(wave(grid.tau), 1, 2);
  source([1 end], :) = 0;
  result = beamstep_march(source, layered, grid, 'distance', 1, 'steps', perPeriod(j)/2, 'waveformsAt', sigmas);
  fine = (0:12*perPeriod(j)*20).'*(dtau/20);
  v = wave(fine);
  for k = 1:numel(sigmas)
    s = result.waveformSigmas(k);
    exact = characteristics(fine, v, grid.tau, s, starts, N, T, sigmas(k));
    l1(k, j) = sum(abs(result.waveforms(:, k) - exact))/sum(abs(exact));
    largest(k, j) = max(abs(result.waveforms(:, k) - exact))/max(abs(exact));
  end
end
fprintf('a lossless plane wave through two interfaces against the exact characteristics:\n');
for k = 1:numel(sigmas)
  fprintf('  sigma %.2f: relative L1 %s, largest %s\n', sigmas(k), sprintf(' %.3e', l1(k, :)), sprintf(' %.3e', largest(k, :)));
  expect_below(sprintf('sigma %.2f: -(observed L1 order)', sigmas(k)), -observed_orders(l1(k, :)), -1.7);
end
expect_below('finest grid: relative L1 error', max(l1(:, end)), 3e-4);
expect_below('finest grid: largest relative error', max(largest(:, end)), 2e-3);

% What a layered medium refuses.
water = beamstep_water(20);
refusals = {
  'layered_march:spreadingFrame', @() beamstep_march(source, layered, grid, 'frame', 'spreading')
  'layered_march:badRecord',      @() beamstep_march(source, layered, grid, 'distance', 1, 'waveformsAt', 1.5)
  'layers:badStarts',             @() beamstep_layers([0.1 0.5 0.7], media)
  'layers:badStarts',             @() beamstep_layers([0 0.5 0.5], media)
  'layers:badMedia',              @() beamstep_layers([0 0.5], {struct('K', 1, 'delta', 0, 'N', 0), media{2}})
  'layers:badSource',             @() beamstep_layers([0 0.01], {water, water}, struct('radius', 0.01), [])
  'layers:mismatch',              @() beamstep_layers([0 0.01], {water, setfield(water, 'frequency', 2e6)}, ...
                                                     struct('radius', 0.01, 'frequency', 1e6, 'pressure', 1e5), [])};
expect_refused(refusals, 'beamstep:');
fprintf('  %d layered inputs refused with their identifiers\n', size(refusals, 1));
end

function p = characteristics(fine, v, tau, s, starts, N, T, asked)
% The exact waveform at s: each value moved along its characteristic, times the T it has crossed
% (an interface at the sigma asked is not yet crossed: the incident field).
paths = max(0, min(s, [starts(2:end) Inf]) - starts);
gains = cumprod([1 T]);
crossed = sum(starts(2:end) < asked - 1e-12);
p = gains(crossed + 1)*interp1(fine - sum(N.*gains.*paths)*v, v, tau, 'spline');
end
