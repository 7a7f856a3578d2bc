function march_exact_marches_test()
%MARCH_EXACT_MARCHES_TEST  Lie and Strang marches against exact answers in both frames; warnings that come late.
%   A linear Gaussian beam with absorption, marched with each splitting
%   and scheme in the fixed and the spreading frame, against its exact
%   solution (gaussian_beam_solution): a first-order march must converge to
%   the right answer, not only to itself, so its error is bounded at two
%   step counts and must fall with the steps. Then the march's warnings on
%   cases that trigger them only late in the march, and not before.
exact_marches();
spreading_plane_wave();
late_warnings();
fprintf('march_exact_marches_test: passed\n');
end

function exact_marches()
period = 2*pi;
waveform = @(tau) beamstep_pulse(tau, period, 4*period, period);
grid = beamstep_grid((0:8*32).' * (period/32), (0:60) * 0.1, period);
source = beamstep_gaussian(grid, waveform, 1);
medium = struct('K', 0.25, 'delta', 0.1, 'N', 0);
distance = 1;
% Bounds on the on-axis error at 10 and 40 steps, a little above what it is:
% mostly the schemes' own, in tau and r, as N = 0 makes the terms commute.
cases = {
  'lie',    'implicit',       'fixed',     [0.055 0.018]
  'lie',    'implicit',       'spreading', [0.055 0.018]
  'lie',    'crank-nicolson', 'fixed',     [0.0085 0.0075]
  'lie',    'crank-nicolson', 'spreading', [0.0072 0.0058]
  'strang', 'implicit',       'fixed',     [0.055 0.018]
  'strang', 'crank-nicolson', 'spreading', [0.0072 0.0058]
};
for c = 1:size(cases, 1)
  [splitting, scheme, frame, bounds] = cases{c, :};
  exact = gaussian_beam_solution(grid.tau, grid.r, distance, waveform, 1, medium.K, medium.delta, frame);
  errors = zeros(1, 2);
  counts = [10 40];
  for s = 1:2
    result = beamstep_march(source, medium, grid, 'distance', distance, 'steps', counts(s), 'frame', frame, ...
                            'scheme', scheme, 'splitting', splitting, 'progress', false);
    errors(s) = max(abs(result.field(:, 1) - exact(:, 1)))/max(abs(exact(:, 1)));
  end
  label = sprintf('%s, %s, %s frame', splitting, scheme, frame);
  fprintf('  %-40s on-axis errors at 10 and 40 steps %.2e %.2e\n', label, errors);
  if any(errors > bounds) || ~(errors(2) < errors(1))
    error('beamstep:validation', '%s: on-axis errors %s against the exact beam, bounds %s', label, ...
          mat2str(errors, 3), mat2str(bounds));
  end
end
end

function spreading_plane_wave()
% Without diffraction and absorption the spreading frame steps
% p_sigma = N/(1 + sigma) p p_tau: the Fubini wave at N log(1 + sigma).
% Each nonlinear sub-step must take the mean of 1/(1 + sigma) over its own
% stretch of the step.
tau = (-128:128).' * (2*pi/256);
grid = beamstep_grid(tau, [0 1]);
source = repmat(sin(tau), 1, 2);
source([1 end], :) = 0;
medium = struct('K', 0, 'delta', 0, 'N', 0.8);
exact = fubini_solution(tau, log(2), medium.N);
for splitting = {'lie', 'strang'}
  result = beamstep_march(source, medium, grid, 'distance', 1, 'steps', 8, 'frame', 'spreading', ...
                          'splitting', splitting{1}, 'progress', false);
  error_ = max(abs(result.field(:, 1) - exact));
  fprintf('  %-40s error against Fubini at N log 2: %.2e\n', [splitting{1} ', spreading frame, N only'], error_);
  if error_ > 1.5e-3   % the nonlinear step's own error at 256 samples a period is 8e-4
    error('beamstep:validation', '%s splitting in the spreading frame: %.3g from the Fubini wave at N log(1 + sigma)', ...
          splitting{1}, error_);
  end
end
end

function late_warnings()
% Each case: a march to a short distance, before the cause arises, must
% not warn; the same march taken further must.
state = warning('off', 'all');
restore = onCleanup(@() warning(state));
% The beam widens until it reaches the outer radius (4 rms radii).
grid = beamstep_grid((0:6*32).' * (2*pi/32), (0:30) * 0.1);
source = beamstep_gaussian(grid, @(tau) beamstep_pulse(tau, 2*pi, 3*2*pi, 2*pi), 0.6);
medium = struct('K', 0.25, 'delta', 0, 'N', 0);
expect_warnings(source, medium, grid, {'distance', 0.05, 'steps', 5}, 'outerRadius', false, 'a narrow beam at the start');
expect_warnings(source, medium, grid, {'distance', 3, 'steps', 30}, 'outerRadius', true, 'a beam that reaches the edge late');
% A plane wave steepens into a shock near sigma = 1 beside Crank-Nicolson
% absorption of mesh ratio above 1 (long steps: 0.4 and 0.5).
tau = (-32:32).' * (2*pi/64);
grid = beamstep_grid(tau, [0 1]);
source = repmat(sin(tau), 1, 2);
source([1 end], :) = 0;
medium = struct('K', 0, 'delta', 0.05, 'N', 1);
expect_warnings(source, medium, grid, {'distance', 0.4, 'steps', 1}, 'crankNicolsonSteep', false, 'a smooth wave');
expect_warnings(source, medium, grid, {'distance', 2, 'steps', 4}, 'crankNicolsonSteep', true, 'a wave that steepens late');
end

function expect_warnings(source, medium, grid, options, what, expected, label)
result = beamstep_march(source, medium, grid, options{:}, 'progress', false);
if any(strcmp(result.warnings, ['beamstep:march:' what])) ~= expected
  error('beamstep:validation', '%s: warned %s; %s expected: %d', label, strjoin(result.warnings, ', '), what, expected);
end
end
