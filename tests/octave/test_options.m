% beamstep_options and the functions that take name/value options through
% it: each kind admits its values (converted as documented) and refuses the
% rest with beamstep:<fn>:bad<Option>, a message that names the option and
% shows the value; names match in any case and never by abbreviation; every
% identifier raised by march/, matlab/ and the examples is
% beamstep:<fn>:<reason> of its own file.
root = fileparts(fileparts(fileparts(which('beamstep_run_tests'))));
addpath(fullfile(root, 'march'), fullfile(root, 'examples'));
optionTable = {
    'steps',    100,      'whole number in [1, Inf)'
    'distance', 1,        'scalar in (0, Inf)'
    'focus',    Inf,      'scalar in (0, Inf]'
    'offset',   0,        'scalar'
    'at',       [],       'vector in [0, Inf)'
    'window',   [],       'increasing pair or empty'
    'period',   [],       'scalar in (0, Inf) or empty'
    'scheme',   'strang', {'strang', 'lie'}
    'progress', 'auto',   {true, false, 'auto'}
    'summary',  true,     'logical'
    'figure',   'a.png',  'text'
    'fun',      @sin,     'function'
    'maps',     {},       'words'
};
defaults = struct('steps', 100, 'distance', 1, 'focus', Inf, 'offset', 0, 'at', [], 'window', [], ...
                  'period', [], 'scheme', 'strang', 'progress', 'auto', 'summary', true, ...
                  'figure', 'a.png', 'fun', @sin, 'maps', {cell(1, 0)});
grid = beamstep_grid((0:200).' / 20, (0:40) * 0.2, 1);   % tau counts periods
wave = @(tau) beamstep_burst(tau, 1, 4, 1, 2);
source = beamstep_gaussian(grid, wave, 1);
medium = struct('K', pi, 'delta', 0.005, 'N', 0.2 * (exist('nonlinear_step', 'file') == 3));
contains_text = @(text, part) ~isempty(strfind(text, part));

%% each kind admits its values, converted to what the caller gets
good = {
    'steps',    int32(20),       20
    'steps',    single(3),       3
    'steps',    1e15,            1e15
    'distance', 0.25,            0.25
    'distance', sparse(2),       2
    'focus',    Inf,             Inf
    'focus',    1e-300,          1e-300
    'offset',   -3,              -3
    'at',       [0 0.5 1],       [0 0.5 1]
    'at',       [0; 2],          [0; 2]
    'at',       zeros(1, 0),     zeros(1, 0)
    'window',   [-1 1e3],        [-1 1e3]
    'window',   [],              []
    'period',   0.5,             0.5
    'period',   '',              []
    'scheme',   'LIE',           'lie'
    'scheme',   'Strang',        'strang'
    'progress', 0,               false
    'progress', true,            true
    'progress', 'Auto',          'auto'
    'summary',  1,               true
    'summary',  false,           false
    'figure',   '',              ''
    'figure',   'out/b.png',     'out/b.png'
    'fun',      @(x) 2*x,        []
    'maps',     'one',           {'one'}
    'maps',     {'a'; 'bc'},     {'a', 'bc'}
    'maps',     {},              cell(1, 0)
};
for k = 1:size(good, 1)
    options = beamstep_options('beamstep_demo', optionTable, good(k, 1:2));
    value = options.(good{k, 1});
    label = sprintf('row %d (%s)', k, good{k, 1});
    if isa(good{k, 2}, 'function_handle')
        assert(isequal(value, good{k, 2}), 'beamstep:test:options', label);
        continue;
    end
    assert(isequal(value, good{k, 3}) && strcmp(class(value), class(good{k, 3})) && ~issparse(value), ...
           'beamstep:test:options', sprintf('%s gave a %s', label, class(value)));
    others = setdiff(fieldnames(defaults), good(k, 1));
    for f = 1:numel(others)
        assert(isequal(options.(others{f}), defaults.(others{f})), 'beamstep:test:options', ...
               sprintf('%s changed %s', label, others{f}));
    end
end

%% each kind refuses what is not of it, naming the option and showing the value
bad = {
    'steps',    'a',             '''a'''
    'steps',    0,               '0'
    'steps',    2.5,             '2.5'
    'steps',    Inf,             'Inf'
    'steps',    NaN,             'NaN'
    'steps',    true,            'true'
    'steps',    [1 2],           '[1 2]'
    'steps',    1i,              '0+1i'
    'distance', int32(1),        'int32(1)'
    'distance', single(0.5),     'single(0.5)'
    'distance', 0,               '0'
    'distance', Inf,             'Inf'
    'distance', {1},             'a 1x1 cell'
    'focus',    -Inf,            '-Inf'
    'focus',    NaN,             'NaN'
    'offset',   Inf,             'Inf'
    'offset',   [],              '[]'
    'at',       -0.5,            '-0.5'
    'at',       [0 NaN],         '[0 NaN]'
    'at',       ones(2),         '[1 1;1 1]'
    'at',       -ones(1, 9),     'a 1x9 double'
    'at',       'ab',            '''ab'''
    'window',   'zz',            '''zz'''
    'window',   [2 1],           '[2 1]'
    'window',   [0 Inf],         '[0 Inf]'
    'window',   1,               '1'
    'period',   int32(1),        'int32(1)'
    'period',   -1,              '-1'
    'maps',     1,               '1'
    'maps',     {'a', 2},        'a 1x2 cell'
    'scheme',   'yoshida',       '''yoshida'''
    'scheme',   'stra',          '''stra'''
    'scheme',   1,               '1'
    'progress', 'sometimes',     '''sometimes'''
    'progress', 2,               '2'
    'summary',  'yes',           '''yes'''
    'summary',  [true true],     '[true true]'
    'figure',   3,               '3'
    'figure',   ['ab'; 'cd'],    'a 2x2 char'
    'fun',      'sin',           '''sin'''
    'fun',      struct('a', 1),  'a 1x1 struct'
};
for k = 1:size(bad, 1)
    name = bad{k, 1};
    expected = ['beamstep:demo:bad' upper(name(1)) name(2:end)];
    [id, message] = beamstep_error_id(@() beamstep_options('beamstep_demo', optionTable, bad(k, 1:2)));
    label = sprintf('%s = %s', name, bad{k, 3});
    assert(strcmp(id, expected), 'beamstep:test:identifier', sprintf('%s: expected %s, got "%s"', label, expected, id));
    assert(contains_text(message, ['beamstep_demo: option ''' name '''']) && ...
           contains_text(message, [', not ' bad{k, 3}]), 'beamstep:test:message', [label ': ' message]);
end

%% names in any case, never abbreviated; the later of two pairs wins
options = beamstep_options('beamstep_demo', optionTable, {'STEPS', 7, 'Scheme', 'lie', 'steps', 8});
assert(options.steps == 8 && strcmp(options.scheme, 'lie'), 'beamstep:test:options', 'case or order of names');
names = {'step', 'ste', 'dist', 'at ', ' at', 'steps_', 'fun2'};
for k = 1:numel(names)
    [id, message] = beamstep_error_id(@() beamstep_options('beamstep_demo', optionTable, {names{k}, 1}));
    assert(strcmp(id, 'beamstep:demo:badOption'), 'beamstep:test:identifier', [names{k} ': ' id]);
    assert(contains_text(message, ['unknown option ''' names{k} '''']) && ...
           contains_text(message, strjoin(optionTable(:, 1).', ', ')), 'beamstep:test:message', message);
end
malformed = {
    {'steps'},         'options come in name/value pairs; ''steps'' has no value'
    {'steps', 3, 4},   'options come in name/value pairs; 4 has no value'
    {3, 4},            'an option name must be text, not 3'
    {{'steps'}, 4},    'an option name must be text, not a 1x1 cell'
};
for k = 1:size(malformed, 1)
    [id, message] = beamstep_error_id(@() beamstep_options('beamstep_demo', optionTable, malformed{k, 1}));
    assert(strcmp(id, 'beamstep:demo:badOption') && contains_text(message, malformed{k, 2}), ...
           'beamstep:test:message', sprintf('%s: %s', id, message));
end
assert(isequal(beamstep_options('beamstep_demo', optionTable, {}), defaults), 'beamstep:test:options', 'defaults');
% A caller without the prefix keeps its whole name; a reason column overrides bad<Name>.
[id, message] = beamstep_error_id(@() beamstep_options('focused_beam', {'steps', 1, 'whole number in [1, Inf)', 'badCount'}, {'steps', 0}));
assert(strcmp(id, 'beamstep:focused_beam:badCount') && strncmp(message, 'focused_beam: option ''steps'' must', 33), ...
       'beamstep:test:identifier', [id ': ' message]);

%% a optionTable is checked too: defaults of their kinds, kinds that exist
badTables = {
    {'steps', 0, 'whole number in [1, Inf)'}
    {'steps', 1, 'whole numbers'}
    {'steps', 1, 'whole number in 1 to 2'}
    {'steps', 1, 'logical in [0, 1]'}
    {'steps', 1}
};
for k = 1:numel(badTables)
    id = beamstep_error_id(@() beamstep_options('beamstep_demo', badTables{k}, {}));
    assert(strcmp(id, 'beamstep:options:badTable'), 'beamstep:test:identifier', sprintf('optionTable %d: "%s"', k, id));
end

%% one input is checked as an option is
assert(beamstep_options('beamstep_piston', 'radius', 2, 'scalar in (0, Inf)') == 2, 'beamstep:test:options', 'radius');
assert(isa(beamstep_options('beamstep_grid', 'count', int8(3), 'whole number'), 'double'), 'beamstep:test:options', 'count');
[id, message] = beamstep_error_id(@() beamstep_options('beamstep_piston', 'radius', -1, 'scalar in (0, Inf)'));
assert(strcmp(id, 'beamstep:piston:badRadius') && ...
       strcmp(message, 'beamstep_piston: ''radius'' must be a double scalar in (0, Inf), not -1'), ...
       'beamstep:test:message', [id ': ' message]);

%% every function that takes options refuses a bad one with its identifier, naming it and the value
calls = {
    @() beamstep_march(source, medium, grid, 'harmonics', 'a'),       'march:badHarmonics',  {'''harmonics''', '''a'''}
    @() beamstep_march(source, medium, grid, 'harmonics', true),      'march:badHarmonics',  {'''harmonics''', 'true'}
    @() beamstep_march(source, medium, grid, 'analysis', 'zz'),       'march:badAnalysis',   {'''analysis''', '''zz'''}
    @() beamstep_march(source, medium, grid, 'analysis', 1),          'march:badAnalysis',   {'''analysis''', 'not 1'}
    @() beamstep_march(source, medium, grid, 'period', int32(1)),     'march:badPeriod',     {'''period''', 'int32(1)'}
    @() beamstep_march(source, medium, grid, 'period', 0),            'march:badPeriod',     {'''period''', 'not 0'}
    @() beamstep_march(source, medium, grid, 'Steps', 0),             'march:badSteps',      {'''steps''', 'not 0'}
    @() beamstep_march(source, medium, grid, 'steps', {3}),           'march:badSteps',      {'''steps''', 'a 1x1 cell'}
    @() beamstep_march(source, medium, grid, 'DISTANCE', -1),         'march:badDistance',   {'''distance''', '-1'}
    @() beamstep_march(source, medium, grid, 'scheme', 'explicit'),   'march:badScheme',     {'''scheme''', '''explicit'''}
    @() beamstep_march(source, medium, grid, 'frame', 3),             'march:badFrame',      {'''frame''', 'not 3'}
    @() beamstep_march(source, medium, grid, 'splitting', 'yoshida'), 'march:badSplitting',  {'''splitting''', '''yoshida'''}
    @() beamstep_march(source, medium, grid, 'progress', 'often'),    'march:badProgress',   {'''progress''', '''often'''}
    @() beamstep_march(source, medium, grid, 'waveformsAt', {1}),     'march:badRecord',     {'''waveformsAt''', 'a 1x1 cell'}
    @() beamstep_march(source, medium, grid, 'fieldsAt', 2),          'march:badRecord',     {'''fieldsAt''', 'not 2'}
    @() beamstep_march(source, medium, grid, 'ste', 3),               'march:badOption',     {'''ste''', 'distance, steps, frame'}
    @() beamstep_march(source, medium, grid, 'steps'),                'march:badOption',     {'''steps'' has no value'}
    @() beamstep_piston(grid, wave, 1, 'edge', -1),                   'piston:badEdge',      {'''edge''', '-1'}
    @() beamstep_piston(grid, wave, 1, 'Focus', 0),                   'piston:badFocus',     {'''focus''', 'not 0'}
    @() beamstep_piston(grid, wave, 1, 'focus', 1, 'K', 'x'),         'piston:badK',         {'''K''', '''x'''}
    @() beamstep_piston(grid, wave, 1, 'foc', 1),                     'piston:badOption',    {'''foc''', 'edge, focus, K'}
    @() beamstep_sweep(@(a) a, 1:2, 'mode', 'fast'),                  'sweep:badMode',       {'''mode''', '''fast'''}
    @() beamstep_sweep(@(a) a, 1:2, 'Workers', 0),                    'sweep:badWorkers',    {'''workers''', 'not 0'}
    @() beamstep_sweep(@(a) a, 1:2, 'work', 2),                       'sweep:badOption',     {'''work''', 'mode, workers'}
    @() focused_beam('amplitude', 'x'),                               'focused_beam:badAmplitude', {'''amplitude''', '''x'''}
    @() focused_beam('Steps', 1.5),                                   'focused_beam:badSteps',     {'''steps''', '1.5'}
    @() focused_beam('figures', ''),                                  'focused_beam:badOption',    {'''figures'''}
    @() amplitude_sweep('serial', 2),                                 'amplitude_sweep:badSerial', {'''serial''', 'not 2'}
    @() amplitude_sweep('amplitudes', 'ab'),                          'amplitude_sweep:badAmplitudes', {'''amplitudes''', '''ab'''}
    @() plane_wave_burgers('samples', 2.5),                           'plane_wave_burgers:badSamples', {'''samples''', '2.5'}
    @() plane_wave_burgers('Splitting', 'yoshida'),                   'plane_wave_burgers:badSplitting', {'''splitting''', '''yoshida'''}
    @() plane_wave_burgers('sample', 64),                             'plane_wave_burgers:badOption', {'''sample'''}
    @() beam_march('Splitting', 'yoshida'),                           'beam_march:badSplitting', {'''splitting''', '''yoshida'''}
    @() beam_march('distance', -1),                                   'beam_march:badDistance', {'''distance''', '-1'}
    @() beam_march('figures', ''),                                    'beam_march:badOption', {'''figures'''}
};
for k = 1:size(calls, 1)
    expected = ['beamstep:' calls{k, 2}];
    [id, message] = beamstep_error_id(calls{k, 1});
    label = func2str(calls{k, 1});
    assert(strcmp(id, expected), 'beamstep:test:identifier', sprintf('%s: expected %s, got "%s" (%s)', label, expected, id, message));
    for w = 1:numel(calls{k, 3})
        assert(contains_text(message, calls{k, 3}{w}), 'beamstep:test:message', sprintf('%s: %s', label, message));
    end
end

%% names and words in any case give what lower case gives
linear = beamstep_march(source, medium, grid, 'steps', 4, 'frame', 'spreading', 'scheme', 'implicit', 'progress', false);
shouted = beamstep_march(source, medium, grid, 'STEPS', int8(4), 'Frame', 'Spreading', 'SCHEME', 'Implicit', 'Progress', 0);
assert(beamstep_same_bits(shouted.field, linear.field) && ~isequal(linear.field, source), 'beamstep:test:bits', 'beamstep_march');
counted = beamstep_march(source, medium, grid, 'steps', 2, 'period', 1, 'harmonics', int32(2), 'progress', false);
plain = beamstep_march(source, medium, grid, 'steps', 2, 'period', 1, 'harmonics', 2, 'progress', false);
assert(isequal(counted.harmonics, plain.harmonics) && size(plain.harmonics, 1) == 2, 'beamstep:test:value', 'a count of class int32');
inLowerCase = beamstep_piston(grid, wave, 1, 'edge', 2, 'focus', 1, 'K', pi);
inOtherCases = beamstep_piston(grid, wave, 1, 'EDGE', 2, 'Focus', 1, 'k', pi);
assert(beamstep_same_bits(inOtherCases, inLowerCase), 'beamstep:test:bits', 'beamstep_piston');
[results, info] = beamstep_sweep(@(a) a^2, [2 3], 'MODE', 'Serial', 'Workers', 1);
assert(isequal(results, {4, 9}) && strcmp(info.mode, 'serial') && info.workers == 1, 'beamstep:test:value', 'beamstep_sweep');
[~, burgers] = beamstep_evalc_output('plane_wave_burgers(''SAMPLES'', 32, ''Steps'', 30, ''FIGURE'', '''', ''scheme'', ''IMPLICIT'')');
[~, reference] = beamstep_evalc_output('plane_wave_burgers(''samples'', 32, ''steps'', 30, ''figure'', '''', ''scheme'', ''implicit'')');
assert(isequal(burgers.errors, reference.errors) && all(burgers.errors(:) > 0), 'beamstep:test:value', 'plane_wave_burgers');

%% every identifier raised in march/, matlab/ and the examples is beamstep:<fn>:<reason> of its file
folders = {'march', 'matlab', 'examples'};
checked = 0;
for f = 1:numel(folders)
    listing = dir(fullfile(root, folders{f}, '*.m'));
    for i = 1:numel(listing)
        [~, name] = fileparts(listing(i).name);
        fn = regexprep(name, '^beamstep_', '');
        text = fileread(fullfile(root, folders{f}, listing(i).name));
        code = regexprep(text, '(^|\n)\s*%[^\n]*', '$1');
        % What error and warning raise, and any identifier handed on (to a
        % shared helper that raises it for its caller).
        ids = [regexp(code, '(?:error|warning)\(\s*''([^'']*:[^'']*)''', 'tokens'), ...
               regexp(code, '''(beamstep:[A-Za-z_]+:[A-Za-z]+)''', 'tokens')];
        for j = 1:numel(ids)
            id = ids{j}{1};
            assert(~isempty(regexp(id, ['^beamstep:' fn ':[a-z][A-Za-z]*$'], 'once')), 'beamstep:test:identifier', ...
                   sprintf('%s/%s raises %s, not beamstep:%s:<reason>', folders{f}, listing(i).name, id, fn));
            checked = checked + 1;
        end
    end
end
assert(checked >= 60, 'beamstep:test:identifier', sprintf('only %d identifiers found', checked));
