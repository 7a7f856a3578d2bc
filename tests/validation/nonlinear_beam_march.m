function onAxis = nonlinear_beam_march(p, grid, K, N, distances, steps, frame)
%NONLINEAR_BEAM_MARCH  March a beam through diffraction and nonlinearity; on-axis snapshots.
%   onAxis = NONLINEAR_BEAM_MARCH(p, grid, K, N, distances, steps, frame)
%   marches the field p (rows: times grid.tau; columns: radii grid.r) from
%   sigma = 0 to max(distances) in the given number of equal steps of
%       dp/dsigma = K g(sigma) Lap_r int p dtau' + N_frame(sigma) p dp/dtau
%   with BEAMSTEP_MARCH (Strang splitting, Crank-Nicolson: nonlinear_step
%   over half a step, Orbetane over the step, nonlinear_step over the other
%   half) in the frame 'fixed' (g = 1, N_frame = N) or 'spreading'
%   (g = (1+sigma)^-2, N_frame = N/(1+sigma)). Returns the on-axis column
%   at each of the distances (each a whole number of steps).
result = beamstep_march(p, struct('K', K, 'delta', 0, 'N', N), grid, 'frame', frame, ...
                        'distance', max(distances), 'steps', steps, 'waveformsAt', distances, 'progress', false);
onAxis = result.waveforms;
end
