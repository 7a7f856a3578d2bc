function check_installed()
%check_installed  Install the beamstep Octave package as a user would and check it.
%
%   check_installed()   reads from the environment:
%     BEAMSTEP_PACKAGE    the package file (beamstep-<version>.tar.gz)
%     BEAMSTEP_VERSION    its version, which ver must show
%     BEAMSTEP_PREFIX     an empty throw-away folder to install into
%     BEAMSTEP_MODULES    the modules of the source tree, separated by spaces
%     BEAMSTEP_FUNCTIONS  the other functions the package must hold
%     BEAMSTEP_EXAMPLES   the examples it must hold
%     BEAMSTEP_TESTS      the folder of the module tests (tests/octave)
%     BEAMSTEP_BUILD      the build tree, of which nothing may be on the path
%
%   Installs into BEAMSTEP_PREFIX with package lists of its own there (the
%   user's own packages are never touched), loads the package, checks that
%   every module, function and example comes from it, that each module
%   exports mexFunction only (Linux), that help works (help beamstep lists
%   everything), runs the self-test, the module tests and the example
%   marches (each drawing its figure into the working folder), and
%   uninstalls. Any failure is an error.
%
%   See also pkg, beamstep_selftest.

    package = getenv('BEAMSTEP_PACKAGE');
    prefix = getenv('BEAMSTEP_PREFIX');
    modules = regexp(strtrim(getenv('BEAMSTEP_MODULES')), ' +', 'split');
    functions = regexp(strtrim(getenv('BEAMSTEP_FUNCTIONS')), ' +', 'split');
    examples = regexp(strtrim(getenv('BEAMSTEP_EXAMPLES')), ' +', 'split');
    build = getenv('BEAMSTEP_BUILD');

    entries = regexp(path(), pathsep(), 'split');
    assert(~any(strncmp(entries, build, numel(build))), 'beamstep:package:path', 'the build tree is on the path');

    pkg('prefix', fullfile(prefix, 'share'), fullfile(prefix, 'lib'));
    pkg('local_list', fullfile(prefix, 'octave_packages'));
    pkg('global_list', fullfile(prefix, 'octave_global_packages'));
    pkg('install', '-local', package);
    pkg('load', 'beamstep');
    fprintf('check_installed: installed %s into %s and loaded it\n', package, prefix);
    description = ver('beamstep');
    assert(isscalar(description) && strcmp(description.Version, getenv('BEAMSTEP_VERSION')), 'beamstep:package:version', ...
           'ver gives no beamstep %s', getenv('BEAMSTEP_VERSION'));

    for m = 1:numel(modules)
        location = which(modules{m});
        [folder, ~, extension] = fileparts(location);
        assert(strncmp(location, prefix, numel(prefix)) && strcmp(extension, ['.' mexext]), ...
               'beamstep:package:which', '%s resolves to "%s", not a module of the package', modules{m}, location);
        assert(exist(fullfile(folder, [modules{m} '.m']), 'file') ~= 0, 'beamstep:package:help', ...
               '%s: no help file beside the module', modules{m});
        text = evalc(['help ' modules{m}]);
        assert(~isempty(strfind(text, [modules{m} '  '])) && ~isempty(strfind(text, 'See also')), ...
               'beamstep:package:help', 'help %s prints:\n%s', modules{m}, text);
        if isunix() && ~ismac()
            [status, table] = system(['nm -D --defined-only ''' location '''']);
            symbols = regexp(strtrim(table), '\S+(?=\s*$)', 'match', 'lineanchors');
            assert(status == 0 && isequal(symbols, {'mexFunction'}), 'beamstep:package:exports', ...
                   '%s exports [%s], not mexFunction only', location, strjoin(symbols, ' '));
        end
        fprintf('check_installed: %s is %s (exports mexFunction only), and help %s prints its help\n', ...
                modules{m}, location, modules{m});
    end
    for f = 1:numel(functions)
        location = which(functions{f});
        assert(strncmp(location, prefix, numel(prefix)), 'beamstep:package:which', ...
               '%s resolves to "%s", not a function of the package', functions{f}, location);
    end
    for e = 1:numel(examples)
        location = which(examples{e});
        assert(strncmp(location, prefix, numel(prefix)), 'beamstep:package:which', ...
               '%s resolves to "%s", not an example of the package', examples{e}, location);
    end
    text = evalc('help Mullrok');
    assert(~isempty(strfind(text, 'Mullrok(rowCount, colCount, factorA, spacing, factorB, field)')), ...
           'beamstep:package:help', text);
    text = evalc('help beamstep');
    listed = cellfun(@(name) ~isempty(regexp(text, ['\n\s+' name '\s+- '], 'once')), [modules functions examples]);
    names = [modules functions examples];
    assert(~isempty(strfind(text, ['Version ' getenv('BEAMSTEP_VERSION')])) && all(listed), 'beamstep:package:help', ...
           'help beamstep does not list %s:\n%s', strjoin(names(~listed), ', '), text);
    fprintf('check_installed: help beamstep lists every module, function and example\n');

    assert(beamstep_selftest(), 'beamstep:package:selftest', 'the self-test failed on the installed modules');

    tests = getenv('BEAMSTEP_TESTS');
    addpath(tests);
    failed = beamstep_run_tests(tests);
    rmpath(tests);
    assert(failed == 0, 'beamstep:package:tests', '%d module tests failed on the installed modules', failed);

    % The example marches that scripts/example.sh runs, from the package alone.
    marches = {'beam_march', 'focused_beam', 'plane_wave_burgers'};
    for e = 1:numel(marches)
        drawn = fullfile(pwd(), [marches{e} '.png']);
        feval(marches{e}, 'figure', drawn);
        assert(exist(drawn, 'file') == 2, 'beamstep:package:example', '%s drew no %s', marches{e}, drawn);
    end
    fprintf('check_installed: the examples %s ran and drew their figures\n', strjoin(marches, ', '));

    pkg('uninstall', 'beamstep');
    assert(isempty(which(modules{1})), 'beamstep:package:uninstall', 'a module is still on the path: %s', which(modules{1}));
    left = dir(fullfile(prefix, 'share', 'beamstep-*'));
    assert(isempty(left), 'beamstep:package:uninstall', 'the package folder is left behind');
    fprintf('check_installed: uninstalled\n');
end
