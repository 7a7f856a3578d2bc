function [energy, moment] = column_energy(p, tau)
%COLUMN_ENERGY  Each column's energy sum(p.^2, 1) and first moment tau.' * p.^2, without a field-sized temporary.
%   [energy, moment] = COLUMN_ENERGY(p, tau) squares a block of columns at
%   a time (about 8 MB), so that a march, which holds one field, never
%   holds a second one for its checks. Each column's sums are those of
%   the whole-field expressions: a column is summed alone either way.
%
%   See also beamstep_march.
cols = size(p, 2);
block = max(1, floor(2^20/max(1, size(p, 1))));
energy = zeros(1, cols);
moment = zeros(1, cols);
for first = 1:block:cols
  k = first:min(cols, first + block - 1);
  squares = p(:, k).^2;
  energy(k) = sum(squares, 1);
  if nargout > 1
    moment(k) = tau.' * squares;
  end
end
end
