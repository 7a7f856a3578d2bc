function march_joined_test()
%MARCH_JOINED_TEST  The splitting with joined nonlinear halves: its bits, its order, its agreement with Strang.
%   'strang-nonlinear-outer' runs N/2 A/2 D A/2 N/2, and where nothing
%   needs the whole field at a step's end the last half of the step and the
%   first of the next run as one nonlinear call.
%   1. Bits against a plain loop written out below, both frames and both
%      schemes, 7 steps to sigma = 0.9 with the whole field kept after step
%      3 (no join there) and waveforms after steps 3 and 5: one nonlinear
%      call of ds over [s - ds/2, s + ds/2] at each joined boundary s (in
%      the spreading frame N times the exact mean of 1/(1+sigma) over it),
%      two halves at the kept step, and the on-axis records of a joined
%      step end taken from the axis column given its half step alone.
%      Map records every third step keep those step ends unjoined: the
%      bits of the march that keeps whole fields there.
%   2. The march of march_convergence_test (K = pi, delta = 0.005,
%      N = 0.15, 10 ... 80 steps to sigma = 0.5) in both frames: the
%      differences of successive results fall at order 2 +- 0.25, and at
%      every step count the result lies within half of Strang's own error
%      there, estimated as 4/3 of its difference to the march of twice the
%      steps (measured: 0.24 to 0.28 of it).
%   3. Through the shock: the plane wave of nonlinear_burgers_test
%      (Goldberg number 100, 1024 intervals, sigma = 1, 1.5, 3): the L1
%      distance to Strang is at most half of Strang's L1 error against the
%      exact Cole-Hopf solution (measured: 0.09 to 0.16 of it), and the
%      joined march's own error is within 1.1 times Strang's.
%   Under valgrind (the memcheck stage) 2. runs in the fixed frame with 10,
%   20 and 40 steps, 3. on 256 intervals to sigma = 1.5.

% 1. Bits against a plain loop.
grid = beamstep_grid((0:299)'/40, (0:40)*0.2);
source = beamstep_gaussian(grid, @(tau) beamstep_burst(tau, 1, 3, 1, 1.5), 1);
medium = struct('K', 0.5, 'delta', 0.004, 'N', 1.5);
steps = 7;
ds = 0.9/steps;
kept = 3;                            % the whole field is kept here: no join
shockWarning = warning('off', 'beamstep:march:sigmaStepShock');   % 7 steps: the bits are the point
restoreShock = onCleanup(@() warning(shockWarning));
schemes = {'crank-nicolson', @Orbetane, @Mullotane, -ds/2; 'implicit', @Orberok, @Mullrok, -ds};
mean_of = @(s, h) log1p(h/(1 + s))/h;
for frame = {'fixed', 'spreading'}
  fixed = strcmp(frame{1}, 'fixed');
  for m = 1:size(schemes, 1)
    [scheme, diffract, absorb, fixedPosition] = schemes{m, :};
    result = beamstep_march(source, medium, grid, 'frame', frame{1}, 'scheme', scheme, ...
                            'splitting', 'strang-nonlinear-outer', 'distance', 0.9, 'steps', steps, ...
                            'waveformsAt', [3 5]*ds, 'fieldsAt', kept*ds, 'progress', false);
    joinAfter = [true(1, steps - 1) false];
    joinAfter(kept) = false;
    p = source;
    p(1) = p(1);
    sigma = 0;
    peaks = zeros(1, steps + 1);
    peaks(1) = max(p(:, 1));
    waveforms = zeros(grid.rows, 2);
    for n = 1:steps
      start = sigma;
      position = fixedPosition;
      if ~fixed
        position = start;
      end
      if n > 1 && joinAfter(n - 1)
        from = start - ds/2;
        h = ds;                      % the owed half and this step's first, one call
      else
        from = start;
        h = ds/2;
      end
      p = nonlinear_step(p, medium.N*spreading(fixed, mean_of, from, h), grid.dtau, h);
      absorb(grid.rows, grid.cols, medium.delta, grid.dtau, ds/2, p);
      diffract(grid.rows, grid.cols, position, ds, 4*medium.K*grid.dtau, grid.dr, p);
      absorb(grid.rows, grid.cols, medium.delta, grid.dtau, ds/2, p);
      half = medium.N*spreading(fixed, mean_of, start + ds/2, ds/2);
      if joinAfter(n)
        onAxis = nonlinear_step(p(:, 1), half, grid.dtau, ds/2);   % the records' side copy
      else
        p = nonlinear_step(p, half, grid.dtau, ds/2);
        onAxis = p(:, 1) + 0;
      end
      sigma = start + ds;
      peaks(n + 1) = max(onAxis);
      if any([3 5] == n)
        waveforms(:, [3 5] == n) = onAxis;
      end
      if n == kept
        field = p + 0;
      end
    end
    label = sprintf('%s frame, %s', frame{1}, scheme);
    if ~same_bits(result.field, p) || ~same_bits(result.peakPositive, peaks) || ...
       ~same_bits(result.waveforms, waveforms) || ~same_bits(result.fields, field)
      error('beamstep:validation', '%s: the joined march does not give the bits of the plain loop', label);
    end
  end
end
fprintf('  bits: the joined march is the plain loop of one nonlinear call a boundary, both frames and schemes\n');
% Map records read the whole field: every third step end is then kept
% unjoined, exactly as whole fields kept there would keep it.
mapped = beamstep_march(source, medium, grid, 'splitting', 'strang-nonlinear-outer', 'distance', 0.9, ...
                        'steps', steps, 'maps', 'peakPositive', 'mapEvery', 3, 'progress', false);
kept = beamstep_march(source, medium, grid, 'splitting', 'strang-nonlinear-outer', 'distance', 0.9, ...
                      'steps', steps, 'fieldsAt', [3 6]*ds, 'progress', false);
joined = beamstep_march(source, medium, grid, 'splitting', 'strang-nonlinear-outer', 'distance', 0.9, ...
                        'steps', steps, 'progress', false);
if ~same_bits(mapped.field, kept.field) || ~same_bits(mapped.peakPositive, kept.peakPositive) || ...
   same_bits(mapped.field, joined.field)
  error('beamstep:validation', 'map records do not keep their step ends unjoined as whole-field records do');
end
fprintf('  maps every 3rd step: the bits of whole fields kept there, not those of the march joined throughout\n');

% 2. Order, and agreement with Strang within Strang's own error.
medium = struct('K', pi, 'delta', 0.005, 'N', 0.15);
grid = beamstep_grid((0:400).' / 40, (0:60) * 0.1);
source = beamstep_gaussian(grid, @(tau) beamstep_burst(tau, 1, 6, 2, 1), 1);
pulse = grid.tau <= 8;
steps = 10 * 2.^(0:3);
frames = {'fixed', 'spreading'};
if under_valgrind()
  steps = steps(1:3);                % the memcheck stage: a fifth of the module calls
  frames = frames(1);
end
for frame = frames
  joined = cell(size(steps));
  strang = cell(size(steps));
  for j = 1:numel(steps)
    joined{j} = march_to(source, medium, grid, steps(j), frame{1}, 'strang-nonlinear-outer');
    strang{j} = march_to(source, medium, grid, steps(j), frame{1}, 'strang');
  end
  differences = zeros(1, numel(steps) - 1);
  ratios = zeros(1, numel(steps) - 1);
  for j = 1:numel(differences)
    differences(j) = largest(joined{j}(pulse, :) - joined{j+1}(pulse, :));
    ratios(j) = largest(joined{j}(pulse, :) - strang{j}(pulse, :)) / ...
                (4/3*largest(strang{j}(pulse, :) - strang{j+1}(pulse, :)));
  end
  fprintf('  %s frame: differences %s\n', frame{1}, sprintf(' %.3e', differences));
  expect_near(sprintf('joined, %s frame, order in sigma', frame{1}), observed_orders(differences), 2, 0.25);
  expect_below(sprintf('joined - strang over strang''s error, %s', frame{1}), ratios, 0.5);
end

% 3. Through the shock, against the exact solution.
N = 1;
delta = N/100;
intervals = 1024;
distances = [1 1.5 3];
if under_valgrind()
  intervals = 256;                   % the memcheck stage: a sixteenth of the module calls
  distances = [1 1.5];
end
dtau = 2*pi/intervals;
tau = -pi + (0:intervals).' * dtau;
wave = sin(tau);
wave([1 end]) = 0;
perUnit = 2*ceil(1.25/dtau);
strang = nonlinear_plane_march(wave, tau, N, delta, perUnit, distances, 'strang');
joined = plane_march_joined(wave, tau, N, delta, perUnit, distances);
for k = 1:numel(distances)
  exact = burgers_solution(tau, distances(k), N, delta);
  ownError = l1_norm(strang(:, k) - exact, dtau);
  label = sprintf('sigma = %g', distances(k));
  expect_below(['joined - strang over strang''s L1 error, ' label], l1_norm(joined(:, k) - strang(:, k), dtau)/ownError, 0.5);
  expect_below(['joined L1 error over strang''s, ' label], l1_norm(joined(:, k) - exact, dtau)/ownError, 1.1);
end
end

function factor = spreading(fixed, mean_of, from, h)
% The nonlinear sub-step's factor: 1, or the exact mean of 1/(1+sigma) over [from, from + h].
factor = 1;
if ~fixed
  factor = mean_of(from, h);
end
end

function field = march_to(source, medium, grid, steps, frame, splitting)
% The field at sigma = 0.5.
result = beamstep_march(source, medium, grid, 'distance', 0.5, 'steps', steps, 'frame', frame, ...
                        'splitting', splitting, 'progress', false);
field = result.field;
end

function snapshots = plane_march_joined(wave, tau, N, delta, perUnit, distances)
% nonlinear_plane_march's march in the joined splitting.
steps = max(round(distances * perUnit));
result = beamstep_march([wave(:), zeros(numel(wave), 1)], struct('K', 0, 'delta', delta, 'N', N), ...
                        beamstep_grid(tau, [0 1]), 'splitting', 'strang-nonlinear-outer', ...
                        'distance', steps/perUnit, 'steps', steps, 'waveformsAt', distances, 'progress', false);
snapshots = result.waveforms;
end

function value = largest(values)
% The largest |value|.
value = max(abs(values(:)));
end

function same = same_bits(a, b)
% Equal to the bit.
same = isequal(size(a), size(b)) && isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
end
