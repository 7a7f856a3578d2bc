% beamstep_build compiles the four modules from inside Octave (or MATLAB),
% and what it builds computes the same bits as the modules built by CMake.
registry = beamstep_module_registry('inPlace');
modules = {registry.name};
source = getenv('BEAMSTEP_SOURCE_DIR');

%% beamstep_build makes every module, each with its help file, that agree with the CMake ones and pass the self-test
if isempty(source)
    beamstep_skip('BEAMSTEP_SOURCE_DIR is not set');
end
output = tempname();
cleanup = onCleanup(@() rmdir(output, 's'));
% Built as by a user whose CXXFLAGS ask for FMA, where the CPU has it: then
% only the build script's -ffp-contract=off keeps the bits of the CMake
% modules, and a script that lost it fails below. (AArch64 has FMA in its
% baseline and contracts without being asked.)
cpuInfo = '';
if exist('/proc/cpuinfo', 'file')
    cpuInfo = fileread('/proc/cpuinfo');
end
if ~isempty(regexp(cpuInfo, '^flags\s*:.*\sfma(\s|$)', 'once', 'lineanchors'))
    previousFlags = getenv('CXXFLAGS');
    restoreFlags = onCleanup(@() setenv('CXXFLAGS', previousFlags)); %#ok<NASGU>
    setenv('CXXFLAGS', [strtrim(mkoctfile('-p', 'CXXFLAGS')) ' -mfma']);
end
% Run from its own folder, which is not on the path: its help files must
% not shadow the modules afterwards.
previous = cd(fullfile(source, 'matlab'));
try
    evalc('beamstep_build(output)');
catch err
    cd(previous);
    rethrow(err);
end
cd(previous);
% Every module of the tree, with its help file, and what goes on the path with them.
gateways = dir(fullfile(source, 'modules', '*.cpp'));
treeModules = regexprep({gateways.name}, '\.cpp$', '');
for m = 1:numel(treeModules)
    assert(exist(fullfile(output, [treeModules{m} '.' mexext]), 'file') ~= 0, 'beamstep:test:build', [treeModules{m} ' not built']);
    assert(exist(fullfile(output, [treeModules{m} '.m']), 'file') ~= 0, 'beamstep:test:build', [treeModules{m} ' help not copied']);
end
companions = {'Contents.m', 'beamstep_selftest.m', 'beamstep_selftest_cases.txt', 'beamstep_in_place.m'};
for c = 1:numel(companions)
    assert(exist(fullfile(output, companions{c}), 'file') ~= 0, 'beamstep:test:build', [companions{c} ' not copied']);
end

field = reshape(sin((1:6 * 5)' * 0.9), 6, 5);
calls = cellfun(@num2cell, {registry.example}, 'UniformOutput', false);
results = cell(2, numel(modules));
for pass = 1:2
    if pass == 2
        addpath(output, '-begin');
    end
    for m = 1:numel(modules)
        clear(modules{m});
        p = beamstep_own_copy(field);
        feval(modules{m}, int32(6), int32(5), calls{m}{:}, p);
        results{pass, m} = p;
    end
    if pass == 2
        % The self-test beside the modules it built passes on them.
        [report, passedAll] = beamstep_evalc_output('beamstep_selftest()');
        assert(passedAll, 'beamstep:test:selftest', report);
        assert(strcmp(fileparts(which('beamstep_selftest')), output), 'beamstep:test:path', which('beamstep_selftest'));
        built = which(modules{end});
        rmpath(output);
        for m = 1:numel(modules)
            clear(modules{m});
        end
        assert(strncmp(built, output, numel(output)), 'beamstep:test:path', ['ran ' built]);
    end
end
for m = 1:numel(modules)
    assert(beamstep_same_bits(results{1, m}, results{2, m}), 'beamstep:test:bits', modules{m});
end

% The fifth module, which returns its result: built too, and the same bits.
assert(exist(fullfile(output, ['nonlinear_step.' mexext]), 'file') ~= 0, 'beamstep:test:build', 'nonlinear_step not built');
assert(exist(fullfile(output, 'nonlinear_step.m'), 'file') ~= 0, 'beamstep:test:build', 'nonlinear_step help not copied');
viaCmake = nonlinear_step(field, 1.5, 0.1, 0.2);
addpath(output, '-begin');
clear('nonlinear_step');
viaBuild = nonlinear_step(field, 1.5, 0.1, 0.2);
built = which('nonlinear_step');
rmpath(output);
clear('nonlinear_step');
assert(strncmp(built, output, numel(output)), 'beamstep:test:path', ['ran ' built]);
assert(~isequal(viaCmake, field), 'beamstep:test:value', 'nonlinear_step changed nothing');
assert(beamstep_same_bits(viaCmake, viaBuild), 'beamstep:test:bits', 'nonlinear_step');
