function p = march_beam(p, grid, beam, distance, steps, diffract, absorb, splitting)
%MARCH_BEAM  March the field from sigma = 0 to distance in equal steps.
%   p = MARCH_BEAM(p, grid, beam, distance, steps, diffract, absorb, splitting)
%   diffract: @Orberok, @Orbetane or [] (no diffraction); absorb: @Mullrok,
%   @Mullotane or [] (no absorption); splitting: 'lie' (diffraction, then
%   absorption over the whole step) or 'strang' (half an absorption step on
%   either side of the diffraction step).
p(1) = p(1);  % the modules write in place: never into the caller's copy
ds = distance/steps;
coefficient = 4*beam.K*grid.dtau;
for n = 0:steps-1
  position = n*ds;
  if strcmp(splitting, 'strang') && ~isempty(absorb)
    absorb(grid.rows, grid.cols, beam.delta, grid.dtau, ds/2, p);
  end
  if ~isempty(diffract)
    diffract(grid.rows, grid.cols, position, ds, coefficient, grid.dr, p);
  end
  if ~isempty(absorb)
    if strcmp(splitting, 'strang')
      absorb(grid.rows, grid.cols, beam.delta, grid.dtau, ds/2, p);
    else
      absorb(grid.rows, grid.cols, beam.delta, grid.dtau, ds, p);
    end
  end
end
end
