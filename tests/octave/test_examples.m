% Every code example of the README (its matlab blocks) and of the help files
% (their indented blocks that call a module), taken from the files
% themselves, gives the same answer when run twice inside a function: an
% example that steps a constant written into the code, or a variable that
% shares its storage, would start its second run from stepped values.
root = fileparts(fileparts(fileparts(which('beamstep_run_tests'))));
modules = {'Orberok', 'Orbetane', 'Mullotane', 'Mullrok'};
% Blocks that are not examples to run, each found by a text of its own.
notExamples = {
    'Orberok  (rowCount, colCount, position, step, coefficient, spacing, field)', 'the list of calling forms'
    'beamstep_build              % or', 'builds the modules and changes folder'
    'beamstep_build(folder)', 'builds into a folder of its own and runs the self-test there'
    'pkg install', 'installs the Octave package'
};
% The names the examples use for a call's inputs; p is a constant in the code.
preamble = {'rowCount = int32(5); colCount = int32(2);', 'factorA = 1; spacing = 1; factorB = 1;', ...
            'position = 0.5; step = 1; coefficient = 4;', 'N = 0.5; dtau = 0.1; dsigma = 0.05;', ...
            'p = [0 9; 1 9; 2 9; 1 9; 0 9];'};

%% every example gives the same answer twice inside a function
text = fileread(fullfile(root, 'README.md'));
blocks = regexp(text, '```matlab\r?\n(.*?)```', 'tokens');
examples = cellfun(@(b) b{1}, blocks, 'UniformOutput', false);
for m = 1:4
    lines = regexp(fileread(fullfile(root, 'matlab', [modules{m} '.m'])), '\r?\n', 'split');
    indented = ~cellfun(@isempty, regexp(lines, '^%\s{7,}\S', 'once'));
    starts = find(indented & ~[false indented(1:end - 1)]);
    found = 0;
    for s = starts
        e = s;
        while e < numel(lines) && indented(e + 1)
            e = e + 1;
        end
        code = regexprep(lines(s:e), '^%', '');
        code = sprintf('%s\n', code{:});
        if ~isempty(regexp(code, '(Orberok|Orbetane|Mullotane|Mullrok)\s*\(', 'once'))
            examples{end + 1} = code; %#ok<AGROW>
            found = found + 1;
        end
    end
    assert(found >= 1, 'beamstep:test:examples', [modules{m} '.m: no example found']);
end
skipped = zeros(1, size(notExamples, 1));
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
% Every function file is written before its folder joins the path, which
% Octave reads once.
names = {};
for x = 1:numel(examples)
    excluded = cellfun(@(t) ~isempty(strfind(examples{x}, t)), notExamples(:, 1)');
    if any(excluded)
        skipped = skipped + excluded;
        continue;
    end
    names{end + 1} = sprintf('beamstep_example_%d', x); %#ok<AGROW>
    fid = fopen(fullfile(folder, [names{end} '.m']), 'w');
    fprintf(fid, 'function result = %s()\n', names{end});
    fprintf(fid, '%s\n', preamble{:});
    fprintf(fid, '%s\n', examples{x});
    fprintf(fid, 'names = who();\nresult = cell(size(names));\n');
    fprintf(fid, 'for i = 1:numel(names)\n    result{i} = eval(names{i});\nend\nend\n');
    fclose(fid);
end
assert(all(skipped == 1), 'beamstep:test:examples', 'an exclusion no longer matches exactly one block');
assert(numel(names) >= 7, 'beamstep:test:examples', sprintf('only %d examples found', numel(names)));
% README examples of the march library call march/ beside the modules.
addpath(folder, fullfile(root, 'march'));
removeFolder = onCleanup(@() rmpath(folder, fullfile(root, 'march')));
for x = 1:numel(names)
    first = feval(names{x});
    first = cellfun(@beamstep_own_copy, first, 'UniformOutput', false);
    second = feval(names{x});
    assert(isequal(first, second), 'beamstep:test:twice', '%s', ...
           sprintf('the example gives another answer when run again:\n%s', fileread(fullfile(folder, [names{x} '.m']))));
end
