% beamstep - bit-exact MEX kernels for the sub-steps of a beam march
% Version 0.1.0 22-Dec-2026
%
% Sub-steps (compiled modules; all but nonlinear_step update their field in place)
%   Orberok                - One implicit (backward Euler) diffraction sub-step, in place.
%   Orbetane               - One Crank-Nicolson diffraction sub-step, in place.
%   Mullotane              - One Crank-Nicolson absorption sub-step, in place.
%   Mullrok                - One implicit (backward Euler) absorption sub-step, in place.
%   nonlinear_step         - One nonlinear sub-step, returned in a new array.
%   relaxation_step        - One sub-step of one relaxation process, in place.
%   nonlinear_step_in_place - One nonlinear sub-step, in place.
%
% Calling the in-place modules (help topic)
%   beamstep_in_place      - How the in-place modules update their field in place.
%
% Checking the compiled modules
%   beamstep_selftest      - Check that the compiled beamstep modules give the expected bits.
%
% Building (in the matlab folder of the source tree)
%   beamstep_build         - Compile the beamstep modules for this MATLAB or Octave.
%   beamstep_mex_arguments - The mex arguments that compile one beamstep module in MATLAB.
