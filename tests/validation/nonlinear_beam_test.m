function nonlinear_beam_test()
%NONLINEAR_BEAM_TEST  Diffraction with weak nonlinearity: the quasi-linear second harmonic on axis.
%   A Gaussian beam, source exp(-r^2) sin(tau) under a long flat-topped
%   burst (NONLINEAR_BURST: ramps of width 8, flat over 5 periods), is
%   marched by BEAMSTEP_MARCH with Strang splitting (nonlinear_step over
%   half a step, Orbetane, nonlinear_step over half a step;
%   NONLINEAR_BEAM_MARCH) through
%       dp/dsigma = K g(sigma) Lap_r int p dtau' + N_frame(sigma) p dp/dtau
%   with K = 1 in both frames: fixed (g = 1, N_frame = N) to sigma = 0.25
%   and 0.5 (s = 4 K sigma = 1 and 2), spreading (g = (1+sigma)^-2,
%   N_frame = N/(1+sigma)) to sigma = 0.5 and 1. The complex amplitude of
%   the second harmonic on axis, 2/T int p exp(-2 i tau) dtau over the
%   whole periods of the flat part, is compared with
%   SECOND_HARMONIC_QUASILINEAR (a sign error in N flips it; its size
%   alone could not see that). The tolerance is the sum of
%   - the discretisation error: step, tau grid and radial grid are halved
%     together (dtau = 2 pi/32 and 2 pi/64, dr = 0.1 and 0.05); every part
%     of the march is of second order, so the finer error is about
%     |A_coarse - A_fine|/3; twice that is allowed;
%   - the quasi-linear approximation's own error: the neglected terms are
%     of relative size (N sigma)^2 (for the plane wave the second harmonic
%     is N sigma/2 (1 - (N sigma)^2/3 + ...); on axis the beam is no
%     stronger than the plane wave), with N = 0.02: 1e-4 at most;
%   - the envelope's error: the flat part is not a continuous wave. The
%     same measure applied to the exact linear on-axis field of the burst
%     (GAUSSIAN_BEAM_SOLUTION in the march's frame) gives its
%     relative error e1 at the fundamental; the second harmonic, driven by
%     the square of the fundamental, is allowed 3 e1 (twice for the square,
%     once for its own propagation).
%   Second, the same physical beam in both frames: the physical source
%   exp(-r^2) sin(tau) burst is marched in the fixed frame, and in the
%   spreading frame from the source mapped to it (radius x = r, time
%   theta = tau - r^2/(4K), docs/physics.md), both with N = 0.5 to
%   sigma = 0.5; the physical on-axis waveform is p_fixed and
%   p_spreading/(1+sigma). Their difference over the whole window (max
%   norm) must be within twice the sum of the two marches' predicted
%   errors, each |coarse - fine|/3 (both converge at order 2 to the same
%   physical field). A nonlinear coefficient wrong in one frame, a wrong
%   map of amplitude or of time, shows here even if the formula above
%   shared the mistake.
K = 1;
ramp = 8;
rise = 48;                         % erf(-6): the burst is 1e-17 at the window start
periods = 5;
flatStart = rise + 4*ramp;
fall = flatStart + 2*pi*periods + 4*ramp;
window = fall + 48;
levels = [1 2];

% 1. The quasi-linear second harmonic in both frames.
N = 0.02;
cases = {'fixed', [0.25 0.5], 10; 'spreading', [0.5 1], 20};
fprintf('quasi-linear second harmonic on axis: K = %g, N = %g\n', K, N);
for c = 1:size(cases, 1)
  [frame, distances, steps] = cases{c, :};
  measured = zeros(numel(levels), numel(distances));
  for j = 1:numel(levels)
    [dtau, dr] = deal(2*pi/(32*levels(j)), 0.1/levels(j));
    grid = beamstep_grid((0:round(window/dtau)).' * dtau, (0:round(8/dr)) * dr);
    source = sin(grid.tau) .* nonlinear_burst(grid.tau, rise, fall, ramp);
    p = beamstep_gaussian(grid, source, 1);
    p([1 end], :) = 0;
    onAxis = nonlinear_beam_march(p, grid, K, N, distances, steps*levels(j), frame);
    measured(j, :) = harmonic(onAxis, grid, flatStart, periods, 2);
    if j == numel(levels)
      exactLinear = zeros(grid.rows, numel(distances));
      for k = 1:numel(distances)
        exactLinear(:, k) = gaussian_beam_solution(grid.tau, 0, distances(k), source, 1, K, 0, frame);
      end
      linear = harmonic(exactLinear, grid, flatStart, periods, 1);
    end
  end
  [exact, first] = second_harmonic_quasilinear(distances, K, N, frame);
  envelope = abs(linear - first) ./ abs(first);
  for k = 1:numel(distances)
    discretisation = 2 * abs(measured(1, k) - measured(2, k)) / 3;
    quasiLinear = (N * distances(k))^2 * abs(exact(k));
    bound = discretisation + quasiLinear + 3 * envelope(k) * abs(exact(k));
    label = sprintf('%s frame, sigma = %g', frame, distances(k));
    fprintf('  %s: exact %s, marched %s and %s; envelope %.1e\n', label, complex_text(exact(k)), ...
            complex_text(measured(1, k)), complex_text(measured(2, k)), envelope(k));
    expect_below(['second harmonic (complex), ' label], abs(measured(2, k) - exact(k)), bound);
  end
end

% 2. The same physical beam marched in both frames.
N = 0.5;
distance = 0.5;
steps = 10;
fprintf('one physical beam in both frames: K = %g, N = %g, sigma = %g\n', K, N, distance);
fixed = cell(size(levels));
spreading = cell(size(levels));
for j = 1:numel(levels)
  [dtau, dr] = deal(2*pi/(32*levels(j)), 0.1/levels(j));
  grid = beamstep_grid((0:round(window/dtau)).' * dtau, (0:round(8/dr)) * dr);
  burst = @(t) sin(t) .* nonlinear_burst(t, rise, fall, ramp);
  p = beamstep_gaussian(grid, burst, 1);
  % The spreading frame's field at sigma = 0 and time theta is the physical
  % field at the time theta + x^2/(4K).
  [x, theta] = meshgrid(grid.r, grid.tau);
  q = burst(theta + x.^2/(4*K)) .* exp(-x.^2);
  p([1 end], :) = 0;
  q([1 end], :) = 0;
  q(:, end) = 0;
  fixed{j} = nonlinear_beam_march(p, grid, K, N, distance, steps*levels(j), 'fixed');
  spreading{j} = nonlinear_beam_march(q, grid, K, N, distance, steps*levels(j), 'spreading') / (1 + distance);
end
scale = max(abs(fixed{end}));
fixedError = max(abs(fixed{1} - fixed{2}(1:2:end))) / 3;
spreadingError = max(abs(spreading{1} - spreading{2}(1:2:end))) / 3;
difference = max(abs(fixed{2} - spreading{2}));
fprintf('  on-axis peak %.4f; predicted errors: fixed %.2e, spreading %.2e\n', scale, fixedError, spreadingError);
expect_below('physical on-axis waveform, fixed against spreading frame', difference, 2 * (fixedError + spreadingError));
end

function amplitudes = harmonic(onAxis, grid, flatStart, periods, n)
% 2/T int p exp(-i n tau) dtau over whole periods from the first sample at
% or after flatStart (the trapezoid rule over whole periods of a periodic
% function: a plain sum). The grid has a whole number of samples a period.
perPeriod = round(2*pi / grid.dtau);
first = find(grid.tau >= flatStart, 1);
rows = first:first + periods*perPeriod - 1;
kernel = exp(-1i * n * grid.tau(rows)).';
amplitudes = 2 * (kernel * onAxis(rows, :)) / (periods * perPeriod);
end

function text = complex_text(z)
text = sprintf('%.5f%+.5fi', real(z), imag(z));
end
