% The help files beside the modules: help shows them, the module (not the
% help file) runs, and a help file without its module says how to build it.
registry = beamstep_module_registry('inPlace');
modules = {registry.name};
forms = cellfun(@(name, inputs) [name '(' strjoin(inputs, ', ') ')'], modules, {registry.inputs}, ...
                'UniformOutput', false);
contains_text = @(text, part) ~isempty(strfind(text, part));

%% help Mullrok prints the help text
text = evalc('help Mullrok');
assert(contains_text(text, forms{strcmp(modules, 'Mullrok')}), 'beamstep:test:help', text);
assert(contains_text(text, 'updated in place'), 'beamstep:test:help', 'no word of the in-place update');
assert(contains_text(text, 'p(1) = p(1);'), 'beamstep:test:help', 'no word of the aliasing idiom');

%% every module's help gives its calling form, argument classes, and the idiom
for m = 1:numel(modules)
    text = evalc(['help ' modules{m}]);
    assert(contains_text(text, forms{m}), 'beamstep:test:help', [modules{m} ': ' text]);
    assert(contains_text(text, 'int32 scalar'), 'beamstep:test:help', [modules{m} ': size classes']);
    assert(contains_text(text, 'p(1) = p(1);'), 'beamstep:test:help', [modules{m} ': idiom']);
end

%% every module's help points to help beamstep_in_place, which is on the path with the modules and says what it asks of a caller
for m = 1:numel(modules)
    text = evalc(['help ' modules{m}]);
    assert(contains_text(text, 'help beamstep_in_place'), 'beamstep:test:help', [modules{m} ': no pointer to beamstep_in_place']);
end
assert(exist('beamstep_in_place', 'file') == 2, 'beamstep:test:path', 'beamstep_in_place is not on the path with the modules');
text = evalc('help beamstep_in_place');
parts = {'p(1) = p(1);', 'snaps(:, :, n) = p;', 'fieldNotStored', 'p = full(p); p(1) = p(1);', 'shapeMismatch'};
for k = 1:numel(parts)
    assert(contains_text(text, parts{k}), 'beamstep:test:help', ['help beamstep_in_place: no word of ' parts{k}]);
end

%% the module, not the help file beside it, runs
for m = 1:numel(modules)
    [folder, ~, extension] = fileparts(which(modules{m}));
    assert(strcmp(extension, ['.' mexext]), 'beamstep:test:path', [modules{m} ' resolves to ' which(modules{m})]);
    assert(exist(fullfile(folder, [modules{m} '.m']), 'file') ~= 0, 'beamstep:test:path', ...
           [modules{m} ': no help file beside the module']);
end
p = [9 5; 1 5; 1 5; 1 5; 9 5];
Mullrok(int32(5), int32(2), 1, 1, 1, p);
assert(beamstep_close(p, [9 5; 4/7 5; 5/7 5; 4/7 5; 9 5]), 'beamstep:test:value', mat2str(p));

%% a help file without its module raises notBuilt, with or without an output
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
for m = 1:numel(modules)
    moduleFolder = fileparts(which(modules{m}));
    copyfile(fullfile(moduleFolder, [modules{m} '.m']), folder);
end
addpath(folder, '-begin');
restore = onCleanup(@() rmpath(folder));
for m = 1:numel(modules)
    clear(modules{m});
    assert(strcmp(which(modules{m}), fullfile(folder, [modules{m} '.m'])), 'beamstep:test:path', which(modules{m}));
    p = [9 5; 1 5; 1 5; 1 5; 9 5];
    realCount = 4 - (m > 2);
    args = [{int32(5), int32(2)}, num2cell(ones(1, realCount)), {p}];
    expected = ['beamstep:' modules{m} ':notBuilt'];
    id = beamstep_error_id(@() feval(modules{m}, args{:}));
    assert(strcmp(id, expected), 'beamstep:test:identifier', sprintf('expected %s, got "%s"', expected, id));
    id = beamstep_error_id(@() feval(modules{m}, args{:}), 1);
    assert(strcmp(id, expected), 'beamstep:test:identifier', sprintf('with an output: got "%s"', id));
    % The module is still on the path, after this folder: the message says where.
    entries = regexp(path(), pathsep(), 'split');
    holding = cellfun(@(d) exist(fullfile(d, [modules{m} '.' mexext()]), 'file') ~= 0, entries);
    moduleEntry = entries{find(holding, 1)};
    try
        feval(modules{m});
    catch err
        assert(contains_text(err.message, ['built in ' moduleEntry]) && ...
               contains_text(err.message, 'comes first on the path') && ...
               contains_text(err.message, ['addpath(''' moduleEntry ''')']), 'beamstep:test:message', err.message);
    end
end
% With no module anywhere on the path, the message says how to build one.
rmpath(moduleEntry);
restoreModules = onCleanup(@() addpath(moduleEntry));
for m = 1:numel(modules)
    clear(modules{m});
    try
        feval(modules{m});
    catch err
        assert(strcmp(err.identifier, ['beamstep:' modules{m} ':notBuilt']), 'beamstep:test:identifier', err.identifier);
        assert(contains_text(err.message, 'beamstep_build'), 'beamstep:test:message', err.message);
    end
end
addpath(moduleEntry);
clear restore;
for m = 1:numel(modules)
    clear(modules{m});
    [~, ~, extension] = fileparts(which(modules{m}));
    assert(strcmp(extension, ['.' mexext]), 'beamstep:test:path', 'the module is back on the path');
end
