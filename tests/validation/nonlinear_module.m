function step = nonlinear_module()
%NONLINEAR_MODULE  The nonlinear sub-step the validation runs: the module nonlinear_step.
%   step = NONLINEAR_MODULE() returns @nonlinear_step when the compiled
%   module is on the path; without it (a tree where the module is not yet
%   built) it falls back to the plain MATLAB statement of the same
%   operations, tests/octave/nonlinear_step_reference.m, which gives the
%   module's bits, and says so.
if exist('nonlinear_step', 'file') == 3
  step = @nonlinear_step;
  return;
end
addpath(fullfile(fileparts(mfilename('fullpath')), '..', 'octave'));
fprintf('  (module nonlinear_step not built: running its reference nonlinear_step_reference)\n');
step = @nonlinear_step_reference;
end
