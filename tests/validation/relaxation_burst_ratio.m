function ratio = relaxation_burst_ratio(processes, delta, dtau, distance, steps, implicitWeight)
%RELAXATION_BURST_RATIO  First harmonic of a long burst after a linear relaxing march, over that of the source.
%   ratio = RELAXATION_BURST_RATIO(processes, delta, dtau, distance, steps, implicitWeight)
%   marches a plane burst of sin(tau) (20 periods, smooth ramps of 2, a
%   quiet stretch of 6 times the longest relaxation time after it) over
%   distance in equal steps, each a Crank-Nicolson absorption sub-step
%   (Mullotane, delta; none for delta = 0) and one relaxation_step a
%   process (rows of processes: [C theta]), and returns the complex ratio
%   of its first harmonics, taken over the whole periods of the flat part.
periods = 20;
ramp = 2;
quiet = max(6*max(processes(:, 2)), 4*pi);
T = 2*pi*periods;
tau = (-4*pi:dtau:(T + quiet)).';
rise = min(1, max(0, min(tau/(2*pi*ramp), (T - tau)/(2*pi*ramp))));
source = (rise.^2.*(3 - 2*rise)).*sin(tau);
p = [source zeros(size(source))];
p(1) = p(1);
rows = int32(numel(tau));
ds = distance/steps;
for n = 1:steps
  if delta > 0
    Mullotane(rows, int32(2), delta, dtau, ds, p);
  end
  for v = 1:size(processes, 1)
    relaxation_step(rows, int32(2), processes(v, 1), processes(v, 2), dtau, ds, implicitWeight, p);
  end
end
flat = tau >= 2*pi*(ramp + 4) & tau < 2*pi*(periods - ramp - 1) - dtau/2;
ratio = sum(p(flat, 1).*exp(-1i*tau(flat))) / sum(source(flat).*exp(-1i*tau(flat)));
end
