function march_damped_focus_test()
%MARCH_DAMPED_FOCUS_TEST  'dampEvery' takes out the p- bump beyond the focus of a fine-dr Crank-Nicolson march.
%   The tried transducer at 2 MPa (1 MHz, 15 mm, focused at 60 mm, water;
%   BEAMSTEP_PROBLEM with 'refine', [0.2 0.32 0.7071]: dtau 0.031, dr 0.0020).
%   1. The fault and the remedy, on its first 700 columns (r <= 1.4 a; the
%      cheapest grid found that shows it) to sigma = 1.35 in 380 steps
%      (the problem's step): without the option Crank-Nicolson keeps the
%      shortest radial waves, which pile up by the axis beyond the focus,
%      and p- beyond sigma = 1 is at least 5 % off a reference (measured
%      14 %); with 'dampEvery', 10 it is within 1 % (measured 0.1 %). The
%      reference: the same grid, 760 steps, 'dampEvery', 10.
%   2. On the clean coarse grid of the plain rules (refine [1 1 1],
%      492x478, 299 steps to 1.5) 'dampEvery', 10 changes the fundamental,
%      p+ and p- over sigma >= 0.5 by no more than 1.1 times the march's own
%      step error there (its distance from 1193 steps; measured 0.65, 0.77,
%      1.00 times), and the damped march is no farther from the 1193 steps
%      than the plain one (5 % slack; measured 0.96, 0.88, 0.92 times).
%   About 100 s in all (the three fine marches 20 s, 23 s and 45 s).
fprintf('Damped steps beyond the focus of the 2 MPa transducer:\n');
state = warning('off', 'all');   % the narrow grid reflects at its edge alike in every march compared
restore = onCleanup(@() warning(state));
transducer = {'frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, 'medium', 'water', 'pressure', 2e6};

% 1. The fault and the remedy.
problem = beamstep_problem(transducer{:}, 'refine', [0.2 0.32 0.7071]);
cols = 700;
grid = beamstep_grid(problem.grid.tau, problem.grid.r(1:cols), problem.grid.period);
source = problem.source(:, 1:cols);
problem.source = [];
common = {'distance', 1.35, 'nearField', problem.choice.nearField, 'progress', false};
[plain, plainSeconds] = march_timed(source, problem.medium, grid, common, 380, 0);
[damped, dampedSeconds] = march_timed(source, problem.medium, grid, common, 380, 10);
reference = march_timed(source, problem.medium, grid, common, 760, 10);
ref = reference.peakNegative(1:2:end);   % at the same sigmas
beyond = plain.sigmas > 1;
without = max(abs(plain.peakNegative(beyond) - ref(beyond))./abs(ref(beyond)));
with = max(abs(damped.peakNegative(beyond) - ref(beyond))./abs(ref(beyond)));
refP = reference.peakPositive(1:2:end);
near = plain.sigmas >= 0.5 - 1e-12;
plusWithout = max(abs(plain.peakPositive(near) - refP(near)))/max(refP(near));
plusWith = max(abs(damped.peakPositive(near) - refP(near)))/max(refP(near));
fprintf(['  %dx%d, 380 steps to 1.35 against 760 damped: p- beyond sigma 1 off by %.2f %% without, %.2f %% with ' ...
         '''dampEvery'', 10; p+ over sigma >= 0.5 %.2f %% and %.2f %%; %.1f s and %.1f s a march\n'], ...
        grid.rows, grid.cols, 100*without, 100*with, 100*plusWithout, 100*plusWith, plainSeconds, dampedSeconds);
assert(without >= 0.05, 'beamstep:validation', 'without damping p- is only %.4f off: the fault is not shown', without);
assert(with <= 0.01, 'beamstep:validation', 'with dampEvery 10 p- is still %.4f off', with);

% 2. A clean coarse grid: the option within the march's own step error.
coarse = beamstep_problem(transducer{:}, 'refine', [1 1 1]);
fine = beamstep_problem(transducer{:}, 'refine', [1 1 0.25]);
options = coarse.options;
records = {'progress', false};
plain = beamstep_march(coarse.source, coarse.medium, coarse.grid, options{:}, records{:});
damped = beamstep_march(coarse.source, coarse.medium, coarse.grid, options{:}, records{:}, 'dampEvery', 10);
finer = beamstep_march(fine.source, fine.medium, fine.grid, fine.options{:}, records{:});
ratio = round(finer.steps/plain.steps);
if finer.steps ~= ratio*plain.steps
  z = plain.sigmas;
  pick = @(x) interp1(finer.sigmas, x, z);
else
  pick = @(x) x(1:ratio:end);
end
near = plain.sigmas >= 0.5 - 1e-12;
names = {'fundamental', 'p+', 'p-'};
values = {@(r) abs(r.harmonics(1, :)), @(r) r.peakPositive, @(r) r.peakNegative};
for k = 1:3
  a = values{k}(plain);
  b = values{k}(damped);
  c = pick(values{k}(finer));
  scale = max(abs(a(near)));
  change = max(abs(b(near) - a(near)))/scale;
  own = max(abs(a(near) - c(near)))/scale;
  dampedError = max(abs(b(near) - c(near)))/scale;
  fprintf('  %dx%d, %d steps, %s over sigma >= 0.5: the option changes it by %.4f; the march''s own error %.4f, damped %.4f\n', ...
          coarse.grid.rows, coarse.grid.cols, plain.steps, names{k}, change, own, dampedError);
  assert(change <= 1.1*own, 'beamstep:validation', '%s: the option changes it by %.4f, above the step error %.4f', ...
         names{k}, change, own);
  assert(dampedError <= 1.05*own, 'beamstep:validation', '%s: damped %.4f off the finer march, plain %.4f', ...
         names{k}, dampedError, own);
end
end

function [result, seconds] = march_timed(source, medium, grid, common, steps, every)
% One march of the case, and its seconds.
started = tic;
result = beamstep_march(source, medium, grid, common{:}, 'steps', steps, 'dampEvery', every);
seconds = toc(started);
end
