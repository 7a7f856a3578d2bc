function p = burgers_solution(tau, sigma, N, delta, method)
%BURGERS_SOLUTION  Exact plane wave with quadratic nonlinearity and thermoviscous absorption.
%   p = BURGERS_SOLUTION(tau, sigma, N, delta) is the exact solution at
%   distance sigma of Burgers' equation in retarded time,
%       dp/dsigma = N p dp/dtau + delta d2p/dtau2,   p(0, tau) = sin(tau),
%   at the times tau (any shape; p has the shape of tau), for N real and
%   finite, delta > 0 and sigma >= 0. Its Gol'dberg number is N/delta
%   (Gamma below): the ratio of the absorption length 1/delta to the shock
%   distance 1/N. For Gamma > 1 a shock forms near N*sigma = 1 and decays.
%
%   The Cole-Hopf substitution p = (2 delta/N) d/dtau log(phi) turns the
%   equation into the heat equation dphi/dsigma = delta d2phi/dtau2 with
%   phi(0, tau) = exp(-(Gamma/2) cos(tau)). Two exact forms follow:
%   - series (Bessel functions I_n of Gamma/2, e_n = exp(-n^2 delta sigma)):
%       p = (4/Gamma) sum (-1)^(n+1) n I_n e_n sin(n tau)
%                   / (I_0 + 2 sum (-1)^n I_n e_n cos(n tau)),
%     summed until the terms fall below the rounding of I_0. At tau = 0
%     the denominator is a sum of alternating terms of size exp(Gamma/2)
%     that cancel down to about exp(-Gamma/2): the form loses Gamma/ln(10)
%     digits, a relative error of about eps*exp(Gamma) (1e-12 at
%     Gamma = 10, every digit near Gamma = 36);
%   - integral (the heat kernel; sigma > 0):
%       p = <x> / (N sigma),  <x> the mean of x = tau' - tau weighted by
%       exp(-(Gamma/2) (x^2/(2 N sigma) + cos(tau + x))),
%     both integrals taken by the trapezoid rule on |x| <= sqrt(4 delta
%     sigma (Gamma + 40)) (beyond it the weight is below exp(-40) of its
%     peak) with spacing a sixth of the narrower of the weight's two
%     widths, 2 sqrt(delta sigma) and 2/sqrt(Gamma): for an analytic,
%     decaying integrand the trapezoid error then falls below rounding.
%     Every weight is scaled by its largest, so nothing overflows.
%
%   p = BURGERS_SOLUTION(tau, sigma, N, delta, method) chooses the form:
%   'auto' (the default: series for Gamma <= 10, integral above), 'series'
%   or 'integral'. At sigma = 0 both return sin(tau). For N < 0 the
%   solution is -p(sigma, tau + pi) of the problem with |N|; for N = 0 it
%   is exp(-delta sigma) sin(tau).
%
%   Example (Gamma = 100, past the shock):
%       tau = linspace(-pi, pi, 201);
%       p = burgers_solution(tau, 3, 1, 0.01);   % a decaying sawtooth
%
%   See also FUBINI_SOLUTION, SECOND_HARMONIC_QUASILINEAR,
%   PHYSICAL_COEFFICIENTS, docs/physics.md.
if nargin < 4
  error('beamstep:burgers_solution:tooFewInputs', 'usage: p = burgers_solution(tau, sigma, N, delta[, method])');
end
if nargin < 5 || isempty(method)
  method = 'auto';
end
if ~isnumeric(tau) || ~isreal(tau) || any(~isfinite(tau(:)))
  error('beamstep:burgers_solution:badTau', 'tau must be real and finite');
end
if ~isnumeric(sigma) || ~isreal(sigma) || ~isscalar(sigma) || ~isfinite(sigma) || sigma < 0
  error('beamstep:burgers_solution:badSigma', 'sigma must be a real, finite scalar >= 0');
end
if ~isnumeric(N) || ~isreal(N) || ~isscalar(N) || ~isfinite(N)
  error('beamstep:burgers_solution:badN', 'N must be a real, finite scalar');
end
if ~isnumeric(delta) || ~isreal(delta) || ~isscalar(delta) || ~isfinite(delta) || delta <= 0
  error('beamstep:burgers_solution:badDelta', 'delta must be a real, finite scalar > 0');
end
if ~ischar(method) || ~any(strcmp(method, {'auto', 'series', 'integral'}))
  error('beamstep:burgers_solution:badMethod', 'method must be ''auto'', ''series'' or ''integral''');
end
% Full doubles from here: an integer N over a sparse delta has no operator.
sigma = full(double(sigma));
N = full(double(N));
delta = full(double(delta));
if any(abs(tau(:)) > 1e150) || sigma > 1e150
  error('beamstep:burgers_solution:badTau', ['burgers_solution: |tau| up to %g and sigma = %g: both must stay ' ...
        'within 1e150 (the phases n*tau and the heat kernel''s reach stay finite)'], max(abs(double(tau(:)))), sigma);
end
if N ~= 0 && ~(abs(N) / delta >= 1e-100)
  error('beamstep:burgers_solution:badDelta', ['burgers_solution: the Gol''dberg number N/delta = %g/%g is below ' ...
        '1e-100: the wave is exp(-delta*sigma)*sin(tau) to all digits (give N = 0)'], N, delta);
end
if ~isfinite(N / delta)
  error('beamstep:burgers_solution:badN', 'burgers_solution: the Gol''dberg number N/delta = %g/%g overflows', N, delta);
end
t = double(tau);
if sigma == 0
  p = sin(t);
  return;
end
if N == 0
  p = exp(-delta * sigma) * sin(t);
  return;
end
if N < 0
  p = -burgers_solution(t + pi, sigma, -N, delta, method);
  return;
end
goldberg = N / delta;
if strcmp(method, 'auto')
  if goldberg <= 10
    method = 'series';
  else
    method = 'integral';
  end
end
if strcmp(method, 'series')
  p = series_form(t, sigma, goldberg, delta);
else
  p = integral_form(t, sigma, N, goldberg, delta);
end
end

function p = series_form(t, sigma, goldberg, delta)
% The Bessel series; I_n scaled by exp(-Gamma/2), which cancels in the ratio.
x = goldberg / 2;
if 2*x + 41 > 1e6
  error('beamstep:burgers_solution:tooLarge', ['burgers_solution: the series needs %.0f terms (%.0f bytes a ' ...
        'term), above the bound of 1e6: use the integral method'], 2*x + 41, 8 * numel(t));
end
n = 0:ceil(2*x + 40);
weights = besseli(n, x, 1) .* exp(-(n.^2) * delta * sigma);
kept = weights >= eps(weights(1)) * 1e-3;   % the terms that can change a bit of the sums
kept(1) = true;
n = n(kept);
weights = weights(kept);
signs = (-1).^n;
numerator = zeros(size(t));
denominator = weights(1) * ones(size(t));
for j = 2:numel(n)
  numerator = numerator - signs(j) * n(j) * weights(j) * sin(n(j) * t);
  denominator = denominator + 2 * signs(j) * weights(j) * cos(n(j) * t);
end
p = (4 / goldberg) * numerator ./ denominator;
end

function p = integral_form(t, sigma, N, goldberg, delta)
% The heat-kernel average, a chunk of times at a time to bound the memory.
reach = sqrt(4 * delta * sigma * (goldberg + 40));
spacing = min(2 * sqrt(delta * sigma), 2 / sqrt(goldberg)) / 6;
count = ceil(reach / spacing);
if ~(count <= 1e7)
  error('beamstep:burgers_solution:tooLarge', ['burgers_solution: the heat-kernel average needs %g nodes (about ' ...
        '%.0f bytes), above the bound of 1e7: sigma = %g, N = %g and delta = %g are too far apart'], ...
        2*count + 1, 8 * 2^20 * 4, sigma, N, delta);
end
x = (-count:count) * (reach / count);
p = zeros(size(t));
chunk = max(1, floor(2^20 / numel(x)));
for first = 1:chunk:numel(t)
  rows = first:min(numel(t), first + chunk - 1);
  times = t(rows);
  exponent = -(goldberg / 2) * (repmat(x.^2 / (2 * N * sigma), numel(rows), 1) + cos(times(:) + x));
  weight = exp(exponent - max(exponent, [], 2));
  p(rows) = (weight * x.') ./ sum(weight, 2) / (N * sigma);
end
end
