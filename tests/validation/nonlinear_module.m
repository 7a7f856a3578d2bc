function step = nonlinear_module()
%NONLINEAR_MODULE  The nonlinear sub-step the validation runs: the module nonlinear_step.
%   step = NONLINEAR_MODULE() returns @nonlinear_step when the compiled
%   module is on the path; without it (a tree where the module is not yet
%   built) it falls back to the plain MATLAB statement of the same
%   operations, tests/octave/nonlinear_step_reference.m, which gives the
%   module's bits, and says so. Where the build has the module
%   (environment BEAMSTEP_NONLINEAR_MODULE_REQUIRED=1, set by CTest) a
%   missing module is an error instead.
if exist('nonlinear_step', 'file') == 3
  step = @nonlinear_step;
  return;
end
if strcmp(getenv('BEAMSTEP_NONLINEAR_MODULE_REQUIRED'), '1')
  error('beamstep:validation', 'the nonlinear_step module is built in this tree but not on the path');
end
addpath(fullfile(fileparts(mfilename('fullpath')), '..', 'octave'));
fprintf('  (module nonlinear_step not built: running its reference nonlinear_step_reference)\n');
step = @nonlinear_step_reference;
end
