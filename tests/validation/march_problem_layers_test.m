function march_problem_layers_test()
%MARCH_PROBLEM_LAYERS_TEST  The SI front end with plane layers, and its records read back per layer.
%   The transducer of the examples (1 MHz, 15 mm radius, focused at 60 mm,
%   0.5 MPa) through 30 mm of water at 37 C into generic soft tissue, to
%   80 mm, set up by beamstep_problem with a list of layers:
%   1. the march of the problem gives the same bits as the march of the
%      same layers built by hand with beamstep_layers (in metres, range
%      scale d) on the problem's grid, with the problem's source and
%      options; the problem's grid raises no warning; the cell form of the
%      list gives the same problem; a list of one layer chooses the grid,
%      source and options of the same medium given alone, bit for bit;
%      the steps are those of the faster tissue, 25 G c_t/c_w per focal
%      distance.
%   2. Across the interface the SI intensity just past it is (1 - R) times
%      the intensity just before, R = ((Z2 - Z1)/(Z2 + Z1))^2 from the
%      presets' rho0 c0: the power through the plane, sum of the intensity
%      map over r dr, at the interface (the incident field) against the
%      power just past it, extrapolated linearly from the first two steps
%      in the tissue. Tolerance, fixed before the run: 2e-4 of the power,
%      the march's step error in it (absorption takes 0.4 % a step in the
%      tissue; the linear extrapolation's error is about half its square),
%      five times below R = 1.1e-3 and far below the 6.8 % that one
%      medium's impedance (Z1 for the tissue) would give.
%   3. The on-axis intensity of each record is |p1|^2/(2 rho0 c0) of its
%      own layer, and beamstep_exposure's pulse-intensity integral (whose
%      peak lies in the tissue) is the largest of beamstep_si's map.
%   4. Each refusal of beamstep_problem, beamstep_si and beamstep_exposure
%      raises its identifier.
fprintf('SI front end with layers:\n');
water = beamstep_water(37);
tissue = beamstep_tissue('soft', [], 'frequency', 1e6, 'harmonics', 5);
transducer = {'frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, 'pressure', 0.5e6, 'distance', 0.08, ...
              'harmonics', 3};
layers = struct('start', {0, 0.03}, 'medium', {water, tissue});
problem = beamstep_problem(transducer{:}, 'medium', layers);
assert(strcmp(problem.mediumName, 'water+soft'), 'beamstep:validation', 'mediumName %s', problem.mediumName);
assert(isequal(beamstep_problem(transducer{:}, 'medium', {0, water; 0.03, tissue}), problem), 'beamstep:validation', ...
       'the cell form of the layers gave another problem');

byHand = beamstep_layers([0 0.03], {water, tissue}, ...
                         struct('radius', 0.015, 'frequency', 1e6, 'pressure', 0.5e6, 'rangeScale', 0.06), problem.grid);
march = [problem.options, {'progress', false, 'maps', {'intensity', 'pulseIntensity'}}];
result = beamstep_march(problem.source, problem.medium, problem.grid, march{:});
built = beamstep_march(problem.source, byHand, problem.grid, march{:});
assert(isempty(result.warnings), 'beamstep:validation', 'the chosen grid warned: %s', strjoin(result.warnings, ', '));
names = {'field', 'sigmas', 'peakPositive', 'peakNegative', 'harmonics', 'layer', 'retardation'};
for k = 1:numel(names)
  assert(same_bits(result.(names{k}), built.(names{k})), 'beamstep:validation', ...
         'the problem''s march and the hand-built layers'' differ in %s', names{k});
end
assert(same_bits(result.maps.intensity, built.maps.intensity) && same_bits(result.maps.pulseIntensity, built.maps.pulseIntensity), ...
       'beamstep:validation', 'the problem''s march and the hand-built layers'' differ in the maps');
fprintf('  problem and hand-built layers: the same bits over %d steps (%d in water, then tissue)\n', result.steps, ...
        sum(result.layer == 1) - 1);

one = beamstep_problem(transducer{:}, 'medium', water);
% The steps take the fastest layer: 25 G per focal distance times K_tissue/K_water = c_tissue/c_water.
sigmaEnd = 0.08/0.06;
expect_below('steps - ceil(25 G (c_tissue/c_water) sigmaEnd)', ...
             abs(problem.choice.steps - ceil(25*one.gain*(tissue.soundSpeed/water.soundSpeed)*sigmaEnd)), 0);
% The shock rule takes the pressure each layer gets: a layer of three times
% water's impedance (and its sound speed) gets 1.5 times the source's
% pressure, and its shock forms 1.5 times sooner. At 2 MPa with beta = 30
% that rule sets the steps, 10 per local shock distance at the focal gain;
% at the source's pressure it would have left the K rule's count.
heavy = struct('soundSpeed', water.soundSpeed, 'density', 3*water.density, 'beta', 30, 'absorption', 0.1);
strong = [transducer, {'source', false}];
strong{find(strcmp(strong, 'pressure')) + 1} = 2e6;
shocked = beamstep_problem(strong{:}, 'medium', struct('start', {0, 0.03}, 'medium', {water, heavy}));
T = shocked.medium.transmission;
N2 = abs(shocked.medium.layers{2}.N);
expect_below('transmission into three times the impedance - 1.5', abs(T - 1.5), 1e-12);
expect_below('steps - ceil(10 sigmaEnd N_2 T G)', abs(shocked.choice.steps - ceil(10*sigmaEnd*N2*T*shocked.gain)), 0);
assert(10*sigmaEnd*N2*shocked.gain < 25*shocked.gain*sigmaEnd, 'beamstep:validation', ...
       'the case must need the transmitted pressure to set the steps');
listed = beamstep_problem(transducer{:}, 'medium', struct('start', 0, 'medium', water));
assert(isequal(listed.grid, one.grid) && isequal(listed.options, one.options) && isequal(listed.choice, one.choice) && ...
       same_bits(listed.source, one.source), 'beamstep:validation', 'a list of one layer chose another grid');
expect_below('one layer: K, delta, N / those of the medium alone - 1', ...
             max(abs([listed.medium.layers{1}.K listed.medium.layers{1}.delta listed.medium.layers{1}.N] ./ ...
                     [one.medium.K one.medium.delta one.medium.N] - 1)), 1e-12);

si = beamstep_si(problem, result);
Z = [water.density*water.soundSpeed, tissue.density*tissue.soundSpeed];
R = ((Z(2) - Z(1))/(Z(2) + Z(1)))^2;
power = sum(bsxfun(@times, si.maps.intensity, si.maps.r(:)), 1);   % the same rule on both sides: its ratio
past = find(result.layer == 2, 1);      % the first record in the tissue, one step past the interface
at = past - 1;                          % the interface's record: the incident field
assert(abs(result.sigmas(at) - problem.medium.interfaces) < 1e-12 && ...
       isequal(result.maps.steps(at:past + 1), at - 1:past), 'beamstep:validation', 'the records around the interface');
extrapolated = 2*power(past) - power(past + 1);
expect_below(sprintf('|power past the interface / (1 - R) before - 1| (R = %.2e)', R), ...
             abs(extrapolated/((1 - R)*power(at)) - 1), 2e-4);
expected = (si.harmonics(1, :)*1e6).^2./(2*Z(result.layer))/1e4;
expect_below('on-axis intensity / |p1|^2/(2 Z of its layer) - 1', max(abs(si.intensity./expected - 1)), 1e-12);
e = beamstep_exposure(problem, result);
assert(e.pulseZ > 30, 'beamstep:validation', 'the pulse intensity peaks at %.1f mm, in the water', e.pulseZ);
expect_below('exposure PII (in the tissue) / largest of beamstep_si''s map - 1', ...
             abs(e.pulseIntensityIntegral/max(si.maps.pulseIntensity(:)) - 1), 1e-12);
fprintf('  focus: %.1f W/cm^2 at %.1f mm, PII %.3g J/cm^2 at %.1f mm\n', e.intensity, e.intensityZ, ...
        e.pulseIntensityIntegral, e.pulseZ);

unlayered = rmfield(result, 'layer');
spreading = result;
spreading.frame = 'spreading';
oil = struct('start', {0, 0.03}, 'medium', {water, 'oil'});
slow = struct('start', {0, 0.03}, 'medium', {water, setfield(tissue, 'soundSpeed', 1.54)});
fast = struct('start', {0, 0.03}, 'medium', {water, setfield(tissue, 'soundSpeed', 9900)});
coefficients = struct('start', {0, 0.03}, 'medium', {water, byHand.layers{2}});
refusals = {
  'badLayers',      @() beamstep_problem(transducer{:}, 'medium', {0, water, 0.03})
  'badLayers',      @() beamstep_problem(transducer{:}, 'medium', struct('start', {0, 0.03}))
  'badLayers',      @() beamstep_problem(transducer{:}, 'medium', {0, water; 'skin', tissue})
  'layerStart',     @() beamstep_problem(transducer{:}, 'medium', {0.01, water; 0.03, tissue})
  'layerOrder',     @() beamstep_problem(transducer{:}, 'medium', {0, water; 0.03, tissue; 0.02, water})
  'layerOrder',     @() beamstep_problem(transducer{:}, 'medium', {0, water; 0, tissue})
  'layerBeyondEnd', @() beamstep_problem(transducer{:}, 'medium', {0, water; 30, tissue})
  'layerBeyondEnd', @() beamstep_problem(transducer{:}, 'medium', {0, water; 0.08, tissue})
  'mixedUnits',     @() beamstep_problem(transducer{:}, 'medium', coefficients)
  'badMedium',      @() beamstep_problem(transducer{:}, 'medium', oil)
  'badMedium',      @() beamstep_problem(transducer{:}, 'medium', {0, water; 0.03, setfield(tissue, 'absorption', {1})})
  'badMedium',      @() beamstep_problem(transducer{:}, 'medium', {0, water; 0.03, setfield(tissue, 'soundSpeed', [1540 1560])})
  'badMedium',      @() beamstep_problem(transducer{:}, 'medium', setfield(tissue, 'density', [1040 1050]))
  'badUnit',        @() beamstep_problem(transducer{:}, 'medium', slow)
  'lowKa',          @() beamstep_problem(transducer{:}, 'medium', fast)
};
expect_refused(refusals, 'beamstep:problem:');
readers = {'si', @beamstep_si; 'exposure', @beamstep_exposure};
for k = 1:2
  read = readers{k, 2};
  expect_refused({'layeredResult', @() read(one, result)
                  'badResult',     @() read(problem, unlayered)
                  'badFrame',      @() read(problem, spreading)}, ['beamstep:' readers{k, 1} ':']);
end
fprintf('  %d refusals of beamstep_problem and 3 each of beamstep_si and beamstep_exposure raised\n', size(refusals, 1));
fprintf('march_problem_layers_test passed\n');
end

function same = same_bits(a, b)
% Every bit of two double arrays, real and imaginary parts, and their sizes.
same = isequal(size(a), size(b)) && isequal(typecast(real(double(a(:))), 'uint64'), typecast(real(double(b(:))), 'uint64')) && ...
       isequal(typecast(imag(double(a(:))), 'uint64'), typecast(imag(double(b(:))), 'uint64'));
end
