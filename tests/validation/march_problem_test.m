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
expect_near('last z - 90 mm, MPa per unit p - 0.5', [si.z(end) - 90, si.peakPositive(1)/result.peakPositive(1) - 0.5], 0, 1e-9);
fprintf('  0.5 MPa: focal fundamental %.3f MPa at %.2f mm, p+ %.3f MPa at %.2f mm, p- %.3f MPa\n', ...
        si.focus.fundamental, si.focus.fundamentalZ, si.focus.peakPositive, si.focus.peakPositiveZ, si.focus.peakNegative);
fprintf('march_problem_test passed\n');
end
