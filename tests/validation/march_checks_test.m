function march_checks_test()
%MARCH_CHECKS_TEST  What beamstep_march refuses, warns about, records and leaves alone.
%   Small grids, one table per behaviour: each bad call raises its
%   identifier beamstep:march:<what>; each warning rule fires on a case
%   built to break it and stays silent on a good march; the user's source
%   (shared with another variable, or of a kind the host converts on the
%   way in) keeps every bit and gives the bits of a plain matrix; records
%   are copies taken at the sigma reached; the times add up.
grid = beamstep_grid((0:200).' / 20, (0:40) * 0.2, 1);   % tau counts periods
source = beamstep_gaussian(grid, @(tau) beamstep_burst(tau, 1, 4, 1, 2), 1);
medium = struct('K', pi, 'delta', 0.005, 'N', 0.2);
quiet = {'progress', false};
loud = source;
loud(1, 3) = 1e-3;
cases = {
  'badSource',    {source(:, 1:end-1), medium, grid}
  'badSource',    {complex(source, source), medium, grid}
  'badSource',    {'text', medium, grid}
  'notQuiet',     {loud, medium, grid}
  'badMedium',    {source, struct('K', -1, 'delta', 0, 'N', 0), grid}
  'badMedium',    {source, struct('K', 1, 'delta', 0, 'N', NaN), grid}
  'badMedium',    {source, 3, grid}
  'badGrid',      {source, medium, struct('tau', grid.tau)}
  'badSteps',     {source, medium, grid, 'steps', 0}
  'badSteps',     {source, medium, grid, 'steps', 2.5}
  'badDistance',  {source, medium, grid, 'distance', -1}
  'badDistance',  {source, medium, grid, 'distance', Inf}
  'badScheme',    {source, medium, grid, 'scheme', 'explicit'}
  'badSplitting', {source, medium, grid, 'splitting', 'yoshida'}
  'badFrame',     {source, medium, grid, 'frame', 'moving'}
  'badOption',    {source, medium, grid, 'stepz', 3}
  'badOption',    {source, medium, grid, 'steps'}
  'badRecord',    {source, medium, grid, 'waveformsAt', 1.5}
  'badRecord',    {source, medium, grid, 'fieldsAt', -0.1}
};
fprintf('march checks: %d bad calls\n', size(cases, 1));
for c = 1:size(cases, 1)
  expected = ['beamstep:march:' cases{c, 1}];
  args = [cases{c, 2}, quiet];
  try
    beamstep_march(args{:});
    error('beamstep:validation', 'case %d: no error, expected %s', c, expected);
  catch err
    if ~strcmp(err.identifier, expected)
      error('beamstep:validation', 'case %d: %s (%s), expected %s', c, err.identifier, err.message, expected);
    end
  end
end
fprintf('  every bad call raised its identifier\n');

% Warnings: each rule on a case that breaks it; none on a good march.
plane = beamstep_grid((-128:128).' * (pi/128), [0 1]);
wave = repmat(sin(plane.tau), 1, 2);
wave([1 end], :) = 0;
steep = struct('K', 0, 'delta', 0.01, 'N', 0.5);
narrow = beamstep_grid(grid.tau, (0:10) * 0.2);
% A piston of radius 1 focused at sigma = 1 with gain G = 5 (tau = omega t):
% its focusing phase turns by 2 G dr per cell at the edge, 0.4 rad at
% dr = 0.04 and 0.1 at 0.01; G ds/d is 0.1 with 50 steps to sigma = 1 and
% 0.025 with 200 (the focal gain's error: 8.6 % and 0.7 % at 0.4 and 0.1
% rad, 15 % and 0.7 % at 0.1 and 0.025, docs/grid_guide_tables.md).
G = 5;
lens = struct('K', 1/(4*G), 'delta', 0, 'N', 0);
pistons = cell(1, 2);
for k = 1:2
  pistonDr = 0.04/(3*k - 2);
  pistonGrid = beamstep_grid((0:13*40).' * (2*pi/40), (0:round(4/pistonDr)) * pistonDr);
  [~, pistonGrid] = beamstep_burst(pistonGrid.tau, pistonGrid, 8, 2, 4*pi);
  pistons{k} = {beamstep_piston(pistonGrid, @(t) beamstep_burst(t, pistonGrid, 8, 2, 4*pi), 1, 'focus', 1, 'K', lens.K), ...
                lens, pistonGrid};
end
[coarse, fine] = pistons{:};
warnCases = {
  'crankNicolsonSteep', {wave, steep, plane, 'distance', 3, 'steps', 20}
  'sigmaStepShock',     {wave, steep, plane, 'distance', 3, 'steps', 10, 'scheme', 'implicit'}
  'outerRadius',        {beamstep_gaussian(narrow, @(tau) beamstep_burst(tau, 1, 4, 1, 2), 1), medium, narrow}
  'samplesPerPeriod',   {source, medium, grid, 'period', 1, 'harmonics', 3}
  'focusingPhase',      [coarse, {'distance', 1, 'steps', 200}]
  'sigmaStepFocus',     [fine, {'distance', 1, 'steps', 50}]
  'analysisWindow',     [fine, {'distance', 1, 'steps', 200, 'harmonics', 1, 'analysis', [2 11]*2*pi}]
};
state = warning('off', 'backtrace');
cleanup = onCleanup(@() warning(state));
for c = 1:size(warnCases, 1)
  args = [warnCases{c, 2}, quiet];
  result = beamstep_march(args{:});
  expected = ['beamstep:march:' warnCases{c, 1}];
  [~, id] = lastwarn();
  if ~isequal(result.warnings, {expected}) || ~strcmp(id, expected)
    error('beamstep:validation', 'warning case %s: raised %s (last %s)', expected, strjoin(result.warnings, ', '), id);
  end
end
lastwarn('');
good = beamstep_march(source, medium, grid, 'period', 1, 'harmonics', 2, 'steps', 20, quiet{:});
implicitSteep = beamstep_march(wave, steep, plane, 'distance', 3, 'steps', 20, 'scheme', 'implicit', quiet{:});
focused = beamstep_march(fine{:}, 'distance', 1, 'steps', 200, 'harmonics', 1, quiet{:});
% The sigmaStepFocus case's 50 steps (G ds/d = 0.1) with the near field graded
% out to 2 sqrt(G ds d) = 0.63: within the bound d/(10 G) that then holds.
graded = beamstep_march(fine{:}, 'distance', 1, 'steps', 50, 'nearField', 0.7, quiet{:});
if ~isempty(good.warnings) || ~isempty(implicitSteep.warnings) || ~isempty(focused.warnings) || ...
   ~isempty(graded.warnings) || ~isempty(lastwarn())
  error('beamstep:validation', 'a good march warned: %s %s %s %s', strjoin(good.warnings, ', '), ...
        strjoin(implicitSteep.warnings, ', '), strjoin(focused.warnings, ', '), strjoin(graded.warnings, ', '));
end
% The outer radius: the edge's level predicts the on-axis error. A pulsed
% Gaussian beam (spreading frame, to sigma = 1): outer radius 2 a reflects
% (2 % on the axis) and warns; 2.5 a, 3 a and 10 a agree on the axis to
% 0.5 % and stay silent, though at 3 a and 4 a the beam's rms radius is above
% a quarter of the outer radius by the end (the old rule's warning).
beamTau = (0:480).' * (2*pi/40);
outers = [2 2.5 3 10];
onAxis = cell(1, numel(outers));
for k = 1:numel(outers)
  beamGrid = beamstep_grid(beamTau, (0:round(outers(k)/0.05)) * 0.05);
  beam = beamstep_gaussian(beamGrid, @(t) beamstep_pulse(t, 2*pi, 5*2*pi, 2*pi), 1);
  beam([1 end], :) = 0;
  lastwarn('');
  marched = beamstep_march(beam, struct('K', 1/2, 'delta', 0.01*(2*pi)^2, 'N', 0), beamGrid, 'distance', 1, ...
                           'steps', 80, 'frame', 'spreading', quiet{:});
  warned = any(strcmp(marched.warnings, 'beamstep:march:outerRadius'));
  if warned ~= (k == 1)
    error('beamstep:validation', 'outer radius %g a: outerRadius warning %d', outers(k), warned);
  end
  onAxis{k} = marched.field(:, 1);
end
for k = 2:numel(outers) - 1
  expect_below(sprintf('silent outer radius %g a: on-axis difference to 10 a over its peak', outers(k)), ...
               max(abs(onAxis{k} - onAxis{end}))/max(abs(onAxis{end})), 0.005);
end
reflected = max(abs(onAxis{1} - onAxis{end}))/max(abs(onAxis{end}));
fprintf('  warned outer radius 2 a: on-axis difference to 10 a over its peak %.3g (at least 0.01)\n', reflected);
assert(reflected >= 0.01, 'beamstep:validation', 'outer radius 2 a: %.3g, no reflection to warn of', reflected);
lastwarn('');
% The default harmonic window is the burst's steady part, as recorded: the
% fundamental at the source is the burst's amplitude, 1; over the whole
% window it would be about 7/13 of it.
steadyWindow = beamstep_march(fine{:}, 'distance', 0.1, 'steps', 20, 'harmonics', 1, quiet{:});
expect_near('fundamental at the source over the default (steady) window', abs(steadyWindow.harmonics(1, 1)), 1, 1e-6);
fprintf(['  each warning rule fired on its case and none on a converged march (the implicit scheme on the ' ...
         'steep case, the focused piston at dr = 0.01 with 200 steps, and with 50 graded)\n']);

% notQuiet says which end, how loud, and the fix that fits the case.
loudGrid = fine{3};
continuous = beamstep_piston(loudGrid, @(t) cos(t), 1);
early = beamstep_piston(loudGrid, @(t) beamstep_burst(t, loudGrid, 8, 2, 0.5), 1, 'focus', 1, 'K', lens.K);
late = beamstep_piston(loudGrid, @(t) beamstep_burst(t, loudGrid, 8, 2, 11*2*pi), 1);
quietCases = {
  continuous, {'first and the last row', 'continuous wave', 'beamstep_burst'}
  early,      {'first row', 'focused source', 'Delay the start by at least'}
  late,       {'last row', 'widen the window'}
};
for c = 1:size(quietCases, 1)
  try
    beamstep_march(quietCases{c, 1}, lens, loudGrid, 'steps', 1, quiet{:});
    error('beamstep:validation', 'notQuiet case %d: no error', c);
  catch err
    if ~strcmp(err.identifier, 'beamstep:march:notQuiet') || ...
       ~all(cellfun(@(text) ~isempty(strfind(err.message, text)), quietCases{c, 2}))
      error('beamstep:validation', 'notQuiet case %d: %s: %s', c, err.identifier, err.message);
    end
  end
end
fprintf('  notQuiet named the end and the fix for a continuous wave, an early focused edge and a late burst\n');

% The source keeps its bits, shared or not; converted kinds give the plain bits.
shared = source;
before = typecast(source(:), 'uint64');
reference = beamstep_march(source, medium, grid, 'steps', 10, quiet{:});
if ~isequal(typecast(shared(:), 'uint64'), before) || ~isequal(typecast(source(:), 'uint64'), before)
  error('beamstep:validation', 'the march wrote into the caller''s source');
end
small = beamstep_grid((0:4).' / 4, (0:4) * 0.5);
warning('off', 'beamstep:march:outerRadius');   % a 5 x 5 field is all edge
radiusCleanup = onCleanup(@() warning('on', 'beamstep:march:outerRadius'));
kinds = {'diagonal matrix', diag([0 1 2 1 0]); 'sparse matrix', sparse(diag([0 1 2 1 0])); ...
         'single', single(full(diag([0 1 2 1 0]))); 'int32', int32(full(diag([0 1 2 1 0]))); ...
         'logical', logical(full(diag([0 1 1 1 0])))};
for k = 1:size(kinds, 1)
  value = kinds{k, 2};
  kept = value;
  plain = beamstep_march(full(double(value)) + 0, medium, small, 'steps', 3, quiet{:});
  given = beamstep_march(value, medium, small, 'steps', 3, quiet{:});
  if ~isequal(typecast(given.field(:), 'uint64'), typecast(plain.field(:), 'uint64')) || ~isequal(value, kept) || ...
     ~strcmp(class(value), class(kept))
    error('beamstep:validation', 'a source given as a %s did not give the bits of a plain matrix', kinds{k, 1});
  end
end
fprintf('  the source kept its bits; %d converted kinds gave the bits of a plain matrix\n', size(kinds, 1));

% Without nonlinearity the march is the plain loop of module calls: the
% spreading frame gives the bits of position = sigma at the step's start;
% the fixed frame those of position = -step/2 (g = 1).
linear = struct('K', pi, 'delta', 0.005, 'N', 0);
spreading = beamstep_march(source, linear, grid, 'frame', 'spreading', 'distance', 1, 'steps', 8, quiet{:});
fixed = beamstep_march(source, linear, grid, 'frame', 'fixed', 'distance', 1, 'steps', 8, quiet{:});
loop = source;
loop(1) = loop(1);
byHand = source;
byHand(1) = byHand(1);
for n = 1:8
  Mullotane(grid.rows, grid.cols, linear.delta, grid.dtau, 1/16, loop);
  Orbetane(grid.rows, grid.cols, (n - 1)/8, 1/8, 4*linear.K*grid.dtau, grid.dr, loop);
  Mullotane(grid.rows, grid.cols, linear.delta, grid.dtau, 1/16, loop);
  Mullotane(grid.rows, grid.cols, linear.delta, grid.dtau, 1/16, byHand);
  Orbetane(grid.rows, grid.cols, -1/16, 1/8, 4*linear.K*grid.dtau, grid.dr, byHand);
  Mullotane(grid.rows, grid.cols, linear.delta, grid.dtau, 1/16, byHand);
end
if ~isequal(typecast(spreading.field(:), 'uint64'), typecast(loop(:), 'uint64')) || ...
   ~isequal(typecast(fixed.field(:), 'uint64'), typecast(byHand(:), 'uint64'))
  error('beamstep:validation', 'the linear march does not give the bits of the plain module loop');
end
fprintf('  linear march: the bits of the plain module loop in both frames\n');

% Records are copies, taken at the sigma reached (the sum of the steps).
steps = 3;
result = beamstep_march(source, medium, grid, 'distance', 1, 'steps', steps, 'fieldsAt', [0 0.4 1], ...
                        'waveformsAt', [0 0.6], quiet{:});
reached = cumsum([0 repmat(1/steps, 1, steps)]);
if ~isequal(result.sigmas, reached) || result.sigma ~= reached(end) || ...
   ~isequal(result.fieldSigmas, reached([1 2 4])) || ~isequal(result.waveformSigmas, reached([1 3]))
  error('beamstep:validation', 'records not at the sigma reached: %s', mat2str(result.sigmas, 17));
end
if ~isequal(result.fields(:, :, 1), source) || ~isequal(result.waveforms(:, 1), source(:, 1)) || ...
   ~isequal(result.fields(:, :, 3), result.field)
  error('beamstep:validation', 'a record does not hold the field of its step');
end
t = result.seconds;
if abs(t.modules + t.nonlinear + t.elsewhere - t.total) > 1e-9 || any([t.modules t.nonlinear t.elsewhere] < 0)
  error('beamstep:validation', 'the times do not add up');
end
fprintf('  records at the sigma reached (%s), copies of their step''s field; times add up\n', ...
        mat2str(result.sigmas, 4));
end
