function snapshots = nonlinear_plane_march(p, dtau, N, delta, perUnit, distances, splitting, step)
%NONLINEAR_PLANE_MARCH  March a plane wave through nonlinearity and absorption; keep snapshots.
%   snapshots = NONLINEAR_PLANE_MARCH(p, dtau, N, delta, perUnit, distances,
%   splitting, step) marches the first column of the field p (rows are
%   times at spacing dtau; a second, zero column is added for the last
%   column that the absorption modules hold) in steps of 1/perUnit through
%       dp/dsigma = N p dp/dtau + delta d2p/dtau2
%   and returns the first column at each of the distances (each a whole
%   number of steps), one column each. splitting 'strang': Mullotane over
%   half a step, step (the nonlinear sub-step) over a whole one, Mullotane
%   over the other half; 'lie': the nonlinear sub-step, then Mullrok over
%   the whole step.
rows = int32(size(p, 1));
cols = int32(2);
p = [p(:, 1), zeros(size(p, 1), 1)];
ds = 1 / perUnit;
targets = round(distances * perUnit);
snapshots = zeros(size(p, 1), numel(distances));
strang = strcmp(splitting, 'strang');
for n = 1:max(targets)
  if strang
    Mullotane(rows, cols, delta, dtau, ds/2, p);
    p = step(p, N, dtau, ds);
    p(1) = p(1);   % the modules write in place: into this array alone
    Mullotane(rows, cols, delta, dtau, ds/2, p);
  else
    p = step(p, N, dtau, ds);
    p(1) = p(1);
    Mullrok(rows, cols, delta, dtau, ds, p);
  end
  snapshots(:, targets == n) = repmat(p(:, 1), 1, sum(targets == n));
end
end
