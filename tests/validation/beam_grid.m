function grid = beam_grid(dtau, dr, window, outer)
%BEAM_GRID  Uniform grid of the field: times 0:dtau:window (rows), radii 0:dr:outer (columns).
grid.dtau = dtau;
grid.dr = dr;
grid.tau = (0:round(window/dtau)).' * dtau;
grid.r = (0:round(outer/dr)) * dr;
grid.rows = int32(numel(grid.tau));
grid.cols = int32(numel(grid.r));
end
