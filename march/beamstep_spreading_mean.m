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
%   position and step are real, finite doubles of one size (or either a
%   scalar), step >= 0 and position > -1, and step/(1+position) must stay
%   finite. Errors beamstep:spreading_mean:<what>: missingInput,
%   badPosition, badStep, badSize.
if nargin < 2
  error('beamstep:spreading_mean:missingInput', 'usage: factor = beamstep_spreading_mean(position, step); %d of the 2 inputs given', nargin);
end
position = real_array('position', position, -1, 'badPosition');
step = real_array('step', step, 0, 'badStep');
if ~(isscalar(position) || isscalar(step) || isequal(size(position), size(step)))
  error('beamstep:spreading_mean:badSize', ['beamstep_spreading_mean: ''position'' (%s) and ''step'' (%s) must ' ...
        'have one size, or one of them be a scalar'], mat2str(size(position)), mat2str(size(step)));
end
% log1p keeps the digits of a step much smaller than 1 + position; the
% grouping (log1p(...)/step, then times N by the caller) is part of the bits.
factor = log1p(step ./ (1 + position)) ./ step;
if any(step(:) == 0)
  atRest = 1 ./ (1 + position + 0*step);
  resting = step + 0*position == 0;
  factor(resting) = atRest(resting);
end
if ~all(isfinite(factor(:)))
  error('beamstep:spreading_mean:badPosition', ['beamstep_spreading_mean: step/(1+position) overflows: ' ...
        '1 + position must stay above step/realmax (smallest 1 + position given: %g)'], min(1 + position(:)));
end
end

function values = real_array(name, values, low, reason)
% Real, finite doubles; step >= 0, position > -1.
if ~(isa(values, 'double') && isreal(values) && all(isfinite(values(:))) && ...
     all(values(:) > low | (low == 0 & values(:) == 0)))
  dims = sprintf('%dx', size(values));
  text = sprintf('a %s %s', dims(1:end - 1), class(values));
  if (isnumeric(values) || islogical(values)) && numel(values) <= 4
    text = mat2str(values, 6);
  end
  bound = '> -1';
  if low == 0
    bound = '>= 0';
  end
  error(['beamstep:spreading_mean:' reason], 'beamstep_spreading_mean: ''%s'' must be real, finite doubles %s, not %s', ...
        name, bound, text);
end
values = full(values);
end
