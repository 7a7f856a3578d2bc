function problem = beamstep_problem(varargin)
%BEAMSTEP_PROBLEM  A march set up from a transducer and a medium in SI units.
%   problem = BEAMSTEP_PROBLEM(name, value, ...) takes a circular piston
%   transducer and a fluid (or plane layers) in SI units, chooses the scales, the grid and
%   the march's options by the rules of docs/grid_guide.md and the
%   warnings of BEAMSTEP_MARCH, and returns what the march needs:
%       result = beamstep_march(problem.source, problem.medium, problem.grid, problem.options{:});
%       si = beamstep_si(problem, result);    % the results in mm, MPa, us, W/cm^2
%   problem also records physical (the struct given to PHYSICAL_COEFFICIENTS;
%   of the first layer),
%   focalLength (m, Inf unfocused), mediumName ('water', a preset's name,
%   'custom'; layers: their names joined by '+'), gain
%   and choice. medium holds no function handle, so the problem saves with
%   save -v7 (BEAMSTEP_SAVE).
%
%   Transducer (SI units; each value's size is checked against the unit):
%     'frequency'    f in Hz (required; 1e3 ... 1e9)
%     'radius'       a in m (required; 1e-4 ... 1)
%     'focalLength'  d in m (Inf: unfocused; default Inf)
%     'pressure'     source pressure amplitude p0 in Pa (1 ... 1e9), or
%     'velocity'     normal velocity amplitude u0 in m/s (p0 = rho0 c0 u0)
%     'cycles'       cycles of the tone burst (8)
%     'rampCycles'   cycles of its rise and fall (2)
%   Medium: 'medium', 'water' (20 C: c0 = 1482 m/s, rho0 = 998 kg/m^3,
%   beta = 3.5, alpha = 0.025 Np/m at 1 MHz, growing as f^2), a preset
%   (BEAMSTEP_WATER, BEAMSTEP_TISSUE, BEAMSTEP_AIR, BEAMSTEP_SEAWATER: its
%   relaxation processes and band go to the march, and its name to
%   problem.mediumName), or a struct with soundSpeed (m/s), density
%   (kg/m^3), beta and absorption (Np/m at the frequency) or diffusivity
%   (m^2/s), and optionally relaxationFrequency, soundSpeedIncrement and
%   band, as PHYSICAL_COEFFICIENTS takes them.
%   Layers: 'medium' may be plane layers across the axis, a struct array
%   with the fields start (m, where the layer begins: the first at 0,
%   rising) and medium (each as one medium above), or a cell array with a
%   row {start, medium} a layer:
%       'medium', struct('start', {0, 0.03}, 'medium', {beamstep_water(37), tissue})
%   The transducer is in the first layer (focalLength and velocity are of
%   its medium). problem.medium is then BEAMSTEP_LAYERS' medium, in metres
%   on the chosen grid with the problem's range scale, which BEAMSTEP_MARCH
%   marches layer by layer and BEAMSTEP_SI reads with each layer's
%   impedance; mediumName joins the layers' names with '+'. A tissue
%   preset should be fitted up to the harmonics the grid resolves,
%   floor(samplesPerPeriod/8) (the march warns: bandBelowGrid). Each layer
%   is resolved: dr, the samples a period, the near field and the windows
%   follow the source (its focusing phase, set in the first layer, runs on
%   continuously across the interfaces); the steps take the fastest sound
%   speed, 25 G K_max/K_1 per focal distance (the edge's short radial
%   waves turn at a rate proportional to K_j, so c_j/c_1 = 1.3 takes 1.3
%   times the steps for the error of one medium); the shock rule the
%   strongest nonlinearity at the pressure each layer gets, max |N_j| T_j
%   (beta/(rho c^3); T_j the product of the normal-incidence transmission
%   coefficients 2 Z_i+1/(Z_i + Z_i+1) before layer j, above 1 into a
%   layer of higher impedance); unfocused, the outer
%   radius the fastest spread, max K_j; ka >= 10 in every layer. Absorption
%   enters no rule (the grid guide's one, Crank-Nicolson's mesh ratio beside
%   a shock, is the march's warning crankNicolsonSteep). Refused
%   (beamstep:problem:<what>): badLayers (not such a list), layerStart (the
%   first not at 0), layerOrder (starts not rising), layerBeyondEnd (a
%   layer at or beyond 'distance'), mixedUnits (a layer in the march's
%   dimensionless K, delta, N or impedance); badMedium, badUnit and lowKa
%   name the layer.
%   March: 'distance' in m (1.5 d focused, 2 Rayleigh distances unfocused),
%   'harmonics' to record (5).
%   'accuracy', e in [0.001, 0.3]: refine dtau, dr and the sigma-steps of
%   the rules below so that the largest error over sigma >= 1/2 of the
%   on-axis fundamental, p+ and p-, each over its largest along the axis,
%   at most e (the model below); [] (the default): the plain rules.
%   problem.choice.refine holds the factors [dtau dr steps].
%   'coarsen', [fTau fR fOuter fSteps] multiplies the chosen dtau and dr by
%   fTau and fR, divides the outer radius by fOuter and the steps by fSteps
%   (all 1: the choice itself), for convergence studies
%   (scripts/front_end_accuracy.m).
%   'refine', [fTau fR fSteps] sets those factors instead of 'accuracy'
%   (a grid chosen before, e.g. one that was measured: choice.refine).
%   'source', false: problem.source = [] (the grid, its choice and cost
%   without the rows x cols field, e.g. to see what a march would cost).
%
%   The model's range (refused, beamstep:problem:<what>):
%     badUnit     a value whose size says another unit was meant (a radius
%                 of 15 is mm, a frequency of 1 is MHz, a pressure of 0.5
%                 is MPa)
%     lowKa       ka below 10: the parabolic equation needs a beam many
%                 wavelengths wide
%     shortBurst  too few cycles for a steady period on the axis (below)
%     wideAngle   a focusing half-angle with a/d above 1/3 (18.4 deg): there
%                 the paraxial focal gain k a^2/(2d) differs from the exact
%                 k (d - sqrt(d^2 - a^2)) by more than 2.9 %
%
%   The choice (problem.choice records each value and its rule), in units
%   of a (r), 1/omega (tau) and d or the Rayleigh distance (sigma): a
%   period is 2*pi (tau = omega t); dr = min(0.02, 0.05/G), a focusing
%   phase of 0.1 rad per cell at the edge; 40 samples a period, 8 per
%   recorded harmonic if more; outer radius 3 a (focused) or 3 a times the
%   beam's spread at the end (unfocused); steps: 25 G per focal distance,
%   10 per local shock distance, at least 100; the burst starts after the
%   edge's focusing delay plus a period, and the window holds it with two
%   periods after; the harmonics are taken over its steady part shortened
%   by the delay of the edge's wave on the axis over sigma >= 0.5,
%   G (1/sigma - 1) (shortBurst: no whole period left). Focused: the
%   march's 'nearField' out to 2 sqrt(G ds) (ds of the rule's steps, before
%   'coarsen'), where a whole step turns the edge's wave on the axis by
%   1/4 rad: the near field at second order (docs/near_field_orders.md).
%   What the plain rules give, against a converged march: the largest
%   error over z >= d/2 of the on-axis fundamental, p+ and p- for the
%   example's transducer is about 6 % at 0.5 MPa and at least 30 % at
%   2 MPa (against a march with dtau/16, dr/2 and twice the steps, itself
%   not converged there), most of it p+ at the shock, which converges at
%   about first order in dtau.
%   'accuracy' refines the grid for a bound: each of dtau, dr and the
%   focal sigma-step alone gives an error c h^p (h its factor on the plain
%   rule; p = 1.2, 2, 2), c measured on the example's transducer at
%   0.5 MPa (0.061, 0.011, 0.0013) and growing with the march's length in
%   shock distances at the focal gain, sigmaEnd N G, as measured up to
%   2 MPa (there 2.2, 0.26, 0.1); each is given 0.4 of the bound (their
%   maxima fall at different z and in different quantities, so the largest
%   of all is about the largest of the three). dr may grow to 1.9 times the rule's and the
%   steps be up to 2.5 times fewer (the march's focusingPhase and, with a
%   graded near field, sigmaStepFocus bounds). Measured
%   (scripts/front_end_search.m, docs/front_end_search.md): the error and
%   the cost against the coarsest grid that meets the bound, at 0.5 MPa.
%   At 2 MPa the grids first chosen missed the bound (p+ at the shock, 0.13
%   for 0.03); the constants refit there give grids of 7e10 (0.03) and
%   5e11 (0.01) cells x steps, not yet measured.
%
%   Example (1 MHz, 15 mm, focused at 60 mm, water, 0.5 MPa):
%       problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, ...
%                                  'pressure', 0.5e6, 'medium', 'water');
%       problem.choice     % the grid chosen, and why
%
%   See also beamstep_si, beamstep_march, physical_coefficients, beamstep_piston.
optionTable = {
  'frequency',   [],      'scalar or empty'
  'radius',      [],      'scalar or empty'
  'focalLength', Inf,     'scalar in (0, Inf]'
  'pressure',    [],      'scalar or empty'
  'velocity',    [],      'scalar or empty'
  'cycles',      8,       'scalar in [1, 1e6]'
  'rampCycles',  2,       'scalar in (0, 1e6]'
  'distance',    [],      'scalar in (0, Inf) or empty'
  'harmonics',   5,       'whole number in [1, 100]'
  'coarsen',     [1 1 1 1], 'vector'
  'accuracy',    [],      'scalar in [0.001, 0.3] or empty'
  'source',      true,    'logical'
  'refine',      [],      'vector'
};
% The medium is a name or a struct: taken out here, checked by medium_of.
pairs = varargin;
o.medium = 'water';
names = pairs(1:2:end);
isMedium = find(cellfun(@(n) ischar(n) && strcmpi(n, 'medium'), names));
if ~isempty(isMedium) && 2*isMedium(end) <= numel(pairs)
  o.medium = pairs{2*isMedium(end)};
  pairs([2*isMedium - 1, 2*isMedium]) = [];
end
parsed = beamstep_options('beamstep_problem', optionTable, pairs);
for f = fieldnames(parsed).'
  o.(f{1}) = parsed.(f{1});
end
if isempty(o.frequency) || isempty(o.radius) || (isempty(o.pressure) == isempty(o.velocity))
  error('beamstep:problem:missingInput', ['beamstep_problem: give ''frequency'' (Hz), ''radius'' (m) and one of ' ...
        '''pressure'' (Pa) and ''velocity'' (m/s)']);
end
problem_in_unit('frequency', o.frequency, [1e3 1e9], 'Hz', '1 means 1 Hz; for 1 MHz give 1e6');
problem_in_unit('radius', o.radius, [1e-4 1], 'm', '15 means 15 m; for 15 mm give 0.015');
if isfinite(o.focalLength)
  problem_in_unit('focalLength', o.focalLength, [1e-4 10], 'm', '60 means 60 m; for 60 mm give 0.06');
end
layers = problem_layers(o.medium, o.frequency, o.radius);   % one medium, or a list of layers
fluid = layers.fluids{1};   % the transducer's face is in the first layer
if isempty(o.pressure)
  problem_in_unit('velocity', o.velocity, [1e-6 1e3], 'm/s', 'a velocity in mm/s or a pressure given as one');
  p0 = fluid.density*fluid.soundSpeed*o.velocity;
else
  problem_in_unit('pressure', o.pressure, [1 1e9], 'Pa', '0.5 means 0.5 Pa; for 0.5 MPa give 0.5e6');
  p0 = o.pressure;
end
if o.rampCycles > o.cycles/2
  error('beamstep:problem:badRampCycles', 'beamstep_problem: ''rampCycles'' must be at most cycles/2 = %g', o.cycles/2);
end
a = o.radius;
d = o.focalLength;
k = 2*pi*o.frequency/fluid.soundSpeed;
if k*a < 10
  error('beamstep:problem:lowKa', ['beamstep_problem: ka = %.3g is below 10: the parabolic equation the march ' ...
        'solves needs a beam many wavelengths wide (ka >> 1)'], k*a);
end
focused = isfinite(d);
if focused && a/d > 1/3
  exact = k*(d - sqrt(max(d^2 - a^2, 0)));
  error('beamstep:problem:wideAngle', ['beamstep_problem: a/d = %.3g (half-angle %.1f deg) is beyond the paraxial ' ...
        'range a/d <= 1/3: the paraxial focal gain k a^2/(2d) = %.3g differs from the exact k (d - sqrt(d^2 - a^2)) ' ...
        '= %.3g by %.1f %% (2.9 %% at the bound)'], a/d, atan(a/d)*180/pi, k*a^2/(2*d), exact, ...
        100*abs(k*a^2/(2*d) - exact)/exact);
end
rayleigh = k*a^2/2;
if focused
  rangeScale = d;
  distance = 1.5*d;
else
  rangeScale = rayleigh;
  distance = 2*rayleigh;
end
if ~isempty(o.distance)
  problem_in_unit('distance', o.distance, [1e-4 1e3], 'm', 'a distance in mm');
  distance = o.distance;
end
physical = struct('radius', a, 'frequency', o.frequency, 'soundSpeed', fluid.soundSpeed, ...
                  'density', fluid.density, 'beta', fluid.beta, 'pressure', p0, 'rangeScale', rangeScale);
for name = {'absorption', 'diffusivity', 'relaxationFrequency', 'soundSpeedIncrement', 'band'}
  if isfield(fluid, name{1})
    physical.(name{1}) = fluid.(name{1});
  end
end
medium = physical_coefficients(physical, 'fixed', 'handles', false);   % plain data: the problem saves
sigmaEnd = distance/rangeScale;
G = 0;
if focused
  G = 1/(4*medium.K);   % omega a^2/(4 K d) with omega = a = d = 1
end
rules = problem_layer_rules(layers, physical, medium, distance);   % the largest K and |N| over the layers
% The rules, each from the march's warning or the grid guide.
if ~(numel(o.coarsen) == 4 && all(o.coarsen > 0 & o.coarsen <= 100))
  error('beamstep:problem:badCoarsen', 'beamstep_problem: ''coarsen'' must hold 4 factors in (0, 100]');
end
shock = 1/(rules.N*max(G, 1));
refine = [1 1 1];
if ~isempty(o.accuracy)
  refine = accuracy_refinement(o.accuracy, sigmaEnd/shock);
end
if ~isempty(o.refine)
  if ~(numel(o.refine) == 3 && all(o.refine > 0 & o.refine <= 100))
    error('beamstep:problem:badRefine', 'beamstep_problem: ''refine'' must hold 3 factors in (0, 100]');
  end
  refine = o.refine(:).';
end
dr = min(0.02, 0.05/max(G, 1))*refine(2)*o.coarsen(2);
perPeriod = max(40, 8*o.harmonics)/(refine(1)*o.coarsen(1));
if focused
  outer = 3;
else
  outer = 3*sqrt(1 + (4*rules.K*sigmaEnd)^2);   % the Gaussian-like spread z/z_R = 4 K sigma
end
outer = outer/o.coarsen(3);
wholeSteps = max([25*G*(rules.K/medium.K)*sigmaEnd/refine(3), 10*sigmaEnd/shock, 100]);
steps = ceil(wholeSteps/o.coarsen(4));
% Graded diffraction sub-steps near the source, out to where a whole step
% turns the edge's wave on the axis by 1/4 rad (G ds/sigma^2), fixed by the
% uncoarsened steps so that a 'coarsen' study keeps the same rule.
nearField = 0;
if focused
  nearField = min(sigmaEnd, 2*sqrt(G*sigmaEnd/wholeSteps));
end
delay = G;                                 % the edge's focusing delay a^2/(4 K d) in tau
start = delay + 2*pi;
window = start + 2*pi*(o.cycles + 2);
dtau = 2*pi/perPeriod;
grid = beamstep_grid((0:ceil(window/dtau)).' * dtau, (0:ceil(outer/dr)) * dr);
[~, grid] = beamstep_burst(grid.tau, grid, o.cycles, o.rampCycles, start);
% On the axis at sigma the edge's wave arrives G (1/sigma - 1) after the
% centre's: over sigma >= 0.5 up to G later, and up to G/3 earlier at the
% end (1.5): the harmonic window keeps clear of the edge's ramps.
steady = grid.steady + [G*(1/0.5 - 1), -G*max(0, 1 - 1/sigmaEnd)];
if steady(2) - steady(1) < 2*pi
  error('beamstep:problem:shortBurst', ['beamstep_problem: %g cycles leave no whole period of steady drive on the ' ...
        'axis once the edge''s delay (G = %.3g in tau) is allowed for: take at least %d cycles'], o.cycles, G, ...
        ceil(2*o.rampCycles + 1 + (G + G*max(0, 1 - 1/sigmaEnd))/(2*pi)));
end
grid.steady = steady;
burst = @(tau) beamstep_burst(tau, grid, o.cycles, o.rampCycles, start);
source = [];                               % 'source', false: the grid and its cost alone
if o.source && focused
  source = beamstep_piston(grid, burst, 1, 'focus', 1, 'K', medium.K);
elseif o.source
  source = beamstep_piston(grid, burst, 1);
end
if o.source
  source([1 end], :) = 0;
end
problem.source = source;
problem.medium = medium;
if layers.count > 0
  problem.medium = problem_layered_medium(layers, physical, grid);
end
problem.grid = grid;
problem.options = {'distance', sigmaEnd, 'steps', steps, 'harmonics', o.harmonics, 'nearField', nearField};
problem.physical = physical;
problem.focalLength = d;
problem.mediumName = layers.name;
problem.gain = G;
problem.choice = struct('dr', dr, 'drRule', '0.05/G: focusing phase 0.1 rad per cell at the edge', ...
                        'samplesPerPeriod', perPeriod, 'outerRadius', outer, 'steps', steps, ...
                        'stepsRule', '25 G per focal distance, 10 per local shock distance, at least 100', ...
                        'refine', refine, 'nearField', nearField, 'start', start, 'rows', double(grid.rows), 'cols', double(grid.cols), ...
                        'cost', double(grid.rows)*double(grid.cols)*steps);
end

function refine = accuracy_refinement(accuracy, shocks)
% The factors [dtau dr steps] on the plain rules' grid for an accuracy.
% Each of dtau, dr and the focal sigma-step alone gives an error c h^p (h
% its factor on the plain rule), measured for the tried transducer with its
% graded near field (scripts/front_end_search.m): p+ at a shock converges
% at order 1.2 in dtau, the rest at second order; c grows with the
% distance in shock distances at the focal gain, shocks = sigmaEnd N G, as
% measured between 0.5 and 2 MPa (shocks 2.4 and 9.7): above 2.5 shock
% distances faster, so that at 2 MPa c = (2.2, 0.26, 0.1), from the
% differences of marches down to dtau / 40 (the growth first fitted,
% against a reference no finer than the grid it judged, gave 0.33, 0.16,
% 0.0065, and grids that missed 0.03 by four times). Their largest
% errors fall at different z and in different quantities, so the largest of
% all is about the largest of the three, not their sum: each is given 0.4
% of the accuracy. Then coarsening any one alone by 2 sqrt(2) (a cost
% 2.8 times lower) exceeds the accuracy. dr stays within the march's
% focusingPhase bound (1.9 times the rule's), the step within its
% sigmaStepFocus bound with a graded near field (2.5 times).
orders = [1.2 2 2];
measured = [0.061 0.0107 0.0013];      % c at shocks = 2.42 (0.5 MPa)
growth = [1.22 1.93 1.16];             % c ~ shocks^growth from 0.5 MPa
steeper = [1.40 0.39 2.02];            % and, above 2.5, times (shocks/2.5)^steeper: 2 MPa as measured
c = measured .* max(1, shocks/2.42).^growth .* max(1, shocks/2.5).^steeper;
refine = min([1 1.9 2.5], (0.4*accuracy./c).^(1./orders));
end
