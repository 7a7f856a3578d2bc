function varargout = nonlinear_step(varargin)
%nonlinear_step  One nonlinear sub-step, returned in a new array.
%
%   q = nonlinear_step(p, N, dtau, dsigma)
%
%   Advances the lossless quadratic nonlinearity
%       dp/dsigma = N * p * dp/dtau
%   by dsigma down every column of the real matrix p and returns the result
%   in a new array q of the same size; p itself is left untouched. Rows are
%   time samples at spacing dtau, columns are independent (radial positions,
%   as for the other modules). The first and last rows are held; every
%   column, the last included, is advanced (the diffraction modules hold the
%   last column at zero, this step does not).
%
%   p       real, full double matrix, finite values only
%   N       real double, finite: the nonlinear coefficient (any sign; 0
%           returns p unchanged)
%   dtau    real double, positive and finite: the row spacing in tau
%   dsigma  real double, zero or positive and finite: the step in sigma
%
%   Only the first element of N, dtau and dsigma is used; inputs after
%   dsigma are ignored. A matrix with fewer than 3 rows, dsigma = 0, N = 0 or
%   a field of zeros is returned unchanged (a copy).
%
%   Sign: with p(0, tau) = sin(tau) and N = 1 the solution before a shock
%   forms (sigma < 1) is p = sin(tau + sigma*p), the waveform of Fubini's
%   series: for N > 0 positive values move towards earlier tau.
%
%   Scheme: a conservative, shock-capturing finite-volume step of
%   dp/dsigma + d/dtau(-N*p^2/2) = 0: MUSCL reconstruction with the
%   monotonised-central limiter, the exact Godunov flux, and two-stage
%   strong-stability-preserving Runge-Kutta (Heun) in sigma; second order
%   where the waveform is smooth, shocks captured without oscillation.
%
%   Stability: the call takes M equal sub-steps, one M for the whole field,
%   from the largest value max|p|, so that the Courant number of each is
%       |N| * max|p| * (dsigma/M) / dtau <= 0.5.
%   A dsigma that would need more than 1e6 sub-steps is refused with an
%   error that says which dsigma would do. Every column gets the same
%   operations, so the result does not depend on which columns are passed
%   together.
%
%   The arithmetic is fixed operation by operation (docs/nonlinear_step.md
%   in the source tree), so the bits are the same on every platform. What N,
%   tau and sigma are for a physical beam, and how this step joins the
%   diffraction and absorption sub-steps of a march, is in docs/physics.md.
%
%   Example:
%       tau = linspace(0, 2*pi, 513)';
%       p = sin(tau) * ones(1, 4);
%       q = nonlinear_step(p, 1, tau(2) - tau(1), 0.5);   % p is unchanged
%
%   A bad call raises an error with identifier beamstep:nonlinear_step:<reason>
%   and leaves p as it was: tooFewInputs, outputRequired (called without an
%   output: the result would be lost), tooManyOutputs, fieldNotDouble (p not
%   a real, full double array), fieldNotMatrix (more than 2 dimensions),
%   parameterNotDouble (N, dtau or dsigma not a real, full, non-empty
%   double), badParameter (N not finite, dtau not positive and finite,
%   dsigma negative or not finite, dsigma/dtau overflowing), fieldNotFinite
%   (p holds NaN or Inf: the sub-step count needs max|p|), fieldTooLarge
%   (values so large, near 1e154 with N = 1, that the fluxes would overflow;
%   the step is the same for p*s and N/s), tooManySubsteps, outOfMemory
%   (the output or the work memory could not be had, in Octave also when
%   its own allocator refuses the output; in MATLAB a refused output ends
%   the call with MATLAB's own out-of-memory error, which no module can
%   catch).
%
%   Memory: the output is a new array of the size of p, and the host may
%   copy it once more on the way back (Octave does), so a call needs about
%   three times the memory of p at its peak.
%
%   This file holds the help text; the compiled module beside it (built by
%   beamstep_build) is what runs. Without the module this file raises
%   beamstep:nonlinear_step:notBuilt.
%
%   See also Orbetane, Orberok, Mullotane, Mullrok, beamstep_build.
error('beamstep:nonlinear_step:notBuilt', ['The nonlinear_step module is not built for this host. ' ...
      'Run beamstep_build (in the matlab folder of the beamstep source tree) to compile the modules.']);
