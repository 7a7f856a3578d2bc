function exposure_gaussian_test()
%EXPOSURE_GAUSSIAN_TEST  Each figure of beamstep_exposure against a focused Gaussian beam whose answers are known.
%   A linear Gaussian beam with its waist at zeta = 0 is started at
%   zeta = -s (s = 2 Rayleigh distances): there it converges, its phase
%   front centred at s + 1/s beyond the source. Time-harmonic, its
%   amplitude is |1/q| exp(-r^2 Re(1/q)), q = 1 - i zeta (K = 1/4, a = 1,
%   omega = 1, the exact solution of the march's linear equation, as in
%   gaussian_beam_solution). A long burst of it (2-period ramps, 12 periods
%   steady) is marched and its figures compared with what follows:
%     intensity focus at zeta = 0, z = s z_R; focal shift from the
%     geometric focus -z_R/s; -6 dB length 2 sqrt(3) z_R; -6 dB width
%     2 sqrt(ln 2) a; peak intensity 1/2 (p0^2/(rho0 c0)); p-, fundamental
%     1 at the waist; MI = p0 in MPa (1 MHz); the derated MI the largest of
%     p0 |1/q(z)| 10^(-0.3 z/20) over z (cm), by dense sampling; the pulse
%     figures from the source's own on-axis waveform (an independent
%     computation by the definition), its pulse-intensity integral raised by
%     the gain |q(-s)|^2 = 1 + s^2; SPPA = PII/PD, SPTA = PII times the
%     repetition frequency; the focal shift against itself as 'linear' is 0.
s = 2;
physical = struct('radius', 0.003, 'frequency', 1e6, 'soundSpeed', 1500, 'density', 1000, 'beta', 0, ...
                  'pressure', 1e5, 'absorption', 0);
medium = physical_coefficients(physical, 'fixed', 'handles', false);   % K = 1/4, sigma in Rayleigh distances
zR = medium.rangeScale*1e3;                                               % mm
perPeriod = 40;
periods = 20;
grid = beamstep_grid((0:periods*perPeriod).' * (2*pi/perPeriod), (0:140) * 0.05);
ramp = 2*2*pi;
first = 2*pi;
last = first + 2*ramp + 12*2*pi;
t = grid.tau;
envelope = zeros(size(t));
rising = t >= first & t < first + ramp;
envelope(rising) = sin(pi/2*(t(rising) - first)/ramp).^2;
envelope(t >= first + ramp & t <= last - ramp) = 1;
falling = t > last - ramp & t <= last;
envelope(falling) = sin(pi/2*(last - t(falling))/ramp).^2;
q = 1 + 1i*s;                                              % q(-s)
U = (1/q)*exp(-grid.r.^2/q);
source = envelope .* cos(t) * real(U) - envelope .* sin(t) * imag(U);
source([1 end], :) = 0;
problem = struct('medium', medium, 'physical', physical, 'grid', grid, 'focalLength', (s + 1/s)*medium.rangeScale, ...
                 'mediumName', 'water');
result = beamstep_march(source, medium, grid, 'distance', 2*s, 'steps', 200, 'progress', false, ...
                        'analysis', [first + ramp + 2*pi, last - ramp - 2*pi], ...
                        'maps', {'peakPositive', 'peakNegative', 'intensity', 'pulseIntensity', 'harmonics'});
frequency = 1e3;
e = beamstep_exposure(problem, result, 'repetitionFrequency', frequency, 'linear', result);

% The pulse figures of the source's on-axis waveform, by the definition.
axis = source(:, 1);
running = [0; cumsum((axis(1:end - 1).^2 + axis(2:end).^2)/2)*grid.dtau];   % trapezoids
t10 = time_at(t, running, 0.1*running(end));
t90 = time_at(t, running, 0.9*running(end));
seconds = medium.timeScale;
impedance = physical.density*physical.soundSpeed;
pii = running(end)*(1 + s^2)*physical.pressure^2*seconds/impedance/1e4;   % J/cm^2 at the waist
pd = 1.25*(t90 - t10)*seconds*1e6;                                         % us
zz = linspace(0, 2*s, 200001);   % the derating moves its maximum ahead of the waist
[derated, at] = max(physical.pressure/1e6 ./ abs(1 - 1i*(zz - s)) .* 10.^(-0.3*(zz*zR/10)/20));

% figure, computed, known, tolerance (absolute, in the figure's unit). The
% positions are held to 1 % of the focal range: the grid's dr and dtau put
% the focus 0.5 % beyond the waist here (0.28 % with dr halved, 0.38 % with
% dtau halved), as they change the march's effective K.
zTolerance = 0.01*s*zR;
table = {
  'intensityZ (mm)',            e.intensityZ,            s*zR,                         zTolerance
  'focalShift (mm)',            e.focalShift,            -zR/s,                        zTolerance
  'focalShiftLinear (mm)',      e.focalShiftLinear,      0,                            0
  'axialWidth (mm)',            e.axialWidth,            2*sqrt(3)*zR,                 zTolerance
  'lateralWidth (mm)',          e.lateralWidth,          2*sqrt(log(2))*physical.radius*1e3, 0.01*2*sqrt(log(2))*physical.radius*1e3
  'intensity (W/cm^2)',         e.intensity,             0.5*physical.pressure^2/impedance/1e4, 0.01*0.5*physical.pressure^2/impedance/1e4
  'peakNegative (MPa)',         e.peakNegative,          -0.1,                         0.001
  'peakNegativeZ (mm)',         e.peakNegativeZ,         s*zR,                         zTolerance
  'fundamental (MPa)',          e.fundamental,           0.1,                          0.001
  'fundamentalZ (mm)',          e.fundamentalZ,          s*zR,                         zTolerance
  'mechanicalIndex',            e.mechanicalIndex,       0.1,                          0.001
  'mechanicalIndexDerated',     e.mechanicalIndexDerated, derated,                     0.01*derated
  'deratedZ (mm)',              e.deratedZ,              zz(at)*zR,                    2*zTolerance   % a flatter top
  'pulseIntensityIntegral (J/cm^2)', e.pulseIntensityIntegral, pii,                    0.015*pii
  'pulseDuration (us)',         e.pulseDuration,         pd,                           0.01*pd
  'sppa (W/cm^2)',              e.sppa,                  pii/(pd*1e-6),                0.02*pii/(pd*1e-6)
  'spta (W/cm^2)',              e.spta,                  pii*frequency,                0.015*pii*frequency
};
for k = 1:size(table, 1)
  expect_near(table{k, 1}, table{k, 2}, table{k, 3}, table{k, 4});
end
continuous = beamstep_exposure(problem, result, 'continuous', true);
expect_near('spta of a continuous wave: the time average', continuous.spta, e.intensity, 0);
refusals = {
  'badResult', @() beamstep_exposure(problem, struct('maps', struct()))      % maps without their axes
  'badResult', @() beamstep_exposure(problem, struct('maps', result.maps([1 1])))
  'badLinear', @() beamstep_exposure(problem, result, 'linear', struct('maps', 1))};
expect_refused(refusals, 'beamstep:exposure:');
fprintf('exposure figures: %d against a focused Gaussian beam with known answers\n', size(table, 1) + 1);
end

function at = time_at(t, running, level)
% The time at which a non-decreasing running integral reaches level (linear between samples).
k = find(running >= level, 1);
at = t(k - 1) + (t(k) - t(k - 1))*(level - running(k - 1))/(running(k) - running(k - 1));
end
