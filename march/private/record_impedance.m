function [scales, impedance] = record_impedance(problem, result, caller)
%RECORD_IMPEDANCE  The scales of a problem and the impedance of each record of its march, for reading it in SI.
%   [scales, impedance] = RECORD_IMPEDANCE(problem, result, caller) returns
%   scales, the coefficients that hold pressureScale, rangeScale,
%   radiusScale and timeScale (problem.medium, or its first layer: every
%   layer has the same), and impedance, 1-by-numel(result.sigmas), rho0 c0
%   in kg/(m^2 s) of the medium each record of result is in: the problem's
%   one medium, or for a layered problem (BEAMSTEP_PROBLEM with a list of
%   layers) the layer result.layer gives (an interface's record is the
%   incident field, in the layer before it). Errors
%   beamstep:<caller>:<what>:
%     layeredResult  a result of several layers with a problem of one
%                    medium: the later layers' impedances are not known
%     badResult      a layered problem's result without a layer for each
%                    record, or of layers the problem does not have
%     badFrame       a result of the spreading frame: its records are
%                    L p at the radius L x, not the pressure
%
%   See also beamstep_si, beamstep_exposure, beamstep_layered_march.
if ~(isstruct(result) && isscalar(result) && isfield(result, 'sigmas'))
  error(['beamstep:' caller ':badResult'], 'beamstep_%s: ''result'' must come from beamstep_march', caller);
end
records = numel(result.sigmas);
if isfield(result, 'frame') && ischar(result.frame) && strcmp(result.frame, 'spreading')
  error(['beamstep:' caller ':badFrame'], ['beamstep_%s: the result is of the spreading frame: its records are ' ...
        'L p at the radius L x; march the problem in the fixed frame'], caller);
end
medium = problem.medium;
if isstruct(medium) && isscalar(medium) && isfield(medium, 'layers')
  scales = medium.layers{1};
  count = numel(medium.impedance);
  if ~(isfield(result, 'layer') && isnumeric(result.layer) && numel(result.layer) == records && ...
       all(result.layer(:) >= 1 & result.layer(:) <= count & result.layer(:) == round(result.layer(:))))
    error(['beamstep:' caller ':badResult'], ['beamstep_%s: ''result'' must be a march of the problem''s %d ' ...
          'layers, with the layer of each record (result.layer)'], caller, count);
  end
  impedance = reshape(medium.impedance(result.layer), 1, []);
  return;
end
if isfield(result, 'layer') && numel(unique(result.layer)) > 1
  error(['beamstep:' caller ':layeredResult'], ['beamstep_%s: the result is of a layered march, but the problem ' ...
        'holds one medium: the later layers'' intensities would need their own impedances; set the layers up ' ...
        'with beamstep_problem(..., ''medium'', layers)'], caller);
end
scales = medium;
impedance = repmat(problem.physical.density*problem.physical.soundSpeed, 1, records);
end
