function ratio = relaxation_burst_ratio(processes, delta, dtau, distance, steps, scheme, harmonics)
%RELAXATION_BURST_RATIO  Harmonics of a long plane burst after a linear relaxing march, over those of the source.
%   ratio = RELAXATION_BURST_RATIO(processes, delta, dtau, distance, steps, scheme, harmonics)
%   marches a plane burst (20 periods of sum_h sin(h tau)/h, h = 1 ..
%   harmonics, smooth ramps of 2 periods, a quiet stretch of 6 times the
%   longest relaxation time after it) with beamstep_march over distance in
%   equal steps: absorption delta and one relaxation process a row of
%   processes ([C theta]), no diffraction, no nonlinearity, in the scheme
%   given. It returns the complex ratios of harmonics 1 .. harmonics of the
%   on-axis waveform at the end to those at the start, over the whole
%   periods of the flat part.
periods = 20;
ramp = 2;
quiet = max(6*max(processes(:, 2)), 4*pi);
T = 2*pi*periods;
tau = (-4*pi:dtau:(T + quiet)).';
rise = min(1, max(0, min(tau/(2*pi*ramp), (T - tau)/(2*pi*ramp))));
drive = zeros(size(tau));
for h = 1:harmonics
  drive = drive + sin(h*tau)/h;
end
grid = beamstep_grid(tau, [0 1]);
source = repmat((rise.^2.*(3 - 2*rise)).*drive, 1, 2);
medium = struct('K', 0, 'delta', delta, 'N', 0, 'theta', processes(:, 2).', 'C', processes(:, 1).');
flat = [2*pi*(ramp + 4), 2*pi*(periods - ramp - 1) - dtau/2];
result = beamstep_march(source, medium, grid, 'distance', distance, 'steps', steps, 'scheme', scheme, ...
                        'period', 2*pi, 'harmonics', harmonics, 'analysis', flat, 'progress', false);
ratio = result.harmonics(:, end)./result.harmonics(:, 1);
end
