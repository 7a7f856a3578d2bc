function march_exact_values_test()
%MARCH_EXACT_VALUES_TEST  The sources, the harmonics and the exact solutions against values found another way.
%   Each function of march/ that a march or a check of one builds on is
%   held to a value it must give, found without its own formula: a
%   property (the piston's area, a burst as the derivative of its envelope
%   times a sine, the harmonics of a sum of known cosines), a limit (the
%   Fubini and Burgers waves against the implicit relation and each other,
%   the second harmonic's near field, a narrow-band Gaussian beam's axis),
%   each at more than one parameter and never only through a ratio that
%   would cancel a wrong factor.
sources();
bursts_and_pulses();
harmonics();
fubini();
burgers();
gaussian_beam();
quasilinear();
coefficients();
physical_units();
fprintf('march_exact_values_test: passed\n');
end

function sources()
grid = beamstep_grid((0:200).' * (2*pi/40), (0:150) * 0.02);
tone = @(tau) sin(tau) .* exp(-((tau - 2.5*2*pi)/(2*pi)).^2);
samples = tone(grid.tau);
for radius = [0.6 1.7]
  % Gaussian: samples times exp(-(r/a)^2), the outer column held at zero.
  p = beamstep_gaussian(grid, tone, radius);
  expected = samples * exp(-(grid.r/radius).^2);
  expected(:, end) = 0;
  check_near(p, expected, 1e-15, sprintf('beamstep_gaussian at radius %g', radius));
  % Piston: a raised cosine falling from 1 to 0 across the rim, centred on
  % b = sqrt(a^2 + 2 (w/pi)^2 - w^2/4), w the edge's width: the b whose
  % profile radiates from pi a^2 exactly, checked by quadrature below.
  [p, edge] = beamstep_piston(grid, tone, radius, 'edge', 6);
  check_near(min(0, -diff(edge)), zeros(1, numel(edge) - 1), 0, 'the piston''s edge rises somewhere');
  w = 6*grid.dr;
  b = sqrt(radius^2 + 2*(w/pi)^2 - w^2/4);
  % The same edge on a radial grid 200 times finer: its area by the
  % trapezoidal rule (error about dr^2 of the edge's curvature).
  fine = beamstep_grid(grid.tau(1:3), (0:200*(double(grid.cols) - 1)) * (grid.dr/200));
  [~, fineEdge] = beamstep_piston(fine, @(tau) 0*tau, radius, 'edge', 6*200);
  area = trapz(fine.r, fineEdge .* (2*pi*fine.r));
  check_near(area/(pi*radius^2), 1, 1e-7, sprintf('the area of a piston of radius %g', radius));
  x = min(max((grid.r - b)/w, -0.5), 0.5);
  check_near(edge, (1 - sin(pi*x))/2, 1e-15, sprintf('the piston''s edge at radius %g', radius));
  expected = samples * edge;
  expected(:, end) = 0;
  check_near(p, expected, 1e-15, sprintf('beamstep_piston at radius %g', radius));
end
% A piston wider than the grid reaches the outer column: still held at zero.
p = beamstep_piston(grid, tone, 5);
check_near(p(:, end), zeros(grid.rows, 1), 0, 'the outer column of a wide piston');
check_near(p(:, end - 1), samples, 0, 'the column inside it');
% Focused: each column is the waveform delayed by r^2/(4 K focus).
for setting = [0.05 1; 0.2 0.5]'
  [K, focus] = deal(setting(1), setting(2));
  p = beamstep_piston(grid, tone, 1, 'focus', focus, 'K', K);
  [~, edge] = beamstep_piston(grid, tone, 1);
  for k = [1 30 45]
    check_near(p(:, k), edge(k) * tone(grid.tau + grid.r(k)^2/(4*K*focus)), 1e-15, ...
                sprintf('focused piston, K = %g, focus = %g, column %d', K, focus, k));
  end
end
% A user's source: its outer column is held at zero too, the rest kept.
p = beamstep_source(grid, @(tau, r) cos(tau) * (1 + r));
expected = cos(grid.tau) * (1 + grid.r);
expected(:, end) = 0;
check_near(p, expected, 0, 'beamstep_source');
% A waveform that answers a column of times with a row: one column still.
samples = beamstep_sample_waveform(grid.tau, @(tau) tau.');
check_near(size(samples), [grid.rows 1], 0, 'beamstep_sample_waveform''s shape');
end

function bursts_and_pulses()
% A burst is d/ds [envelope(s) sin(omega s)]/omega: it starts and ends with
% zero slope and no mean. The envelope here is written with cosines.
settings = [2*pi 6 2 1.5*pi; 1 5 1.5 0.3; 3 4 0.5 -2];   % period, cycles, ramp cycles, start
for k = 1:size(settings, 1)
  [period, cycles, rampCycles, start] = deal(settings(k, 1), settings(k, 2), settings(k, 3), settings(k, 4));
  omega = 2*pi/period;
  len = cycles*period;
  ramp = rampCycles*period;
  tau = start + linspace(-0.5*period, len + 0.5*period, 3001).';
  envelope = @(s) (s > 0 & s < ramp) .* (1 - cos(pi*s/ramp))/2 + (s >= ramp & s <= len - ramp) + ...
                  (s > len - ramp & s < len) .* (1 + cos(pi*(s - len + ramp)/ramp))/2;
  g = @(tau) envelope(tau - start) .* sin(omega*(tau - start))/omega;
  h = 1e-5*period;
  derivative = (g(tau + h) - g(tau - h))/(2*h);
  f = beamstep_burst(tau, period, cycles, rampCycles, start);
  check_near(f, derivative, 1e-6, sprintf('beamstep_burst, period %g, %g cycles, ramps %g', period, cycles, rampCycles));
  [~, grid] = beamstep_burst(tau, beamstep_grid(tau, [0 1], period), cycles, rampCycles, start);
  check_near(grid.steady, start + [ramp, len - ramp], 1e-12*len, 'the burst''s steady part');
end
% A pulse: sin(2 pi (tau - centre)/period) exp(-((tau - centre)/width)^2).
for setting = [2*pi 1 0.7; 1 0.25 2; 3 -1 1.5]'
  [period, centre, width] = deal(setting(1), setting(2), setting(3));
  quarter = centre + period/4;
  check_near(beamstep_pulse(quarter, period, centre, width), exp(-(period/(4*width))^2), 1e-14, ...
              sprintf('beamstep_pulse a quarter period after its centre (period %g, width %g)', period, width));
  check_near(beamstep_pulse(centre + [-1 1]*width, period, centre, width), ...
              [-1 1]*sin(2*pi*width/period)*exp(-1), 1e-14, 'beamstep_pulse a width from its centre');
end
end

function harmonics()
% The harmonics of a sum of cosines are their complex amplitudes:
% A cos(n omega tau + phi) gives A exp(i phi) for harmonic n.
for period = [2*pi 1.7]
  omega = 2*pi/period;
  tau = (0:8*64 - 1).' * (period/64);
  w = 0.8*cos(omega*tau + 0.3) + 0.25*sin(2*omega*tau) - 0.1*cos(3*omega*tau - 1);
  A = beamstep_harmonics([w, 2*w], tau, period, 4);
  expected = [0.8*exp(0.3i); -0.25i; -0.1*exp(-1i); 0];
  check_near(A, [expected, 2*expected], 1e-12, sprintf('beamstep_harmonics, period %g', period));
end
% A window of two whole periods, the tone sounding in the first only:
% half its amplitude, exactly; the samples must be exactly the window's
% (one early or late, and the periods counted change).
period = 2*pi;
tau = (0:20*40).' * (period/40);
window = tau([81 161]).';             % periods 2 to 4
w = cos(tau) .* (tau >= window(1) - 1e-9 & tau < tau(121) - 1e-9);
A = beamstep_harmonics(w, tau, period, 2, window);
check_near(A, [0.5; 0], 1e-12, 'beamstep_harmonics over a window');
end

function fubini()
tau = linspace(-pi, pi, 257).';
for setting = [0.3 1; 0.8 1; 0.5 -1; 0.9 -0.7]'
  [sigma, N] = deal(setting(1), setting(2));
  % The lossless wave holds p = sin(tau + N sigma p) at every time.
  p = fubini_solution(tau, sigma, N);
  check_near(p, sin(tau + N*sigma*p), 1e-13, sprintf('fubini_solution, sigma %g, N %g: its implicit relation', sigma, N));
  % Its harmonics, from samples of one period: B_n = 2 J_n(n s)/(n s) of sin(n tau), s = N sigma.
  count = 512;
  t = (0:count - 1).' * (2*pi/count);
  [~, B] = fubini_solution(t, sigma, N, 5);
  sines = -2*imag(fft(fubini_solution(t, sigma, N)))/count;
  check_near(B(:), sines(2:6), 1e-10, sprintf('fubini_solution''s harmonics, sigma %g, N %g', sigma, N));
  s = N*sigma;
  check_near(B(2), 2*besselj(2, 2*s)/(2*s), 1e-14, 'the second Fubini harmonic');
end
end

function burgers()
tau = linspace(-pi, pi, 129).';
% Before the shock and with little absorption: the Fubini wave, either sign of N.
for N = [1 -1 0.6]
  p = burgers_solution(tau, 0.5, N, 1e-3);
  check_near(p, fubini_solution(tau, 0.5, N), 3e-3, sprintf('burgers_solution near the Fubini wave, N %g', N));
end
% The series and the heat-kernel integral: two forms of one solution.
for setting = [2 1 0.5; 3 1 0.2; 0.7 -1 0.1; 1.5 0.8 0.1]'   % sigma, N, delta
  [sigma, N, delta] = deal(setting(1), setting(2), setting(3));
  series = burgers_solution(tau, sigma, N, delta, 'series');
  integral = burgers_solution(tau, sigma, N, delta, 'integral');
  check_near(series, integral, 1e-6, sprintf('burgers_solution''s two forms, sigma %g, N %g, delta %g', sigma, N, delta));
end
% Nearly linear (Gol'dberg number 1e-3): exp(-delta sigma) sin(tau).
for sigma = [0.5 4]
  check_near(burgers_solution(tau, sigma, 1e-3, 1), exp(-sigma)*sin(tau), 1e-3, ...
              sprintf('burgers_solution, nearly linear, sigma %g', sigma));
end
end

function gaussian_beam()
% A long tone burst of omega = 1 from a Gaussian of radius a: on axis its
% amplitude falls as |a^2/q|, q = a^2 - 4 i K zeta (zeta = sigma in the
% fixed frame, sigma/(1 + sigma) in the spreading one), times exp(-delta sigma).
tau = (0:40*32 - 1).' * (2*pi/32);
waveform = @(tau) cos(tau) .* exp(-((tau - 20*pi)/(8*pi)).^4);
middle = abs(tau - 20*pi) < pi;
for setting = [0.5 0.25 0.7 0; 2 0.25 1.5 0.1; 1.3 0.1 0.4 0.05]'   % radius, K, sigma, delta
  [a, K, sigma, delta] = deal(setting(1), setting(2), setting(3), setting(4));
  frames = {'fixed', sigma; 'spreading', sigma/(1 + sigma)};
  for f = 1:2
    [frame, zeta] = frames{f, :};
    p = gaussian_beam_solution(tau, [0 a], sigma, waveform, a, K, delta, frame);
    q = a^2 - 4i*K*zeta;
    expected = abs(a^2/q) * exp(-delta*sigma) * [1, exp(-real(a^2/q))];
    amplitude = max(abs(p(middle, :)), [], 1);
    check_near(amplitude, expected, 1e-2*expected(1), sprintf('gaussian_beam_solution (%s), radius %g, K %g, sigma %g', ...
                frame, a, K, sigma));
  end
end
end

function quasilinear()
% Close to the source the second harmonic grows as in a plane wave,
% -i N omega sigma/2, whatever K, the radius and the frame; the first is -i.
for setting = [0.3 2 0.5 1.5; 1 0.7 2 1; 0.05 -1 1 0.5]'   % K, N, radius, omega
  [K, N, radius, omega] = deal(setting(1), setting(2), setting(3), setting(4));
  sigma = 1e-7;
  for frame = {'fixed', 'spreading'}
    [second, first] = second_harmonic_quasilinear(sigma, K, N, frame{1}, radius, omega);
    check_near(second/sigma, -0.5i*N*omega, 1e-5*abs(N*omega), sprintf('second_harmonic_quasilinear (%s), K %g, radius %g', ...
                frame{1}, K, radius));
    check_near(first, -1i, 1e-5, 'the first harmonic at the source');
  end
end
end

function coefficients()
% K = z/(2 k a^2): 1/4 at the Rayleigh distance, d/(2 k a^2) at another.
for setting = [0.01 1e6 1500; 0.02 2e6 1540]'
  [a, f, c0] = deal(setting(1), setting(2), setting(3));
  source = struct('radius', a, 'frequency', f, 'soundSpeed', c0, 'density', 1000, 'beta', 3.5, ...
                  'pressure', 1e5, 'absorption', 0.1);
  c = physical_coefficients(source, 'fixed');
  check_near(c.K, 0.25, 1e-15, 'K at the Rayleigh distance');
  source.rangeScale = 0.05;
  c = physical_coefficients(source, 'spreading');
  k = 2*pi*f/c0;
  check_near(c.K, 0.05/(2*k*a^2), 1e-15*c.K, 'K at a range scale of 5 cm');
  % The spreading frame's time shift: (1 + sigma) r^2/(4 K).
  check_near(c.timeShift(0.5, 0.3), 1.5*0.09/(4*c.K), 1e-12*c.timeShift(0.5, 0.3), 'the spreading frame''s time shift');
end
end

function physical_units()
% Air: far above its relaxation frequencies the classical term, which
% falls as 1/pressure, is all of the absorption.
for temperature = [0 20]
  ratio = air_absorption_iso9613(1e8, temperature, 50, 2*101325)/air_absorption_iso9613(1e8, temperature, 50, 101325);
  check_near(ratio, 0.5, 5e-3, sprintf('air absorption at two atmospheres, %g C', temperature));
end
% A fitted thermoviscous term: its diffusivity D absorbs D omega^2/(2 c^3),
% the f^2 part of the fitted attenuation far above the processes.
for c0 = [1500 343]
  fit = beamstep_power_law_fit(1e-12, 1.8, [1e5 1e7], c0, 'thermoviscous', true, 'processes', 2);
  q = 1e11;
  rise = fit.attenuationAt(2*q) - fit.attenuationAt(q);
  check_near(fit.diffusivity*(2*pi)^2*3*q^2/(2*c0^3), rise, 1e-6*rise, sprintf('the fitted diffusivity, c = %g', c0));
end
% SI results: z in mm, pressures in MPa, the intensity p^2/(2 rho c) in W/cm^2.
problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, 'pressure', 1e5, 'medium', 'water');
result = struct('sigmas', [0 0.5 1], 'peakPositive', [1 2 3], 'peakNegative', [-1 -3 -2], 'harmonics', [1 2i 0.5; 0 0 0], ...
                'waveforms', zeros(problem.grid.rows, 0), 'waveformSigmas', zeros(1, 0));
si = beamstep_si(problem, result);
check_near(si.z, [0 30 60], 1e-12, 'beamstep_si: z');
check_near(si.harmonics(1, :), [0.1 0.2 0.05], 1e-15, 'beamstep_si: the fundamental');
check_near(si.intensity, ([1e5 2e5 0.5e5]).^2/(2*998*1482)/1e4, 1e-12, 'beamstep_si: the intensity');
check_near([si.focus.fundamental si.focus.fundamentalZ si.focus.peakNegative si.focus.peakNegativeZ], [0.2 30 -0.3 30], 1e-12, ...
           'beamstep_si: the focus');
end

function check_near(observed, expected, tolerance, label)
% Every value within tolerance of what it must be (and of its size).
if ~isequal(size(observed), size(expected)) || any(~(abs(observed(:) - expected(:)) <= tolerance))
  error('beamstep:validation', '%s: off by up to %.3g (tolerance %.3g)', label, ...
        max(abs(observed(:) - expected(:))), tolerance);
end
end
