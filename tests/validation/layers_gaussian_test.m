function layers_gaussian_test()
%LAYERS_GAUSSIAN_TEST  A linear Gaussian beam across one interface against the exact paraxial beam, on and off axis.
%   Diffraction alone (the beam of VALIDATION_BEAM, K1 = pi) from sigma = 0
%   to 1 across an interface at sigma = 0.43 into a medium of 1.5 times the
%   sound speed (K2 = 1.5 K1) and twice the impedance (T = 4/3). The exact
%   beam: each frequency's complex beam parameter q = 1 + 4 D zeta
%   (D = -i K/omega, GAUSSIAN_BEAM_SOLUTION in the fixed frame) is
%   continuous at the interface and grows at the rate of K2 after it (the
%   physical q scales by k2/k1 there), so beyond it the beam is T times
%   that of K2 at zeta = (K1/K2) 0.43 + (sigma - 0.43); before it, that of
%   K1. The fields recorded at sigma = 0.43 (the incident one), 0.7 and 1
%   (the ends of the nearest steps, at the sigmas reached) are compared on the axis and at r = 1.6, max|error|/max|exact|, on
%   three grids, (dtau, dr, dsigma) = (1/10, 1/5, 1/10)/m, m = 2, 4, 8
%   (Orbetane and Mullotane, Strang). Tolerances, fixed before the run:
%   every error's observed order over the three grids 2 +- 0.35
%   (Crank-Nicolson, second order in all three), and on the finest grid
%   every error below 2e-3 (one medium on the grid m = 4: 2e-3 to 4e-3,
%   a quarter of that at m = 8).
%   The same in the spreading frame, from the flat source in its variables,
%   Q(0, x, theta) = p0(x, theta + x^2/(4 K1)): layer 1 is the frame of
%   scale L = 1 + sigma, layer 2 that of L = 1.43 + (K2/K1)(sigma - 0.43)
%   (docs/physics.md, section 10), so the exact Q is L times the exact
%   physical field at r = L x and tau = theta + L x^2/(4 K1). Same grids and
%   tolerances for the order; on the finest grid every error below 3e-3.
%   Under valgrind the grids m = 2 and 4 only, with four times the bounds.
%   Then physical layers (water at 37 C, then liver): K in proportion to
%   the sound speed, one range scale, N and delta each the layer's own, T
%   and the reflected fraction by the impedances.
beam = validation_beam(0);
K1 = beam.K;
K2 = 1.5*K1;
interface = 0.43;
sigmas = [interface 0.7 1];
layered = beamstep_layers([0 interface], {struct('K', K1, 'delta', 0, 'N', 0, 'impedance', 1), ...
                                          struct('K', K2, 'delta', 0, 'N', 0, 'impedance', 2)});
T = layered.transmission;
expect_near('transmission 2 Z2/(Z1 + Z2), Z2 = 2 Z1', T, 4/3, 1e-15);
refinements = [2 4 8];
finest = [2e-3 3e-3];            % the bounds on the finest grid, fixed frame and spreading frame
if under_valgrind()
  refinements = [2 4];           % the m = 8 grid takes minutes there: one order, and the m = 4 bounds
  finest = 4*finest;
end
errors = zeros(2*numel(sigmas), numel(refinements));
for j = 1:numel(refinements)
  m = refinements(j);
  grid = beamstep_grid((0:120*m).'*(1/(10*m)), (0:50*m)*(0.2/m));
  columns = [1, round(1.6/grid.dr) + 1];
  source = beamstep_gaussian(grid, beam.waveform, beam.radius);
  result = beamstep_march(source, layered, grid, 'distance', 1, 'steps', 10*m, 'fieldsAt', sigmas);
  for k = 1:numel(sigmas)
    reached = result.fieldSigmas(k);   % the end of the step nearest to the sigma asked
    if sigmas(k) <= interface
      exact = gaussian_beam_solution(grid.tau, grid.r(columns), reached, beam.waveform, 1, K1, 0, 'fixed');
    else
      exact = T*gaussian_beam_solution(grid.tau, grid.r(columns), (K1/K2)*interface + reached - interface, ...
                                       beam.waveform, 1, K2, 0, 'fixed');
    end
    for c = 1:2
      errors(2*k - 2 + c, j) = max(abs(result.fields(:, columns(c), k) - exact(:, c)))/max(abs(exact(:, c)));
    end
  end
end
fprintf('a Gaussian beam across one interface (K2 = 1.5 K1, T = 4/3) against the exact beam:\n');
labels = {'on axis', 'r = 1.6'};
for k = 1:numel(sigmas)
  for c = 1:2
    row = 2*k - 2 + c;
    fprintf('  sigma %.2f, %s: errors %s\n', sigmas(k), labels{c}, sprintf(' %.3e', errors(row, :)));
    expect_near(sprintf('observed order, sigma %.2f, %s', sigmas(k), labels{c}), observed_orders(errors(row, :)), 2, 0.35);
  end
end
expect_below('finest grid: largest error', max(errors(:, end)), finest(1));

% The spreading frame.
spreadingErrors = zeros(2*numel(sigmas), numel(refinements));
x = 1.6;
for j = 1:numel(refinements)
  m = refinements(j);
  grid = beamstep_grid((0:120*m).'*(1/(10*m)), (0:50*m)*(0.2/m));
  column = round(x/grid.dr) + 1;
  source = beamstep_source(grid, @(tau, r) beam.waveform(tau + r.^2/(4*K1)).*exp(-r.^2));
  source([1 end], :) = 0;
  spread = beamstep_march(source, layered, grid, 'distance', 1, 'steps', 10*m, 'fieldsAt', sigmas, 'frame', 'spreading');
  for k = 1:numel(sigmas)
    reached = spread.fieldSigmas(k);
    if sigmas(k) <= interface
      [L, zeta, K, gain] = deal(1 + reached, reached, K1, 1);
    else
      [L, zeta, K, gain] = deal(1 + interface + (K2/K1)*(reached - interface), (K1/K2)*interface + reached - interface, K2, T);
    end
    onAxis = L*gain*gaussian_beam_solution(grid.tau, 0, zeta, beam.waveform, 1, K, 0, 'fixed');
    offAxis = L*gain*gaussian_beam_solution(grid.tau + L*x^2/(4*K1), L*x, zeta, beam.waveform, 1, K, 0, 'fixed');
    spreadingErrors(2*k - 1, j) = max(abs(spread.fields(:, 1, k) - onAxis))/max(abs(onAxis));
    spreadingErrors(2*k, j) = max(abs(spread.fields(:, column, k) - offAxis))/max(abs(offAxis));
  end
end
fprintf('the same beam in the spreading frame (x = 1.6 off axis):\n');
for k = 1:numel(sigmas)
  for c = 1:2
    row = 2*k - 2 + c;
    fprintf('  sigma %.2f, %s: errors %s\n', sigmas(k), labels{c}, sprintf(' %.3e', spreadingErrors(row, :)));
    expect_near(sprintf('spreading frame: observed order, sigma %.2f, %s', sigmas(k), labels{c}), ...
                observed_orders(spreadingErrors(row, :)), 2, 0.35);
  end
end
expect_below('spreading frame, finest grid: largest error', max(spreadingErrors(:, end)), finest(2));
expect_near('spreading frame: the frame''s scale L at sigma = 1', spread.frameScale(end), 1 + interface + (K2/K1)*(1 - interface), 1e-12);

% The records of the last march: the interface once, as the incident field; each record's layer.
atInterface = find(abs(result.sigmas - interface) < 1e-12);
assert(isscalar(atInterface) && isequal(result.layer, [ones(1, atInterface), 2*ones(1, numel(result.sigmas) - atInterface)]), ...
       'beamstep:validation', 'every record up to the interface is of layer 1, every one after of layer 2');
expect_near('peak at the interface / incident field''s peak', result.peakPositive(atInterface)/max(result.fields(:, 1, 1)), 1, 1e-15);
assert(result.interfaces == interface && all(result.layerStepSizes <= 1/(10*refinements(end))*(1 + 1e-12)) && ...
       result.steps == numel(result.sigmas) - 1, 'beamstep:validation', 'interfaces, steps and step sizes');
% Physical layers.
grid = beamstep_grid((0:99).'*(2*pi/40), (0:50)*0.05);
water = beamstep_water(37);
liver = beamstep_tissue('liver', [], 'frequency', 1e6, 'harmonics', 5);
source = struct('radius', 0.01, 'frequency', 1e6, 'pressure', 0.5e6);
physical = beamstep_layers([0 0.04], {water, liver}, source, grid);
[a, b] = deal(physical.layers{:});
expect_near('physical: K2/K1 / (c2/c1) - 1', (b.K/a.K)/(liver.soundSpeed/water.soundSpeed) - 1, 0, 1e-14);
expect_near('physical: one range scale (m), the Rayleigh distance in water', [a.rangeScale b.rangeScale] - ...
            2*pi*1e6*0.01^2/(2*water.soundSpeed), 0, 1e-15);
own = physical_coefficients(merged(liver, source, a.rangeScale), 'fixed', grid);
expect_near('physical: N and C of liver / its own coefficients - 1', [b.N/own.N, b.C./own.C] - 1, 0, 1e-15);
expect_near('physical: delta of liver - its own', b.delta - own.delta, 0, 1e-15*own.delta);
Zw = water.density*water.soundSpeed;
Zl = liver.density*liver.soundSpeed;
expect_near('physical: T water to liver', physical.transmission, 2*Zl/(Zw + Zl), 1e-15);
expect_near('physical: reflected fraction', physical.reflectedFraction, ((Zl - Zw)/(Zl + Zw))^2, 1e-15);
expect_near('physical: interface sigma', physical.interfaces, 0.04/a.rangeScale, 1e-15);
end

function s = merged(layer, source, rangeScale)
% A layer with the source's fields and the given range scale.
s = layer;
for name = fieldnames(source).'
  s.(name{1}) = source.(name{1});
end
s.rangeScale = rangeScale;
end
