function march_near_field_test()
%MARCH_NEAR_FIELD_TEST  A focused piston's on-axis near field at second order with graded diffraction sub-steps.
%   A piston focused at sigma = 1 with G = 7.85 (the tried 1 MHz, 15 mm,
%   60 mm transducer in water), linear, Crank-Nicolson, marched to
%   sigma = 0.6 with 120, 240 and 480 steps (the step of 300, 600 and 1200
%   to 1.5) against 1920. The error of the on-axis fundamental at sigma,
%   over the reference's largest along the axis:
%   1. with whole steps it converges at first order at sigma = 0.2 (observed
%      order below 1.5 from 120 to 240 steps): the edge's wave that meets
%      the axis there is turned by G ds/sigma^2 = 0.98 rad a step;
%   2. with 'nearField', 0.4 (graded sub-steps over sigma < 0.4) the
%      observed orders at sigma = 0.2 and 0.4 are at least 1.8 and at
%      sigma >= 0.5 the error is nowhere above the whole steps' (5 % slack);
%   3. a reach of 0 is the plain march, bit for bit, and a march split in
%      two (continued) has the bits of the whole one with the sub-steps.
fprintf('Near field of a focused piston:\n');
G = 7.85;
K = 1/(4*G);
dr = 0.01;
grid = beamstep_grid((0:14*40).' * (2*pi/40), (0:round(2/dr)) * dr);
[~, grid] = beamstep_burst(grid.tau, grid, 8, 2, 4*pi);
medium = struct('K', K, 'delta', 0, 'N', 0);
source = beamstep_piston(grid, @(t) beamstep_burst(t, grid, 8, 2, 4*pi), 1, 'focus', 1, 'K', K);
state = warning('off', 'all');   % the narrow grid: reflection is the same in every march compared
restore = onCleanup(@() warning(state));
distance = 0.6;
steps = [120 240 480];
at = [0.2 0.4];
orders = struct();
errors = struct();
for reach = [0 0.4]
  name = sprintf('reach%d', round(10*reach));
  reference = on_axis(source, medium, grid, distance, 8*steps(end)/2, reach);
  scale = max(abs(reference));
  e = zeros(numel(at) + 1, numel(steps));
  for k = 1:numel(steps)
    value = on_axis(source, medium, grid, distance, steps(k), reach);
    ref = reference(1:(4*steps(end)/steps(k)):end);
    sigmas = (0:steps(k))*(distance/steps(k));
    for j = 1:numel(at)
      [~, n] = min(abs(sigmas - at(j)));
      e(j, k) = abs(value(n) - ref(n))/scale;
    end
    e(end, k) = max(abs(value(sigmas >= 0.5 - 1e-12) - ref(sigmas >= 0.5 - 1e-12)))/scale;
  end
  errors.(name) = e;
  orders.(name) = log2(e(:, 1:end-1)./e(:, 2:end));
  fprintf('  reach %.1f: errors at 0.2 %s, 0.4 %s, >= 0.5 %s; orders at 0.2 %s, 0.4 %s\n', reach, ...
          mat2str(e(1, :), 3), mat2str(e(2, :), 3), mat2str(e(3, :), 3), mat2str(orders.(name)(1, :), 3), ...
          mat2str(orders.(name)(2, :), 3));
end
assert(orders.reach0(1, 1) < 1.5, 'beamstep:validation', 'whole steps: order %.2f at 0.2, expected first order', ...
       orders.reach0(1, 1));
assert(all(all(orders.reach4(1:2, :) >= 1.8)), 'beamstep:validation', 'graded: orders %s at 0.2 and 0.4', ...
       mat2str(orders.reach4(1:2, :), 3));
assert(all(errors.reach4(3, :) <= 1.05*errors.reach0(3, :)), 'beamstep:validation', ...
       'graded: error beyond 0.5 %s above the whole steps'' %s', mat2str(errors.reach4(3, :), 3), ...
       mat2str(errors.reach0(3, :), 3));

plain = beamstep_march(source, medium, grid, 'distance', 0.3, 'steps', 30, 'progress', false);
none = beamstep_march(source, medium, grid, 'distance', 0.3, 'steps', 30, 'progress', false, 'nearField', 0);
assert(isequal(plain.field, none.field), 'beamstep:validation', 'nearField 0 changed the bits');
whole = beamstep_march(source, medium, grid, 'distance', 0.3, 'steps', 30, 'progress', false, 'nearField', 0.2);
assert(~isequal(whole.field, plain.field), 'beamstep:validation', 'nearField 0.2 ran no sub-steps');
first = beamstep_march(source, medium, grid, 'distance', 0.1, 'steps', 10, 'progress', false, 'nearField', 0.2);
second = beamstep_march(first, medium, grid, 'steps', 20, 'progress', false, 'nearField', 0.2);
assert(isequal(second.field, whole.field), 'beamstep:validation', 'a continued march differs from the whole');
fprintf('  nearField 0 is the plain march bit for bit; a continued march has the whole one''s bits\n');
fprintf('march_near_field_test passed\n');
end

function value = on_axis(source, medium, grid, distance, steps, reach)
% The on-axis fundamental after every step.
result = beamstep_march(source, medium, grid, 'distance', distance, 'steps', steps, 'harmonics', 1, ...
                        'progress', false, 'nearField', reach);
value = result.harmonics(1, :);
end
