function relaxation_plane_wave_test()
%RELAXATION_PLANE_WAVE_TEST  relaxation_step against the exact attenuation and dispersion of a plane wave.
%   A long burst of sin(tau) with smooth ramps, marched linearly by
%   relaxation sub-steps alone (one process, then two), must decay and turn
%   in phase at its drive frequency as the exact small-signal plane wave,
%       alpha = sum C Omega^2/(1 + Omega^2 theta^2),
%       phi   = sum C Omega^3 theta/(1 + Omega^2 theta^2),
%   measured from its first harmonic over the whole periods of the flat
%   part. Relaxation times from theta/dtau = 1 to 1000 at 40 samples a
%   period; halving dtau twice must show order 2, the error at the finest
%   grid within 2 times what order 2 predicts from the two coarser ones;
%   halving dsigma on coarse steps (Crank-Nicolson) must show order 2 too.
%   Tolerances, fixed before the run: relative error at 40 samples a period
%   below 1 %; observed orders between 1.7 and 2.3.
dtau40 = 2*pi/40;
% C, theta (one row a process)
cases = {
  [0.05 1*dtau40]
  [0.05 10*dtau40]
  [0.05 100*dtau40]
  [0.05 1000*dtau40]
  [0.03 2*dtau40; 0.02 300*dtau40]
};
fprintf('relaxation plane wave: %d media, dtau refined twice\n', numel(cases));
for c = 1:numel(cases)
  processes = cases{c};
  errors = zeros(2, 3);
  for level = 1:3
    samples = 40*2^(level - 1);
    [alpha, phi] = measured(processes, 2*pi/samples, 2, 400, 0.5);
    [alphaExact, phiExact] = exact(processes, 1);
    errors(:, level) = [alpha/alphaExact - 1; phi/phiExact - 1];
  end
  orders = log2(abs(errors(:, 1:2)./errors(:, 2:3)));
  predicted = abs(errors(:, 2)).*abs(errors(:, 2)./errors(:, 1));
  fprintf('  theta/dtau %-12s alpha error %9.2e %9.2e %9.2e (orders %.2f %.2f), phase %9.2e %9.2e %9.2e (orders %.2f %.2f)\n', ...
          mat2str(processes(:, 2).'/dtau40, 4), errors(1, :), orders(1, :), errors(2, :), orders(2, :));
  if any(abs(errors(:, 1)) > 0.01)
    error('beamstep:validation', 'medium %d: error at 40 samples a period above 1 %%: %s', c, mat2str(errors(:, 1), 3));
  end
  if any(orders(:) < 1.7 | orders(:) > 2.3)
    error('beamstep:validation', 'medium %d: observed orders %s, expected 2', c, mat2str(orders, 3));
  end
  if any(abs(errors(:, 3)) > 2*predicted)
    error('beamstep:validation', 'medium %d: finest error %s above twice the predicted %s', c, ...
          mat2str(errors(:, 3), 3), mat2str(predicted, 3));
  end
end

% Crank-Nicolson in sigma: coarse steps, halved twice, against a fine march.
processes = [0.4 3*dtau40];
reference = zeros(1, 2);
[reference(1), reference(2)] = measured(processes, dtau40, 2, 640, 0.5);
errors = zeros(2, 3);
for level = 1:3
  [alpha, phi] = measured(processes, dtau40, 2, 5*2^(level - 1), 0.5);
  errors(:, level) = [alpha - reference(1); phi - reference(2)];
end
orders = log2(abs(errors(:, 1:2)./errors(:, 2:3)));
fprintf('  dsigma halved (5, 10, 20 steps): alpha orders %.2f %.2f, phase orders %.2f %.2f\n', orders(1, :), orders(2, :));
if any(orders(:) < 1.7 | orders(:) > 2.3)
  error('beamstep:validation', 'dsigma: observed orders %s, expected 2', mat2str(orders, 3));
end
end

function [alpha, phi] = measured(processes, dtau, distance, steps, implicitWeight)
% The burst marched by relaxation sub-steps alone: decay and phase turn a unit sigma.
ratio = relaxation_burst_ratio(processes, 0, dtau, distance, steps, implicitWeight);
alpha = -log(abs(ratio))/distance;
phi = angle(ratio)/distance;
end

function [alpha, phi] = exact(processes, Omega)
C = processes(:, 1);
theta = processes(:, 2);
alpha = sum(C*Omega^2./(1 + Omega^2*theta.^2));
phi = sum(C*Omega^3.*theta./(1 + Omega^2*theta.^2));
end
