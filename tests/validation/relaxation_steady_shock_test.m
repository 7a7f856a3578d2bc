function relaxation_steady_shock_test()
%RELAXATION_STEADY_SHOCK_TEST  The steady shock of one relaxation process, marched through the modules, against its exact profile.
%   dp/dsigma = N p dp/dtau + P, (1 + theta d/dtau) P = C d2p/dtau2, with no
%   thermoviscous term, between the states -p1 (early) and p1 (late): the
%   shock is symmetric, so it stands still in the retarded frame. Steady,
%   P = -N p p_tau, and one integration gives
%       p_tau (C + N theta p) = (N/2)(p1^2 - p^2),
%   fully dispersed (no jump) when C > N theta p1; its exact profile is
%       tau(p) = tau0 + (2/N) (C/p1) artanh(p/p1) - theta ln(1 - p^2/p1^2),
%   tau0 fixed by the mass int p dtau, which the march conserves (the
%   nonlinear fluxes at the two ends are equal, the relaxation term has no
%   mean). beamstep_march refuses a field that is not quiet at its ends, so
%   the test runs Strang steps of nonlinear_step and relaxation_step
%   itself: nonlinear_step holds the end rows at the two states;
%   relaxation_step counts its boundary rows as zero on the implicit side,
%   so it steps p minus the straight line through the two end states (the
%   process is linear and the line has no second difference, the step is
%   the same). From p1 tanh(tau/4), marched to sigma = 240 (the profile has
%   stopped changing: between sigma = 180 and 240 by below 1e-6 in L1).
%   Tolerances, fixed before the run (N = 1, p1 = 1, theta = 1, C = 2):
%   the L1 distance to the exact profile below 2e-3 at dtau = 0.1 and
%   falling by at least 3 when dtau is halved (second order).
%
%   Partly dispersed (C < N theta p1): where C + N theta p changes sign the
%   profile jumps from -p1 to p_b; a stationary jump of this equation keeps
%   (N/2) p^2 + (C/theta) p (P carries a delta of (C/theta) times the jump),
%   so p_b = p1 - 2C/(N theta), and the smooth part runs from p_b to p1 as
%   above; the jump sits at tau(p_b), the mass fixing tau0. Tolerances, fixed
%   before the run (N = 1, p1 = 1, theta = 1, C = 0.5: a jump from -1 to 0),
%   at dtau = 0.05: L1 distance below 3 dtau times the jump (the captured
%   shock smeared over three cells) and the jump's position (where p crosses
%   the mean of its two sides) within 2 dtau of the exact one.
N = 1;
p1 = 1;
theta = 1;
C = 2;
errors = zeros(1, 2);
spacings = [0.1 0.05];
for k = 1:2
  dtau = spacings(k);
  tau = (-40:dtau:80).';
  p = p1*tanh(tau/4);
  p(1) = -p1;
  p(end) = p1;
  [p, change] = march(p, tau, N, theta, C, dtau, 240, 0.02);
  exact = exact_profile(tau, N, p1, theta, C, dtau*sum(p));
  errors(k) = dtau*sum(abs(p - exact));
  fprintf('relaxation steady shock: dtau %.3g, L1 distance to the exact profile %.3g (the last quarter of the march moved it %.2g)\n', ...
          dtau, errors(k), change);
  if change > 1e-6
    error('beamstep:validation', 'dtau %g: the profile still moves (%.3g in L1 over the last quarter of the march)', dtau, change);
  end
end
if errors(1) > 2e-3 || errors(1)/errors(2) < 3
  error('beamstep:validation', 'L1 distances %s: expected below 2e-3 and falling by 3 or more', mat2str(errors, 3));
end

C = 0.5;
dtau = 0.05;
tau = (-40:dtau:80).';
p = p1*tanh(tau/4);
p(1) = -p1;
p(end) = p1;
[p, change] = march(p, tau, N, theta, C, dtau, 240, 0.02);
jumpTo = p1 - 2*C/(N*theta);
[exact, position] = exact_profile(tau, N, p1, theta, C, dtau*sum(p), jumpTo);
l1 = dtau*sum(abs(p - exact));
middle = (jumpTo - p1)/2;
k = find(p(1:end - 1) < middle & p(2:end) >= middle, 1);
crossing = tau(k) + dtau*(middle - p(k))/(p(k + 1) - p(k));
fprintf(['relaxation steady shock, partly dispersed: jump -%g to %g at tau %.4f (marched %.4f), ' ...
         'L1 distance %.3g (bound %.3g), moved %.2g in the last quarter\n'], p1, jumpTo, position, crossing, l1, ...
        3*dtau*(jumpTo + p1), change);
if l1 > 3*dtau*(jumpTo + p1) || abs(crossing - position) > 2*dtau || change > 1e-6
  error('beamstep:validation', 'partly dispersed: L1 %.3g (bound %.3g), jump at %.4f against %.4f (bound %.3g), moved %.3g', ...
        l1, 3*dtau*(jumpTo + p1), crossing, position, 2*dtau, change);
end
end

function [p, change] = march(p, tau, N, theta, C, dtau, distance, ds)
% Strang steps N/2 R N/2, the relaxation on p minus the line through its end states.
rows = int32(numel(p));
line = p(1) + (p(end) - p(1))*(tau - tau(1))/(tau(end) - tau(1));
steps = round(distance/ds);
before = p;
for s = 1:steps
  p = nonlinear_step(p, N, dtau, ds/2);
  q = [p - line, zeros(size(p))];
  relaxation_step(rows, int32(2), C, theta, dtau, ds, 0.5, q);
  p = q(:, 1) + line;
  p = nonlinear_step(p, N, dtau, ds/2);
  if s == round(0.75*steps)
    before = p;
  end
end
change = dtau*sum(abs(p - before));
end

function [p, position] = exact_profile(tau, N, p1, theta, C, mass, jumpTo)
% The exact profile at tau, by bisection on the monotone tau(p), placed to carry the given mass;
% with jumpTo, -p1 before the jump to jumpTo, at position.
if nargin < 7
  jumpTo = -p1;
end
at = -Inf;   % no jump
if jumpTo > -p1
  at = (2/N)*(C/p1)*atanh(jumpTo/p1) - theta*log(1 - (jumpTo/p1)^2);   % tau(jumpTo) before the shift
end
inverse = @(shift) jumped(invert(tau - shift, N, p1, theta, C), tau - shift, at, p1);
low = -20;
high = 20;
dtau = tau(2) - tau(1);
for k = 1:80   % mass falls as the shift grows
  middle = (low + high)/2;
  if dtau*sum(inverse(middle)) > mass
    low = middle;
  else
    high = middle;
  end
end
p = inverse((low + high)/2);
position = (low + high)/2 + at;
end

function p = jumped(p, t, at, p1)
% -p1 before the jump.
p(t < at) = -p1;
end

function p = invert(t, N, p1, theta, C)
% p with tau(p) = t, tau(p) = (2/N)(C/p1) artanh(p/p1) - theta ln(1 - (p/p1)^2), by bisection in p.
lower = -p1*ones(size(t));
upper = p1*ones(size(t));
for k = 1:60
  p = (lower + upper)/2;
  u = p/p1;
  below = (2/N)*(C/p1)*atanh(u) - theta*log(1 - u.^2) < t;
  lower(below) = p(below);
  upper(~below) = p(~below);
end
p = (lower + upper)/2;
end
