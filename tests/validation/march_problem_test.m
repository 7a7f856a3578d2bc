function march_problem_test()
%MARCH_PROBLEM_TEST  The SI front end: what it refuses, and the march it sets up.
%   1. Inputs outside the model or in the wrong unit are refused, each with
%      its identifier beamstep:problem:<what>.
%   2. The tried transducer (1 MHz, 15 mm radius, focused at 60 mm, water)
%      at 1 kPa (linear): the march it sets up raises no warning, and its
%      on-axis fundamental from 0.5 d to 1.5 d follows the paraxial
%      solution of a sharp piston, 2 |sin((G/2)(d/z - 1))| / |1 - z/d|,
%      within 3 % of G: the smoothed edge fills the sharp piston's near-field
%      minima (2.5 % at 0.55 d, where the sharp piston gives 0.67), the
%      rest is 40 samples a period and absorption (0.6 % on average).
%   3. At 0.5 MPa it raises no warning, and beamstep_si reads back the
%      records in mm and MPa (z ends at 1.5 d = 90 mm, p = 1 is 0.5 MPa).
%   4. 'accuracy': for every pressure and accuracy that
%      scripts/front_end_search.m measured (docs/front_end_search.csv), the
%      grid chosen now is the one it measured (rows, cols, steps), its error
%      against the converged reference is at most the accuracy, and so is
%      that plus the reference's own estimated error where there is one
%      (docs/front_end_references.csv; it must be at most a third of the
%      accuracy), and it costs at most twice the
%      coarsest grid that met it; no march is run here ('source', false
%      gives the grid without its field, and otherwise the same problem).
%      Where a grid chosen before was measured and missed its accuracy
%      (the 'earlier-choice' rows at 2 MPa), the grid chosen now is finer
%      in each of dtau, dr and the step.
fprintf('SI front end:\n');
tried = {'frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, 'medium', 'water'};
refused = {
  'badUnit',      {'frequency', 1e6, 'radius', 15, 'pressure', 0.5e6}
  'badUnit',      {'frequency', 1, 'radius', 0.015, 'pressure', 0.5e6}
  'badUnit',      {'frequency', 1e6, 'radius', 0.015, 'pressure', 0.5}
  'badUnit',      {'frequency', 1e6, 'radius', 0.015, 'focalLength', 60, 'pressure', 0.5e6}
  'badUnit',      {'frequency', 1e6, 'radius', 0.015, 'pressure', 0.5e6, 'medium', ...
                   struct('soundSpeed', 1.5, 'density', 1000, 'beta', 3.5, 'absorption', 0.025)}
  'lowKa',        {'frequency', 2e4, 'radius', 0.015, 'pressure', 0.5e6}
  'wideAngle',    {'frequency', 1e6, 'radius', 0.015, 'focalLength', 0.03, 'pressure', 0.5e6}
  'badMedium',    {'frequency', 1e6, 'radius', 0.015, 'pressure', 0.5e6, 'medium', 'oil'}
  'missingInput', {'frequency', 1e6, 'radius', 0.015}
  'badCoarsen',   {'frequency', 1e6, 'radius', 0.015, 'pressure', 0.5e6, 'coarsen', [1 1 1]}
  'badAccuracy',  {'frequency', 1e6, 'radius', 0.015, 'pressure', 0.5e6, 'accuracy', 0.5}
  'badRefine',    {'frequency', 1e6, 'radius', 0.015, 'pressure', 0.5e6, 'refine', [1 1]}
  'badRefine',    {'frequency', 1e6, 'radius', 0.015, 'pressure', 0.5e6, 'refine', [1 0 1]}
  'shortBurst',   {'frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, 'pressure', 0.5e6, 'cycles', 4, 'rampCycles', 1}
};
for c = 1:size(refused, 1)
  try
    beamstep_problem(refused{c, 2}{:});
    error('beamstep:validation', 'case %d: not refused', c);
  catch err
    if ~strcmp(err.identifier, ['beamstep:problem:' refused{c, 1}])
      error('beamstep:validation', 'case %d: %s (%s), expected beamstep:problem:%s', c, err.identifier, err.message, refused{c, 1});
    end
  end
end
fprintf('  %d inputs outside the model or in the wrong unit refused\n', size(refused, 1));

% Presets as media: water's preset gives the coefficients of its own
% properties written out by hand (and is named water, so it is derated as
% water); a tissue's relaxation processes and band reach the march.
water = beamstep_water(20);
byHand = struct('soundSpeed', water.soundSpeed, 'density', water.density, 'beta', water.beta, ...
                'absorption', water.diffusivity*(2*pi*1e6)^2/(2*water.soundSpeed^3));
fromPreset = beamstep_problem(tried{1:6}, 'pressure', 0.5e6, 'medium', water);
written = beamstep_problem(tried{1:6}, 'pressure', 0.5e6, 'medium', byHand);
expect_near('water preset: K, delta, N against its properties written out', ...
            [fromPreset.medium.K fromPreset.medium.delta fromPreset.medium.N] ./ ...
            [written.medium.K written.medium.delta written.medium.N] - 1, 0, 1e-12);
assert(strcmp(fromPreset.mediumName, 'water') && strcmp(written.mediumName, 'custom'), 'beamstep:validation', ...
       'the medium names: %s and %s', fromPreset.mediumName, written.mediumName);
liver = beamstep_tissue('liver', [0.5 10]*1e6);
tissue = beamstep_problem(tried{1:6}, 'pressure', 0.5e6, 'medium', liver);
fitted = physical_coefficients(struct('radius', 0.015, 'frequency', 1e6, 'soundSpeed', liver.soundSpeed, ...
    'density', liver.density, 'beta', liver.beta, 'pressure', 0.5e6, 'diffusivity', 0, ...
    'relaxationFrequency', liver.relaxationFrequency, 'soundSpeedIncrement', liver.soundSpeedIncrement, ...
    'band', liver.band, 'rangeScale', 0.06), 'fixed', 'handles', false);
expect_near('tissue preset: its processes (theta, C) against physical_coefficients of its fields', ...
            [tissue.medium.theta(:); tissue.medium.C(:)] ./ [fitted.theta(:); fitted.C(:)] - 1, 0, 1e-12);
assert(isequal(tissue.medium.band, fitted.band) && strcmp(tissue.mediumName, 'liver'), 'beamstep:validation', ...
       'the tissue preset''s band or name did not reach the problem');

linear = beamstep_problem(tried{:}, 'pressure', 1e3);
result = beamstep_march(linear.source, linear.medium, linear.grid, linear.options{:}, 'progress', false);
assert(isempty(result.warnings), 'beamstep:validation', 'the chosen grid warned: %s', strjoin(result.warnings, ', '));
G = linear.gain;
sigma = result.sigmas;
in = sigma >= 0.5 & abs(sigma - 1) > 1e-9;
paraxial = 2*abs(sin((G/2)*(1./sigma(in) - 1)))./abs(1 - sigma(in));
fundamental = abs(result.harmonics(1, in))/abs(result.harmonics(1, 1));
expect_below(sprintf('linear: max|A - paraxial| / G over 0.5 d ... 1.5 d (G = %.3g)', G), ...
             max(abs(fundamental - paraxial))/G, 0.03);

finite = beamstep_problem(tried{:}, 'pressure', 0.5e6);
result = beamstep_march(finite.source, finite.medium, finite.grid, finite.options{:}, 'progress', false);
assert(isempty(result.warnings), 'beamstep:validation', 'the chosen grid warned at 0.5 MPa: %s', strjoin(result.warnings, ', '));
si = beamstep_si(finite, result);
% A layered march's records read with one medium's impedance would give the
% later layers' intensities wrong by Z1/Zj: both readers refuse them.
layered = result;
layered.layer = [ones(1, 3), 2*ones(1, numel(result.sigmas) - 3)];
layered.maps = struct('sigmas', result.sigmas, 'r', finite.grid.r);
for reader = {@() beamstep_si(finite, layered), @() beamstep_exposure(finite, layered)}
  try
    reader{1}();
    error('beamstep:validation', 'a layered result was read with one medium');
  catch err
    assert(~isempty(regexp(err.identifier, '^beamstep:(si|exposure):layeredResult$', 'once')), ...
           'beamstep:validation', 'a layered result: %s (%s)', err.identifier, err.message);
  end
end
expect_near('last z - 90 mm, MPa per unit p - 0.5', [si.z(end) - 90, si.peakPositive(1)/result.peakPositive(1) - 0.5], 0, 1e-9);
fprintf('  0.5 MPa: focal fundamental %.3f MPa at %.2f mm, p+ %.3f MPa at %.2f mm, p- %.3f MPa\n', ...
        si.focus.fundamental, si.focus.fundamentalZ, si.focus.peakPositive, si.focus.peakPositiveZ, si.focus.peakNegative);

% The search's committed table: pressure_MPa, accuracy, grid, factor, rows,
% cols, steps, cost, three errors, the largest, meets.
fid = fopen(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'docs', 'front_end_search.csv'));
assert(fid > 0, 'beamstep:validation', 'docs/front_end_search.csv is missing');
columns = textscan(fid, '%f %f %s %f %f %f %f %f %f %f %f %f %f', 'Delimiter', ',', 'HeaderLines', 1);
fclose(fid);
[pressures, accuracies, grids] = columns{1:3};
numbers = [columns{4:end}];
% Each reference's own estimated error: pressure_MPa, on_grid_of_accuracy,
% cost, its errors in the fundamental, p+ and p-, the largest.
fid = fopen(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'docs', 'front_end_references.csv'));
assert(fid > 0, 'beamstep:validation', 'docs/front_end_references.csv is missing');
own = textscan(fid, '%f %f %f %f %f %f %f', 'Delimiter', ',', 'HeaderLines', 1);
fclose(fid);
own = [own{:}];
whole = beamstep_problem(tried{:}, 'pressure', 0.5e6, 'accuracy', 0.03);
planned = beamstep_problem(tried{:}, 'pressure', 0.5e6, 'accuracy', 0.03, 'source', false);
assert(isempty(planned.source) && ~isempty(whole.source), 'beamstep:validation', '''source'', false kept a source');
planned.source = whole.source;
assert(isequal(planned, whole), 'beamstep:validation', '''source'', false changed more than the source');
chosenRows = find(strcmp(grids, 'chosen'));
assert(~isempty(chosenRows), 'beamstep:validation', 'docs/front_end_search.csv holds no chosen grid');
for k = chosenRows.'
  p = pressures(k)*1e6;
  a = accuracies(k);
  problem = beamstep_problem(tried{:}, 'pressure', p, 'accuracy', a, 'source', false);
  measured = numbers(k, 2:4);
  chosen = [problem.choice.rows, problem.choice.cols, problem.choice.steps];
  assert(isequal(chosen, measured), 'beamstep:validation', '%.1f MPa, accuracy %g: chosen %s, measured %s', ...
         p/1e6, a, mat2str(chosen), mat2str(measured));
  same = find(pressures == pressures(k) & accuracies == a);
  met = same(numbers(same, 9) <= a);
  costs = prod(numbers(:, 2:4), 2);   % rows x cols x steps, exact
  coarsest = min(costs(met));
  reference = own(abs(own(:, 1) - pressures(k)) < 1e-9, :);
  assert(size(reference, 1) == 1, 'beamstep:validation', '%.1f MPa: no reference recorded', p/1e6);
  fprintf(['  %.1f MPa, accuracy %.2f: error %.4f (reference''s own %.4f), cost %.3g = %.2f times the coarsest ' ...
           'that meets it\n'], p/1e6, a, numbers(k, 9), reference(7), costs(k), costs(k)/coarsest);
  assert(numbers(k, 9) <= a, 'beamstep:validation', 'chosen grid''s error %.4g above %g', numbers(k, 9), a);
  if ~isnan(reference(7))   % one fine march (0.5 MPa): its own error not estimated
    assert(reference(7) <= a/3, 'beamstep:validation', 'the reference''s own error %.4g is not well below %g', reference(7), a);
    assert(numbers(k, 9) + reference(7) <= a, 'beamstep:validation', 'chosen grid''s error %.4g (reference''s own %.4g) above %g', ...
           numbers(k, 9), reference(7), a);
  end
  assert(costs(k) <= 2*coarsest, 'beamstep:validation', 'chosen cost %.3g above twice %.3g', costs(k), coarsest);
  % Each quantity was coarsened until the accuracy failed: the table holds a failure for each.
  for name = {'dtau', 'dr', 'outer-radius', 'sigma-step'}
    ladder = same(strcmp(grids(same), name{1}));
    assert(any(numbers(ladder, 9) > a), 'beamstep:validation', '%s never coarsened to a failure', name{1});
  end
end
% Where a grid the model chose before missed its accuracy against the
% reference (2 MPa), the grid chosen now is finer in dtau, dr and the step.
for k = find(strcmp(grids, 'earlier-choice') & numbers(:, 9) > accuracies).'
  p = pressures(k)*1e6;
  problem = beamstep_problem(tried{:}, 'pressure', p, 'accuracy', accuracies(k), 'source', false);
  now = [problem.choice.rows, problem.choice.cols, problem.choice.steps];
  fprintf('  %.1f MPa, accuracy %.2f: the earlier choice %s missed it (error %.4f); chosen now %s, not measured\n', ...
          p/1e6, accuracies(k), mat2str(numbers(k, 2:4)), numbers(k, 9), mat2str(now));
  assert(all(now > numbers(k, 2:4)), 'beamstep:validation', '%.1f MPa, accuracy %g: %s is not finer than the grid that missed, %s', ...
         p/1e6, accuracies(k), mat2str(now), mat2str(numbers(k, 2:4)));
end
fprintf('march_problem_test passed\n');
end
