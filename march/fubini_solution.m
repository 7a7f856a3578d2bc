function [p, amplitudes] = fubini_solution(tau, sigma, N, harmonics)
%FUBINI_SOLUTION  Lossless plane wave before the shock: p = sin(tau + N*sigma*p).
%   p = FUBINI_SOLUTION(tau, sigma) is the exact solution at distance sigma
%   of
%       dp/dsigma = N p dp/dtau,   p(0, tau) = sin(tau),
%   with N = 1, at the times tau (any shape; p has the shape of tau). It
%   exists as a single-valued wave for |N|*sigma <= 1 (the shock forms at
%   N*sigma = 1, at tau = 0 modulo 2*pi). Each value is the root of
%   p = sin(tau + N*sigma*p), found through the phase phi = tau + N*sigma*p,
%   which solves Kepler's equation phi - N*sigma*sin(phi) = tau (Newton's
%   method kept inside the bracket |phi - tau| <= N*sigma, to a few ulps).
%
%   p = FUBINI_SOLUTION(tau, sigma, N) uses the nonlinear coefficient N
%   (real, finite, either sign; |N|*sigma <= 1).
%
%   [p, amplitudes] = FUBINI_SOLUTION(tau, sigma, N, harmonics) also returns
%   the first harmonics (a positive integer count) of Fubini's series
%       p = sum_n amplitudes(n) sin(n tau),
%       amplitudes(n) = 2 J_n(n N sigma) / (n N sigma)
%   (amplitudes(1) = 1, the rest 0, at N*sigma = 0). The series and the
%   root are independent routes to the same solution.
%
%   Example: the second harmonic at sigma = 0.5 is J_2(1)/0.5 = 0.2298:
%       [~, b] = fubini_solution([], 0.5, 1, 2);   % b(2) = 0.2298
%
%   See also BURGERS_SOLUTION, SECOND_HARMONIC_QUASILINEAR,
%   PHYSICAL_COEFFICIENTS, docs/physics.md.
if nargin < 2
  error('beamstep:fubini_solution:tooFewInputs', 'usage: p = fubini_solution(tau, sigma[, N[, harmonics]])');
end
if nargin < 3 || isempty(N)
  N = 1;
end
if nargin < 4
  harmonics = 0;
end
if ~isnumeric(tau) || ~isreal(tau) || any(~isfinite(tau(:)))
  error('beamstep:fubini_solution:badTau', 'tau must be real and finite');
end
if ~isnumeric(sigma) || ~isreal(sigma) || ~isscalar(sigma) || ~isfinite(sigma) || sigma < 0
  error('beamstep:fubini_solution:badSigma', 'sigma must be a real, finite scalar >= 0');
end
if ~isnumeric(N) || ~isreal(N) || ~isscalar(N) || ~isfinite(N)
  error('beamstep:fubini_solution:badN', 'N must be a real, finite scalar');
end
if ~isnumeric(harmonics) || ~isscalar(harmonics) || harmonics < 0 || harmonics ~= round(harmonics)
  error('beamstep:fubini_solution:badHarmonics', 'harmonics must be a non-negative integer');
end
if harmonics > 1e7
  error('beamstep:fubini_solution:tooLarge', 'harmonics = %g: %g bytes of Bessel terms, above the bound of 1e7 harmonics', ...
        harmonics, 24 * harmonics);
end
if nargout > 1 && harmonics < 1
  error('beamstep:fubini_solution:badHarmonics', 'ask for at least one harmonic with the second output');
end
N = double(N);
distance = N * double(sigma);   % signed: the root below holds for either sign of N
if abs(distance) > 1
  error('beamstep:fubini_solution:pastShock', ...
        'N*sigma = %g: the lossless wave has a shock beyond |N*sigma| = 1 (use burgers_solution)', distance);
end
t = double(tau);
% Kepler's equation phi - e sin(phi) = t, e = N*sigma: its left side is
% increasing in phi (slope 1 - e cos(phi) >= 0) and the root lies within
% |e| of t.
e = distance;
low = t - abs(e);
high = t + abs(e);
phi = t + e * sin(t);
for iteration = 1:100
  f = phi - e * sin(phi) - t;
  low(f < 0) = phi(f < 0);
  high(f > 0) = phi(f > 0);
  slope = 1 - e * cos(phi);
  next = phi - f ./ slope;
  outside = ~(next > low & next < high);   % a Newton step that leaves the bracket bisects it
  next(outside) = low(outside) / 2 + high(outside) / 2;   % (low + high)/2 without its overflow
  change = abs(next - phi);
  phi = next;
  if all(change(:) <= 4 * eps(max(1, abs(phi(:)))))
    break;
  end
end
p = sin(phi);

if nargout > 1
  n = 1:harmonics;
  if distance == 0
    amplitudes = double(n == 1);
  else
    amplitudes = 2 * besselj(n, n * distance) ./ (n * distance);
  end
end
end
