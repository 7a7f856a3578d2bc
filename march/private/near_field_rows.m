function sequence = near_field_rows(sequence, start, ds, reach)
%NEAR_FIELD_ROWS  A step's diffraction rows cut into graded sub-steps near the source.
%   sequence = NEAR_FIELD_ROWS(sequence, start, ds, reach) returns the rows
%   {term, offset, fraction} of the step from sigma = start of size ds with
%   each diffraction row cut into m equal rows, where
%       m = min(4, ceil((reach/(start + ds/2))^2))
%   while start < reach (m = 1, the rows as they are, beyond; reach = 0:
%   never). m is a function of sigma alone, so halving ds halves every
%   sub-step and the march keeps the order of its scheme.
%
%   Why: the part of a piston's edge wave that meets the axis at sigma
%   left the edge along the ray to that point, with a radial wavenumber
%   that a diffraction step h turns by theta = g h/sigma^2, g = omega
%   a^2/(4 K) (the focal gain G when d = 1). Crank-Nicolson's phase error is
%   second order in h only once theta is well below 1, and these waves
%   travel the whole way from the source: a damped start of a few steps
%   leaves them as they are, sub-steps over [0, reach] make theta at most
%   g ds/reach^2 there (4 times less than a whole step below reach/2).
%   docs/near_field_orders.md measures it.
%
%   See also beamstep_march, beamstep_substeps.
if ~(reach > 0 && start < reach)
  return;
end
m = min(4, ceil((reach/(start + ds/2))^2));
if m < 2
  return;
end
cut = cell(0, 3);
for k = 1:size(sequence, 1)
  if strcmp(sequence{k, 1}, 'diffraction')
    fraction = sequence{k, 3}/m;
    rows = [repmat({'diffraction'}, m, 1), num2cell(sequence{k, 2} + (0:m - 1).'*fraction), repmat({fraction}, m, 1)];
    cut = [cut; rows]; %#ok<AGROW>
  else
    cut = [cut; sequence(k, :)]; %#ok<AGROW>
  end
end
sequence = cut;
end
