function record = march_sweep_case(amplitude)
%MARCH_SWEEP_CASE  One march of the sweep test: peak pressures and final on-axis waveform, as one column.
%   record = MARCH_SWEEP_CASE(amplitude) marches a small Gaussian beam of
%   the given amplitude with all three effects to sigma = 0.5 in 20 steps.
%   A function file of its own, so that parcellfun's workers find it.
grid = beamstep_grid((0:400).' / 40, (0:60) * 0.1);
source = beamstep_gaussian(grid, @(tau) amplitude*beamstep_burst(tau, 1, 6, 2, 1), 1);
medium = struct('K', pi, 'delta', 0.005, 'N', 0.15);
result = beamstep_march(source, medium, grid, 'distance', 0.5, 'steps', 20, 'progress', false);
record = [result.peakPositive(:); result.peakNegative(:); result.field(:, 1)];
end
