function relaxation_plane_wave_test()
%RELAXATION_PLANE_WAVE_TEST  A relaxing march against the exact attenuation and dispersion of a plane wave.
%   A long burst of its first three harmonics, marched linearly by
%   beamstep_march with relaxation processes alone (one, then two), must
%   decay and turn in phase at each harmonic Omega = 1, 2, 3 as the exact
%   small-signal plane wave of docs/physics.md, section 9:
%       alpha = sum C Omega^2/(1 + Omega^2 theta^2),
%       phi   = sum C Omega^3 theta/(1 + Omega^2 theta^2),
%   measured over the whole periods of the flat part. Relaxation times from
%   theta/dtau = 1 to 1000 at 40 samples a period. Tolerances, fixed
%   before the run: at 40 samples a period, relative error below 1 % times
%   Omega^2 (the scheme is of second order in Omega dtau); halving dtau
%   twice, observed orders between 1.7 and 2.3 and the finest error within
%   twice what order 2 predicts from the two coarser grids; halving dsigma
%   on coarse steps, order 2 for Crank-Nicolson and order 1 (0.8 to 1.2)
%   for the implicit scheme.
dtau40 = 2*pi/40;
harmonics = 3;
% C, theta (one row a process)
cases = {
  [0.05 1*dtau40]
  [0.05 10*dtau40]
  [0.05 100*dtau40]
  [0.05 1000*dtau40]
  [0.03 2*dtau40; 0.02 300*dtau40]
};
Omega = (1:harmonics).';
if under_valgrind()
  % The memcheck stage: relaxation_step's calls for the two short relaxation
  % times at 40 samples a period only; the orders are checked in the others.
  for c = 1:2
    [alphaExact, phiExact] = exact(cases{c}, Omega);
    [alpha, phi] = measured(cases{c}, dtau40, 2, 100, 'crank-nicolson', harmonics);
    errors = [alpha./alphaExact - 1; phi./phiExact - 1];
    if any(abs(errors) > 0.01*[Omega.^2; Omega.^2])
      error('beamstep:validation', 'medium %d: errors %s above 1 %% times Omega^2', c, mat2str(errors.', 3));
    end
  end
  fprintf('relaxation plane wave (under valgrind): 2 media at 40 samples a period\n');
  return;
end
fprintf('relaxation plane wave: %d media, harmonics 1-%d, dtau refined twice\n', numel(cases), harmonics);
for c = 1:numel(cases)
  processes = cases{c};
  [alphaExact, phiExact] = exact(processes, Omega);
  errors = zeros(2*harmonics, 3);
  for level = 1:3
    [alpha, phi] = measured(processes, 2*pi/(40*2^(level - 1)), 2, 400, 'crank-nicolson', harmonics);
    errors(:, level) = [alpha./alphaExact - 1; phi./phiExact - 1];
  end
  orders = log2(abs(errors(:, 1:2)./errors(:, 2:3)));
  predicted = abs(errors(:, 2)).*abs(errors(:, 2)./errors(:, 1));
  fprintf('  theta/dtau %-12s alpha errors at 40 samples %s, phase %s; orders %.2f to %.2f\n', ...
          mat2str(processes(:, 2).'/dtau40, 4), mat2str(errors(1:harmonics, 1).', 2), ...
          mat2str(errors(harmonics+1:end, 1).', 2), min(orders(:)), max(orders(:)));
  bound = 0.01*[Omega.^2; Omega.^2];
  if any(abs(errors(:, 1)) > bound)
    error('beamstep:validation', 'medium %d: errors at 40 samples a period %s above 1 %% times Omega^2', c, ...
          mat2str(errors(:, 1).', 3));
  end
  if any(orders(:) < 1.7 | orders(:) > 2.3)
    error('beamstep:validation', 'medium %d: observed orders %s, expected 2', c, mat2str(orders, 3));
  end
  if any(abs(errors(:, 3)) > 2*predicted)
    error('beamstep:validation', 'medium %d: finest errors %s above twice the predicted %s', c, ...
          mat2str(errors(:, 3).', 3), mat2str(predicted.', 3));
  end
end

% In sigma: coarse steps halved twice, against a fine march, in both schemes.
processes = [0.4 3*dtau40];
schemes = {'crank-nicolson', 2, [1.7 2.3]; 'implicit', 1, [0.8 1.2]};
for s = 1:size(schemes, 1)
  [alphaFine, phiFine] = measured(processes, dtau40, 2, 1280, schemes{s, 1}, 1);
  errors = zeros(2, 3);
  for level = 1:3
    [alpha, phi] = measured(processes, dtau40, 2, 10*2^(level - 1), schemes{s, 1}, 1);
    errors(:, level) = [alpha - alphaFine; phi - phiFine];
  end
  orders = log2(abs(errors(:, 1:2)./errors(:, 2:3)));
  fprintf('  %s, dsigma halved (10, 20, 40 steps): alpha orders %.2f %.2f, phase orders %.2f %.2f\n', ...
          schemes{s, 1}, orders(1, :), orders(2, :));
  range = schemes{s, 3};
  if any(orders(:) < range(1) | orders(:) > range(2))
    error('beamstep:validation', '%s in dsigma: observed orders %s, expected %d', schemes{s, 1}, ...
          mat2str(orders, 3), schemes{s, 2});
  end
end
end

function [alpha, phi] = measured(processes, dtau, distance, steps, scheme, harmonics)
% Decay and phase turn a unit sigma at each harmonic.
ratio = relaxation_burst_ratio(processes, 0, dtau, distance, steps, scheme, harmonics);
alpha = -log(abs(ratio))/distance;
phi = angle(ratio)/distance;
end

function [alpha, phi] = exact(processes, Omega)
% The exact plane wave, each process summed.
C = processes(:, 1).';
theta = processes(:, 2).';
alpha = sum(C.*Omega.^2./(1 + Omega.^2*theta.^2), 2);
phi = sum(C.*Omega.^3.*theta./(1 + Omega.^2*theta.^2), 2);
end
