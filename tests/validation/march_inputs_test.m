function march_inputs_test()
%MARCH_INPUTS_TEST  Every public function of march/ refuses a bad input with its own identifier.
%   One table of calls, each with the identifier beamstep:<fn>:<reason> it
%   must raise: missing inputs, wrong classes, sizes and ranges, a grid or
%   medium that is not one, int32 and logical counts, complex waveforms
%   (refused by every source alike), sizes beyond 'memoryLimit' (refused
%   before anything is allocated), and finite inputs whose arithmetic would
%   give NaN or Inf. Each message names the input. Then the cases that
%   used to give NaN and are now computed without the overflow.
grid = beamstep_grid((0:79).' / 8, (0:9) * 0.2, 1);   % period 1: 8 samples a period
wave = @(tau) beamstep_burst(tau, 1, 4, 1, 2);
p0 = beamstep_gaussian(grid, wave, 0.6);
m = struct('K', 1, 'delta', 0.01, 'N', 0.5);
emptied = grid;
emptied.r = [];
edited = grid;
edited.dtau = 1;
% Equal in value to the grid (isequal holds) but complex or sparse: refused
% whether or not a good grid was checked just before (p0 above checked one).
complexTau = grid;
complexTau.tau = complex(grid.tau, 0);
complexDr = grid;
complexDr.dr = complex(grid.dr, 0);
sparseDtau = grid;
sparseDtau.dtau = sparse(grid.dtau);
quiet = {'progress', false};
tau = grid.tau;
% function, inputs, identifier, a word the message must hold
cases = {
  @beamstep_march,      {p0, m},                                           'march:missingInput',     'inputs'
  @beamstep_march,      {p0, [m m], grid},                                 'march:badMedium',        'medium'
  @beamstep_march,      {p0, struct(), grid},                              'march:badMedium',        'medium'
  @beamstep_march,      {p0, m, [grid grid]},                              'march:badGrid',          'grid'
  @beamstep_march,      {p0, m, emptied},                                  'march:badGrid',          'grid'
  @beamstep_march,      {p0, m, edited},                                   'march:badGrid',          'grid'
  @beamstep_march,      {p0, m, 3},                                        'march:badGrid',          'grid'
  @beamstep_march,      {p0, m, complexTau},                               'march:badGrid',          'grid'
  @beamstep_march,      {p0, m, complexDr},                                'march:badGrid',          'grid'
  @beamstep_march,      {p0, m, sparseDtau},                               'march:badGrid',          'grid'
  @beamstep_gaussian,   {complexTau, wave, 1},                             'gaussian:badGrid',       'grid'
  @beamstep_march,      {p0, m, grid, 'period', int32(1)},                 'march:badPeriod',        'period'
  @beamstep_march,      {p0, m, grid, 'period', 1, 'harmonics', 'a'},      'march:badHarmonics',     'harmonics'
  @beamstep_march,      {p0, m, grid, 'period', 1, 'harmonics', true},     'march:badHarmonics',     'harmonics'
  @beamstep_march,      {p0, m, grid, 'period', 1, 'harmonics', 5},        'march:badHarmonics',     'harmonics'
  @beamstep_march,      {p0, m, grid, 'period', 1, 'analysis', 1},         'march:badAnalysis',      'analysis'
  @beamstep_march,      {p0, m, grid, 'period', 1, 'analysis', [9 9.5]},   'march:badAnalysis',      'analysis'
  @beamstep_march,      {p0, m, grid, 'steps', 1e12},                      'march:tooLarge',         'bytes'
  @beamstep_march,      {p0, m, grid, 'period', 1, 'harmonics', 1e12},     'march:tooLarge',         'bytes'
  @beamstep_march,      {p0, m, grid, 'fieldsAt', zeros(1, 1e7)},          'march:tooLarge',         'bytes'
  @beamstep_march,      {p0, m, grid, 'memoryLimit', 1e3},                 'march:tooLarge',         'memoryLimit'
  @beamstep_march,      {p0, m, grid, 'memoryLimit', -1},                  'march:badMemoryLimit',   'memoryLimit'
  @beamstep_march,      {p0, struct('K', 1e308, 'delta', 0, 'N', 0), grid}, 'march:badMedium',       'finite'
  @beamstep_march,      {p0, m, grid, 'distance', 1e-320, 'steps', 1e3},   'march:badDistance',      'below'
  @beamstep_march,      {p0 * 1e300, m, grid},                             'march:badSource',        'max|p|'
  @beamstep_grid,       {[-1e308 0 1e308], [0 1]},                         'grid:badTimes',          'tau'
  @beamstep_grid,       {(0:2) * 1e-160, [0 1]},                           'grid:badTimes',          'tau'
  @beamstep_grid,       {1:3, [1 2]},                                      'grid:badRadii',          'r'
  @beamstep_grid,       {1:3, {0 1}},                                      'grid:badRadii',          'r'
  @beamstep_grid,       {1:3, [0 1], 'memoryLimit', 10},                   'grid:tooLarge',          'bytes'
  @beamstep_gaussian,   {grid, wave},                                      'gaussian:missingInput',  'inputs'
  @beamstep_gaussian,   {3, wave, 1},                                      'gaussian:badGrid',       'grid'
  @beamstep_gaussian,   {grid, wave, 1e-170},                              'gaussian:badRadius',     'radius'
  @beamstep_gaussian,   {grid, @(t) 1i * t, 1},                            'gaussian:badWaveform',   'complex'
  @beamstep_gaussian,   {grid, @(t) t(1:end - 1), 1},                      'gaussian:badWaveform',   'waveform'
  @beamstep_gaussian,   {grid, @(t) t / 0, 1},                             'gaussian:badWaveform',   'NaN'
  @beamstep_piston,     {grid, wave},                                      'piston:missingInput',    'inputs'
  @beamstep_piston,     {struct('tau', tau), wave, 1},                     'piston:badGrid',         'grid'
  @beamstep_piston,     {grid, wave, 1, 'focus', 1e-200, 'K', 1e-200},     'piston:badFocus',        'focus'
  @beamstep_piston,     {grid, @(t) 1i * t, 1},                            'piston:badWaveform',     'complex'
  @beamstep_piston,     {grid, @(t) 1i * t, 1, 'focus', 1, 'K', 1},        'piston:badWaveform',     'complex'
  @beamstep_piston,     {grid, @(t) t(1:3), 1, 'focus', 1, 'K', 1},        'piston:badWaveform',     'waveform'
  @beamstep_source,     {grid},                                            'source:missingInput',    'inputs'
  @beamstep_source,     {'grid', p0},                                      'source:badGrid',         'grid'
  @beamstep_source,     {grid, complex(p0, p0)},                           'source:badField',        'complex'
  @beamstep_source,     {grid, @(t, r) t ./ r},                            'source:badField',        'NaN'
  @beamstep_burst,      {{1}, 1, 2, 0.5, 1},                               'burst:badTau',           'tau'
  @beamstep_burst,      {tau, 1, 4},                                       'burst:missingInput',     'inputs'
  @beamstep_burst,      {tau, 0, 4, 1, 0},                                 'burst:badPeriod',        'period'
  @beamstep_burst,      {tau, 1, int32(4), 1, 0},                          'burst:badCycles',        'cycles'
  @beamstep_burst,      {tau, 1, 4, 3, 0},                                 'burst:badRamp',          'rampCycles'
  @beamstep_burst,      {tau, 1, 4, 1, NaN},                               'burst:badStart',         'start'
  @beamstep_pulse,      {tau, 1, 5},                                       'pulse:missingInput',     'inputs'
  @beamstep_pulse,      {1e308, 1e-100, -1e308, 1},                        'pulse:badTau',           'phase'
  @beamstep_pulse,      {tau, 1, 5, 0},                                    'pulse:badWidth',         'width'
  @beamstep_harmonics,  {[], [], 1, 3},                                    'harmonics:badTau',       'tau'
  @beamstep_harmonics,  {p0(:, 1), tau, 0, 3},                             'harmonics:badPeriod',    'period'
  @beamstep_harmonics,  {p0(:, 1), tau, 1, int32(5)},                      'harmonics:badCount',     'count'
  @beamstep_harmonics,  {p0(1:10, 1), tau, 1, 3},                          'harmonics:badWaveforms', 'waveforms'
  @beamstep_harmonics,  {p0(:, 1) * 1e308, tau, 1, 3},                     'harmonics:badWaveforms', 'realmax'
  @beamstep_harmonics,  {p0(:, 1), tau, 1, 3, 1},                          'harmonics:badWindow',    'window'
  @beamstep_sample_waveform, {tau},                                        'sample_waveform:missingInput', 'inputs'
  @beamstep_splitting,  {3},                                               'splitting:badName',      'name'
  @beamstep_substeps,   {beamstep_splitting('lie'), 3, 2},                 'substeps:badN',          'steps'
  @beamstep_substeps,   {struct('name', 'x'), 1, 2},                       'substeps:badSplitting',  'splitting'
  @beamstep_spreading_mean, {-1, 0.5},                                     'spreading_mean:badPosition', 'position'
  @beamstep_spreading_mean, {[0 1], [1 2 3]},                              'spreading_mean:badSize', 'size'
  @beamstep_spreading_mean, {-1 + 1e-15, 1e300},                           'spreading_mean:badPosition', 'overflows'
  @beamstep_sweep,      {@(v) v, struct('a', 1)},                          'sweep:badValues',        'values'
  @gaussian_beam_solution, {tau, 0, 1, wave, 1, pi},                       'gaussian_beam_solution:missingInput', 'inputs'
  @gaussian_beam_solution, {tau, 0, -1, wave, 1, pi, 0},                   'gaussian_beam_solution:badSigma', 'sigma'
  @gaussian_beam_solution, {tau, 0, 1, @(t) 1i * t, 1, pi, 0},             'gaussian_beam_solution:badWaveform', 'complex'
};
for c = 1:size(cases, 1)
  expected = ['beamstep:' cases{c, 3}];
  args = cases{c, 2};
  if isequal(cases{c, 1}, @beamstep_march) && numel(args) >= 3
    args = [args, quiet];
  end
  try
    cases{c, 1}(args{:});
    error('beamstep:validation', 'case %d (%s): no error, expected %s', c, func2str(cases{c, 1}), expected);
  catch err
    if ~strcmp(err.identifier, expected) || isempty(strfind(err.message, cases{c, 4}))
      error('beamstep:validation', 'case %d (%s): %s (%s), expected %s naming ''%s''', c, func2str(cases{c, 1}), ...
            err.identifier, err.message, expected, cases{c, 4});
    end
  end
end
fprintf('march inputs: %d bad calls, each refused with its identifier and a message naming the input\n', size(cases, 1));

% 'memoryLimit' counts the fields as its help says: 1.25 (the march's copy and
% the source's check), 2 with 'continuable' (the pending field and the
% finished copy of it), and 24 bytes a step's records; at the count the march
% runs, one byte below it is refused.
counts = {false, 1.25; true, 2};
for c = 1:size(counts, 1)
  bytes = counts{c, 2}*8*double(grid.rows)*double(grid.cols) + 24*(3 + 1);
  limited = {p0, m, grid, 'steps', 3, 'continuable', counts{c, 1}, quiet{:}};
  beamstep_march(limited{:}, 'memoryLimit', bytes);
  refused = '';
  try
    beamstep_march(limited{:}, 'memoryLimit', bytes - 1);
  catch err
    refused = err.identifier;
  end
  if ~strcmp(refused, 'beamstep:march:tooLarge')
    error('beamstep:validation', 'continuable %d: one byte below %.0f (%.2f fields) was not refused (%s)', ...
          counts{c, 1}, bytes, counts{c, 2}, refused);
  end
end
fprintf('  memoryLimit counts 1.25 fields, 2 with continuable\n');

% Finite inputs that used to give NaN or Inf: now finite results.
far = beamstep_burst([1e308; -1e308; 2.5], 1, 4, 1, 0);
near = beamstep_burst(2.5, 1, 4, 1, 0);
if ~isequal(far, [0; 0; near]) || ~isfinite(near)
  error('beamstep:validation', 'beamstep_burst far outside the burst is not 0: %s', mat2str(far));
end
wide = beamstep_harmonics(p0(:, 1), tau, 1, 3, [-1e308 1e308]);
whole = beamstep_harmonics(p0(:, 1), tau, 1, 3);
if ~isequal(wide, whole)
  error('beamstep:validation', 'a window wider than the times does not give the whole window''s harmonics');
end
state = warning('off', 'beamstep:march:outerRadius');
cleanup = onCleanup(@() warning(state));
wideMarch = beamstep_march(p0, m, grid, 'steps', 5, 'period', 1, 'harmonics', 1, 'analysis', [-1e308 1e308], quiet{:});
if ~all(isfinite(wideMarch.harmonics(:)))
  error('beamstep:validation', 'the march''s harmonics over a wide window are not finite');
end
fprintf('  far-off bursts are 0, an over-wide window gives the whole window''s harmonics\n');
end
