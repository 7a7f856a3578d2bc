% One time convention, recorded in the grid. A physical beam marched on a
% grid whose tau counts radians (the default period 2*pi) and on one whose
% tau counts periods (period 1) is the same physical march: the coefficients
% physical_coefficients derives from each grid make the on-axis pressure,
% as a function of physical time, and its harmonics agree to rounding. A
% medium or a 'period' of one convention on a grid of the other is refused.
fprintf('one time convention:\n');
source = struct('radius', 0.01, 'frequency', 1e6, 'soundSpeed', 1500, 'density', 1000, ...
                'beta', 3.5, 'pressure', 0.5e6, 'absorption', 0.025);

%% the default convention: tau = omega t, a period is 2*pi, the same bits with or without the grid
radians = beamstep_grid((0:639).' * (2*pi/40), (0:60) * 0.1);
assert(radians.period == 2*pi, 'beamstep:validation', 'the default grid period is not 2*pi');
plain = physical_coefficients(source, 'fixed');
read = physical_coefficients(source, 'fixed', radians);
names = {'K', 'delta', 'N', 'goldberg', 'timeScale', 'period'};
for k = 1:numel(names)
  assert(isequal(plain.(names{k}), read.(names{k})), 'beamstep:validation', ...
         'physical_coefficients with the default grid changes %s', names{k});
end
assert(plain.period == 2*pi && plain.timeScale == 1/(2*pi*source.frequency), 'beamstep:validation', ...
       'physical_coefficients does not take tau = omega t');

%% the same physical march in both conventions
periods = beamstep_grid(radians.tau / (2*pi), radians.r, 1);
counted = physical_coefficients(source, 'fixed', periods);
expect_near('K, delta, N scaled by 2 pi, 1/(2 pi)^2, 1/(2 pi)', ...
            [counted.K/plain.K, counted.delta/plain.delta, counted.N/plain.N] ./ [2*pi, (2*pi)^-2, 1/(2*pi)], 1, 1e-14);
expect_near('Gol''dberg number and physical time of a sample unchanged', ...
            [counted.goldberg/plain.goldberg, counted.timeScale*periods.tau(100)/(plain.timeScale*radians.tau(100))], 1, 1e-14);
marched = cell(1, 2);
grids = {radians, periods};
for k = 1:2
  grid = grids{k};
  burst = @(tau) beamstep_burst(tau, grid, 8, 2, 2*grid.period);
  p0 = beamstep_gaussian(grid, burst, 1);
  marched{k} = beamstep_march(p0, source, grid, 'distance', 0.5, 'steps', 40, 'harmonics', 2, ...
                              'analysis', [4 8]*grid.period, 'progress', false);
end
onAxis = [marched{1}.field(:, 1), marched{2}.field(:, 1)];
expect_near('on-axis pressure, period 1 against period 2 pi (max|difference| / max|p|)', ...
            max(abs(onAxis(:, 2) - onAxis(:, 1)))/max(abs(onAxis(:, 1))), 0, 1e-10);
expect_near('harmonics 1 and 2 along the axis, the same', ...
            max(abs(marched{2}.harmonics(:) - marched{1}.harmonics(:))), 0, 1e-10);

%% mixing the conventions is refused
mixed = {
  'march:periodMismatch', {beamstep_gaussian(periods, @(tau) beamstep_burst(tau, periods, 8, 2, 2), 1), plain, periods}
  'march:periodMismatch', {beamstep_gaussian(radians, @(tau) beamstep_burst(tau, radians, 8, 2, 4*pi), 1), counted, radians}
  'march:badPeriod',      {beamstep_gaussian(radians, @(tau) beamstep_burst(tau, radians, 8, 2, 4*pi), 1), plain, radians, 'period', 1}
};
for k = 1:size(mixed, 1)
  try
    beamstep_march(mixed{k, 2}{:}, 'steps', 2, 'progress', false);
    error('beamstep:validation', 'mixed conventions not refused (case %d)', k);
  catch failure
    assert(strcmp(failure.identifier, ['beamstep:' mixed{k, 1}]), 'beamstep:validation', ...
           'case %d raised %s, not beamstep:%s: %s', k, failure.identifier, mixed{k, 1}, failure.message);
  end
end
fprintf('  %d mixed cases refused\n', size(mixed, 1));
fprintf('march_time_convention_test passed\n');
