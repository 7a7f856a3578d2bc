% The MATLAB branch of beamstep_build: the mex arguments it forms for each
% compiler and platform. This checks the command, not MATLAB (not installed
% here): what mex then does with it is not tried.
source = getenv('BEAMSTEP_SOURCE_DIR');
if ~isempty(source) && isempty(which('beamstep_mex_arguments'))
    % Last on the path: the help files there must not shadow the modules.
    addpath(fullfile(source, 'matlab'), '-end');
end
if isempty(which('beamstep_mex_arguments'))
    beamstep_skip('beamstep_mex_arguments is not on the path and BEAMSTEP_SOURCE_DIR is not set');
end
root = '/src/beamstep';
out = '/tmp/beamstep';
sources = {'/src/beamstep/modules/Mullrok.cpp', '/src/beamstep/absorption/absorption.cpp', ...
           '/src/beamstep/absorption/lanes_256.cpp'};
% {label, Manufacturer, Version, platform, floating-point flag, static runtime}
configurations = {
    'GCC on Linux',          'GNU',       '12.2.0',  'linux',   '-ffp-contract=off -fno-fast-math', true
    'Clang on macOS',        'Apple',     '15.0.0',  'mac',     '-ffp-contract=off -fno-fast-math', false
    'Visual Studio 2019',    'Microsoft', '16.0',    'windows', '/fp:strict',                       false
    'Visual Studio 2022',    'Microsoft', '17.0',    'windows', '/fp:precise',                      false
};
contains_text = @(text, part) ~isempty(strfind(text, part));

%% each configuration: -R2017b, output, include folder, arithmetic flags, runtime flags on Linux only, every source
for k = 1:size(configurations, 1)
    [label, maker, version, platform, fp, static] = configurations{k, :};
    compiler = struct('Manufacturer', maker, 'Version', version);
    args = beamstep_mex_arguments(compiler, platform, root, out, 'Mullrok', sources);
    assert(iscellstr(args), 'beamstep:test:arguments', label);
    assert(strcmp(args{1}, '-R2017b'), 'beamstep:test:arguments', [label ': ' args{1}]);
    outdir = find(strcmp(args, '-outdir'));
    output = find(strcmp(args, '-output'));
    assert(isscalar(outdir) && strcmp(args{outdir + 1}, out), 'beamstep:test:arguments', [label ': -outdir']);
    assert(isscalar(output) && strcmp(args{output + 1}, 'Mullrok'), 'beamstep:test:arguments', [label ': -output']);
    assert(any(strcmp(args, ['-I' root])), 'beamstep:test:arguments', [label ': include folder']);
    settings = args(~cellfun(@isempty, regexp(args, '^[A-Z]+FLAGS=')));
    text = sprintf('%s\n', settings{:});
    assert(contains_text(text, fp), 'beamstep:test:arguments', sprintf('%s: no %s in\n%s', label, fp, text));
    if strcmp(maker, 'Microsoft')
        assert(~isempty(regexp(text, '^COMPFLAGS=\$COMPFLAGS .*/std:c\+\+17', 'once')), 'beamstep:test:arguments', text);
        assert(isempty(strfind(text, 'CXXFLAGS')) && isempty(strfind(text, '-ffp-contract')), 'beamstep:test:arguments', text);
        other = setdiff({'/fp:strict', '/fp:precise'}, {fp});
        assert(~contains_text(text, other{1}), 'beamstep:test:arguments', [label ': both /fp flags']);
    else
        assert(~isempty(regexp(text, '^CXXFLAGS=\$CXXFLAGS .*-std=c\+\+17', 'once')), 'beamstep:test:arguments', text);
        assert(~contains_text(text, '/fp:'), 'beamstep:test:arguments', text);
    end
    assert(isempty(regexp(text, '-ffast-math|-mfma|-march|fp:fast', 'once')), ...
           'beamstep:test:arguments', [label ': a flag that lets the compiler change the arithmetic']);
    assert(contains_text(text, '-static-libstdc++ -static-libgcc') == static, 'beamstep:test:arguments', ...
           sprintf('%s: static runtime flags %d, expected %d', label, ~static, static));
    % Every source, after the options.
    assert(isequal(args(end - numel(sources) + 1:end), sources), 'beamstep:test:arguments', [label ': sources']);
end

%% bad configurations raise identifiers of the function
calls = {
    'badCompiler', @() beamstep_mex_arguments('GNU', 'linux', root, out, 'Mullrok', sources)
    'badCompiler', @() beamstep_mex_arguments(struct('Manufacturer', 'GNU'), 'linux', root, out, 'Mullrok', sources)
    'badPlatform', @() beamstep_mex_arguments(struct('Manufacturer', 'GNU', 'Version', '12'), 'solaris', root, out, 'Mullrok', sources)
    'badSources',  @() beamstep_mex_arguments(struct('Manufacturer', 'GNU', 'Version', '12'), 'linux', root, out, 'Mullrok', {})
};
for k = 1:size(calls, 1)
    id = beamstep_error_id(calls{k, 2});
    expected = ['beamstep:mex_arguments:' calls{k, 1}];
    assert(strcmp(id, expected), 'beamstep:test:identifier', sprintf('expected %s, got "%s"', expected, id));
end
