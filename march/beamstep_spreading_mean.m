function factor = beamstep_spreading_mean(position, step)
%BEAMSTEP_SPREADING_MEAN  Mean of 1/(1+sigma) over a sub-step: the spreading frame's nonlinear factor.
%   factor = BEAMSTEP_SPREADING_MEAN(position, step) is the mean of
%   1/(1+sigma) from sigma = position to position + step,
%       log1p(step/(1+position))/step    (1/(1+position) where step = 0),
%   elementwise. In the spreading frame the nonlinear sub-step from
%   position over step takes N*factor: the exact mean of N/(1+sigma) makes
%   the sub-step exact in sigma (N/(1+position+step/2) differs by
%   O(step^2)). BEAMSTEP_MARCH and PHYSICAL_COEFFICIENTS use it.
%
%   Example:
%       beamstep_spreading_mean(0, 1)     % log(2) = 0.6931
%
%   See also beamstep_splitting, beamstep_march, physical_coefficients.
% log1p keeps the digits of a step much smaller than 1 + position; the
% grouping (log1p(...)/step, then times N by the caller) is part of the bits.
factor = log1p(step ./ (1 + position)) ./ step;
if any(step(:) == 0)
  atRest = 1 ./ (1 + position + 0*step);
  resting = step + 0*position == 0;
  factor(resting) = atRest(resting);
end
end
