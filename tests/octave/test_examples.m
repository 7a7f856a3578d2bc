% Every code example a user is shown, taken from the files themselves: the
% matlab blocks of README.md and docs/*.md, and the Example: section of every
% help file of matlab/ and march/. Each runs twice inside a function of its
% own and must give the same answer both times: an example that steps a
% constant written into the code, or a variable that shares its storage,
% would start its second run from stepped values. NaN (a figure a function
% could not give) equals NaN.
root = fileparts(fileparts(fileparts(which('beamstep_run_tests'))));
% Examples that are not run here, each found by a text of its own in
% "<file>:<newline><code>".
notRun = {
    'Orberok  (rowCount, colCount, position, step, coefficient, spacing, field)', 'the list of calling forms'
    'pkg install', 'installs the Octave package (scripts/stages/80-octave-package.sh does)'
    'beamstep_build(folder)', 'builds the modules (test_build_script.m does)'
    [filesep 'beamstep_build.m:'], 'builds the modules (test_build_script.m does)'
    [filesep 'beamstep_selftest.m:'], 'builds the modules before the self-test (test_selftest.m runs it)'
};
% Under valgrind (the memcheck stage) the sweep's worker processes are not
% followed, and the parallel package's own exit handler reads freed memory
% there: its example runs in the other stages only.
if ~isempty(strfind(getenv('LD_PRELOAD'), 'vgpreload'))
    notRun(end + 1, :) = {[filesep 'beamstep_sweep.m:'], 'starts worker processes, which valgrind does not follow'};
end

%% every example gives the same answer twice inside a function
examples = struct('code', {}, 'from', {});
docs = dir(fullfile(root, 'docs', '*.md'));
documents = [{fullfile(root, 'README.md')}, cellfun(@(name) fullfile(root, 'docs', name), {docs.name}, 'UniformOutput', false)];
for d = 1:numel(documents)
    blocks = regexp(fileread(documents{d}), '```matlab\r?\n(.*?)```', 'tokens');
    for b = 1:numel(blocks)
        examples(end + 1) = struct('code', blocks{b}{1}, 'from', documents{d}); %#ok<AGROW>
    end
end
assert(numel(examples) >= 4, 'beamstep:test:examples', sprintf('only %d blocks in README.md and docs/', numel(examples)));
helpFiles = [dir(fullfile(root, 'matlab', '*.m')); dir(fullfile(root, 'march', '*.m'))];
for h = 1:numel(helpFiles)
    file = fullfile(helpFiles(h).folder, helpFiles(h).name);
    lines = regexp(fileread(file), '\r?\n', 'split');
    % The help text: the first block of comment lines.
    first = find(strncmp(lines, '%', 1), 1);
    if isempty(first)
        continue;
    end
    last = first;
    while last < numel(lines) && strncmp(lines{last + 1}, '%', 1)
        last = last + 1;
    end
    help = lines(first:last);
    % An Example section runs to the next empty comment line; its code is
    % the lines indented beyond the text.
    for s = find(~cellfun(@isempty, regexp(help, '^%\s+Example', 'once')))
        e = s;
        while e < numel(help) && ~isempty(regexp(help{e + 1}, '^%\s*\S', 'once'))
            e = e + 1;
        end
        section = help(s + 1:e);
        code = regexprep(section(~cellfun(@isempty, regexp(section, '^%\s{7,}\S', 'once'))), '^%', '');
        assert(~isempty(code), 'beamstep:test:examples', [file ': an Example section with no code']);
        examples(end + 1) = struct('code', sprintf('%s\n', code{:}), 'from', file); %#ok<AGROW>
    end
end
% Each module's help shows a call of it.
registry = beamstep_module_registry();
modules = {registry.name};
for m = 1:numel(modules)
    own = strcmp({examples.from}, fullfile(root, 'matlab', [modules{m} '.m']));
    calls = regexp({examples(own).code}, ['\<' modules{m} '\s*\('], 'once');
    assert(any(~cellfun(@isempty, calls)), 'beamstep:test:examples', [modules{m} '.m: no Example that calls it']);
end

skipped = zeros(1, size(notRun, 1));
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
% Every function file is written before its folder joins the path, which
% Octave reads once. The names of the function's own variables end in __, so
% that no example's variable is overwritten.
names = {};
from = {};
for x = 1:numel(examples)
    labelled = sprintf('%s:\n%s', examples(x).from, examples(x).code);
    excluded = cellfun(@(t) ~isempty(strfind(labelled, t)), notRun(:, 1)');
    if any(excluded)
        skipped = skipped + excluded;
        continue;
    end
    names{end + 1} = sprintf('beamstep_example_%d', x); %#ok<AGROW>
    from{end + 1} = examples(x).from; %#ok<AGROW>
    fid = fopen(fullfile(folder, [names{end} '.m']), 'w');
    fprintf(fid, 'function values__ = %s()\n', names{end});
    fprintf(fid, '%s\n', examples(x).code);
    fprintf(fid, 'names__ = who();\nvalues__ = cell(size(names__));\n');
    fprintf(fid, 'for i__ = 1:numel(names__)\n    values__{i__} = eval(names__{i__});\nend\nend\n');
    fclose(fid);
end
assert(all(skipped == 1), 'beamstep:test:examples', ...
       sprintf('an example not run no longer matches exactly one block: %s', strjoin(notRun(skipped ~= 1, 1)', '; ')));
% Examples call march/ beside the modules, and the functions of matlab/,
% whose help files come after the modules on the path; they draw without
% showing.
addpath(folder, fullfile(root, 'march'));
addpath(fullfile(root, 'matlab'), '-end');
removeFolders = onCleanup(@() rmpath(folder, fullfile(root, 'march'), fullfile(root, 'matlab')));
visible = get(0, 'defaultfigurevisible');
set(0, 'defaultfigurevisible', 'off');
restoreVisible = onCleanup(@() set(0, 'defaultfigurevisible', visible));
% Without a display Octave draws with gnuplot, and says once that it would rather not.
toolkitWarning = warning('off', 'Octave:gnuplot-graphics');
restoreWarning = onCleanup(@() warning(toolkitWarning));
% Examples write their files into tempdir under fixed names: here tempdir is
% this run's own folder, so that two runs at once (two checkouts) never
% load or delete each other's files.
outerTemp = getenv('TMPDIR');
setenv('TMPDIR', folder);
restoreTemp = onCleanup(@() setenv('TMPDIR', outerTemp));
water = physical_coefficients(struct('radius', 0.01, 'frequency', 1e6, 'soundSpeed', 1500, ...
    'density', 1000, 'beta', 3.5, 'pressure', 0.5e6, 'absorption', 0.025), 'fixed');
convention = water.period;
gridsSeen = 0;
for x = 1:numel(names)
    first = cellfun(@beamstep_own_copy, beamstep_comparable(feval(names{x})), 'UniformOutput', false);
    second = beamstep_comparable(feval(names{x}));
    close('all');
    assert(isequaln(first, second), 'beamstep:test:twice', '%s', ...
           sprintf('an example of %s gives another answer when run again:\n%s', from{x}, ...
                   fileread(fullfile(folder, [names{x} '.m']))));
    % Every grid an example makes keeps the time convention of
    % physical_coefficients: a period of 2*pi in tau.
    grids = second(cellfun(@(v) isstruct(v) && isfield(v, 'tau') && isfield(v, 'period'), second));
    assert(all(cellfun(@(g) g.period == convention, grids)), 'beamstep:test:convention', ...
           'an example of %s makes a grid of another period than physical_coefficients'' %g', from{x}, convention);
    gridsSeen = gridsSeen + numel(grids);
end
assert(gridsSeen >= 5, 'beamstep:test:convention', 'only %d grids among the examples', gridsSeen);
fprintf('test_examples: %d examples ran twice, %d not run, %d grids of period %g\n', numel(names), sum(skipped), gridsSeen, convention);
