function onAxis = nonlinear_beam_march(p, grid, K, N, distances, steps, frame, step)
%NONLINEAR_BEAM_MARCH  March a beam through diffraction and nonlinearity; on-axis snapshots.
%   onAxis = NONLINEAR_BEAM_MARCH(p, grid, K, N, distances, steps, frame,
%   step) marches the field p (rows: times grid.tau; columns: radii grid.r)
%   from sigma = 0 to max(distances) in the given number of equal steps of
%       dp/dsigma = K g(sigma) Lap_r int p dtau' + N_frame(sigma) p dp/dtau
%   by Strang splitting: the nonlinear sub-step (step, e.g. @nonlinear_step)
%   over half a step, Orbetane over the step, the nonlinear sub-step over
%   the other half. frame 'fixed': g = 1 (position = -step/2 makes
%   Orbetane's geometry factor exactly 1) and N_frame = N; 'spreading':
%   g = (1+sigma)^-2 (position = sigma at the step's start) and
%   N_frame = N/(1+sigma), each half sub-step given the exact mean of
%   N/(1+sigma) over its own half. Returns the on-axis column at each of
%   the distances (each a whole number of steps).
ds = max(distances) / steps;
targets = round(distances / ds);
coefficient = 4 * K * grid.dtau;
onAxis = zeros(numel(grid.tau), numel(distances));
for n = 0:steps-1
  sigma = n * ds;
  if strcmp(frame, 'fixed')
    position = -ds/2;
    first = N;
    second = N;
  else
    position = sigma;
    first = N * log1p((ds/2) / (1 + sigma)) / (ds/2);
    second = N * log1p((ds/2) / (1 + sigma + ds/2)) / (ds/2);
  end
  p = step(p, first, grid.dtau, ds/2);
  p(1) = p(1);   % Orbetane writes in place: into this array alone
  Orbetane(grid.rows, grid.cols, position, ds, coefficient, grid.dr, p);
  p = step(p, second, grid.dtau, ds/2);
  onAxis(:, targets == n + 1) = repmat(p(:, 1), 1, sum(targets == n + 1));
end
end
