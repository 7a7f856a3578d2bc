function nonlinear_coefficients_test()
%NONLINEAR_COEFFICIENTS_TEST  physical_coefficients against the worked example and the frame map.
%   - The worked example of docs/physics.md (1 MHz, 10 mm, water,
%     0.5 MPa, 0.025 Np/m): its printed values, to the digits printed, and
%     K, delta, N from the physical equation's own coefficients (c0/2,
%     b/(2 c0^3), beta/(rho0 c0^3) times the scales), to rounding.
%   - K, delta and N are proportional to the range scale; absorption and
%     diffusivity given for the same medium give the same coefficients.
%   - Spreading frame: the per-step nonlinear coefficient times the step is
%     the integral of N/(1+sigma) over the step (by quadrature), N/(1+sigma)
%     for a zero step; the time shift (1+sigma) x^2/(4K) is the physical
%     omega rho^2/(2 c0 (z_s + z)) at rho = a (1+sigma) x.
%   - Bad inputs of the physics functions raise their identifiers.
source = struct('radius', 0.01, 'frequency', 1e6, 'soundSpeed', 1500, 'density', 1000, ...
                'beta', 3.5, 'pressure', 0.5e6, 'absorption', 0.025);
fixed = physical_coefficients(source, 'fixed');
printed = {'K', 0.25, 2; 'delta', 5.236e-3, 4; 'N', 0.6823, 4; 'goldberg', 130.3, 4; ...
           'rayleighDistance', 0.20944, 5; 'shockDistance', 0.30694, 5; 'diffusivity', 4.27e-6, 3};
for j = 1:size(printed, 1)
  [name, value, digits] = printed{j, :};
  rounded = str2double(sprintf('%.*g', digits, fixed.(name)));
  expect_below(sprintf('worked example: %s = %g as printed', name, value), abs(rounded - value) / value, 1e-12);
end

omega = 2*pi*source.frequency;
c0 = source.soundSpeed;
a = source.radius;
zs = fixed.rangeScale;
b = 2 * source.absorption * c0^3 / omega^2;
fromEquation = [(c0/2) * zs / (omega * a^2), ...                              % diffraction
                (b/(2*c0^3)) * omega^2 * zs, ...                               % absorption
                (source.beta/(source.density*c0^3)) * omega * source.pressure * zs];  % nonlinearity
returned = [fixed.K, fixed.delta, fixed.N];
expect_below('K, delta, N from the physical equation (relative)', max(abs(returned - fromEquation) ./ fromEquation), 1e-14);

scaled = source;
scaled.rangeScale = 3 * zs;
tripled = physical_coefficients(scaled, 'fixed');
expect_below('K, delta, N proportional to the range scale', ...
             max(abs([tripled.K, tripled.delta, tripled.N] ./ returned - 3)), 1e-14);
byDiffusivity = rmfield(source, 'absorption');
byDiffusivity.diffusivity = fixed.diffusivity;
same = physical_coefficients(byDiffusivity, 'fixed');
expect_below('absorption and diffusivity give one delta', abs(same.delta - fixed.delta) / fixed.delta, 1e-14);

spreading = physical_coefficients(source, 'spreading');
N = spreading.N;
steps = [0.5 0.1; 0 0.01; 2 1e-3; 1 0.75];
for j = 1:size(steps, 1)
  [start, span] = deal(steps(j, 1), steps(j, 2));
  exact = quad(@(s) N ./ (1 + s), start, start + span, 1e-14);
  expect_below(sprintf('spreading: step coefficient times step = integral, from %g over %g', start, span), ...
               abs(spreading.nonlinearCoefficient(start, span) * span - exact) / exact, 1e-10);
end
expect_below('spreading: zero step gives N/(1+sigma)', abs(spreading.nonlinearCoefficient(0.3, 0) - N/1.3), 1e-15);
expect_below('fixed: the step coefficient is N', abs(fixed.nonlinearCoefficient(0.3, 0.1) - fixed.N), 0);
sigma = 0.7;
x = 1.3;
rho = a * spreading.radiusFactor(sigma) * x;
physicalShift = omega * rho^2 / (2 * c0 * (zs + sigma * zs));
expect_below('spreading: time shift is the spherical wave''s', ...
             abs(spreading.timeShift(sigma, x) - physicalShift) / physicalShift, 1e-14);
expect_below('spreading: amplitude factor 1/(1+sigma)', abs(spreading.amplitudeFactor(sigma) - 1/1.7), 1e-16);

bad = {'physical_coefficients', 'tooFewInputs', {source}; ...
       'physical_coefficients', 'notStruct', {1, 'fixed'}; ...
       'physical_coefficients', 'badFrame', {source, 'moving'}; ...
       'physical_coefficients', 'missingField', {rmfield(source, 'beta'), 'fixed'}; ...
       'physical_coefficients', 'absorption', {rmfield(source, 'absorption'), 'fixed'}; ...
       'physical_coefficients', 'absorption', {with_field(source, 'diffusivity', 1e-6), 'fixed'}; ...
       'physical_coefficients', 'badValue', {with_field(source, 'radius', -1), 'fixed'}; ...
       'physical_coefficients', 'badValue', {with_field(source, 'frequency', NaN), 'fixed'}; ...
       'fubini_solution', 'pastShock', {0, 1.5}; ...
       'fubini_solution', 'badSigma', {0, -1}; ...
       'fubini_solution', 'badTau', {Inf, 0.5}; ...
       'burgers_solution', 'badDelta', {0, 1, 1, 0}; ...
       'burgers_solution', 'badMethod', {0, 1, 1, 0.1, 'exact'}; ...
       'second_harmonic_quasilinear', 'badFrame', {1, 1, 0.1, 'moving'}; ...
       'second_harmonic_quasilinear', 'badK', {1, 0, 0.1, 'fixed'}};
for j = 1:size(bad, 1)
  [name, reason, inputs] = bad{j, :};
  expected = ['beamstep:' name ':' reason];
  raised = '';
  try
    feval(name, inputs{:});
  catch failure
    raised = failure.identifier;
  end
  if ~strcmp(raised, expected)
    error('beamstep:validation', 'bad call %d of %s raised "%s", not %s', j, name, raised, expected);
  end
end
fprintf('  %d bad calls raised their identifiers\n', size(bad, 1));
end

function s = with_field(s, name, value)
% The struct s with one field set.
s.(name) = value;
end
