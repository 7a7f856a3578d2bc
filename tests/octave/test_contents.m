% Contents.m, the listing that  help <folder>  prints, in every folder a user
% puts on the path (matlab/, and march/ where the tree has it): its version
% line is the one of the source tree's VERSION file with the date of its
% changelog entry, and it lists every function file of its folder with that
% file's own H1 line.
source = getenv('BEAMSTEP_SOURCE_DIR');
if isempty(source)
    beamstep_skip('BEAMSTEP_SOURCE_DIR is not set');
end
folders = {'matlab'};
if exist(fullfile(source, 'march'), 'dir')
    folders{end + 1} = 'march';
end
version = strtrim(fileread(fullfile(source, 'VERSION')));
% The names a listing gives: "%   <name>   - <H1 text>".
listed_in = @(contents) cellfun(@(t) t{1}, regexp(contents, '\n%\s+(\w+)\s+- ', 'tokens'), 'UniformOutput', false);

%% the first lines name the toolbox and give the version of VERSION with its changelog date
released = regexp(fileread(fullfile(source, 'CHANGELOG.md')), ['\n## \[' regexptranslate('escape', version) '\] - (\d{4}-\d{2}-\d{2})'], 'tokens', 'once');
assert(~isempty(released), 'beamstep:test:version', ['CHANGELOG.md has no entry for ' version]);
expected = datestr(datenum(released{1}, 'yyyy-mm-dd'), 'dd-mmm-yyyy');
for f = 1:numel(folders)
    lines = regexp(fileread(fullfile(source, folders{f}, 'Contents.m')), '\r?\n', 'split');
    assert(~isempty(regexp(lines{1}, '^% beamstep[a-z ]* - \S', 'once')), 'beamstep:test:contents', [folders{f} ': ' lines{1}]);
    stated = regexp(lines{2}, '^% Version (\S+) (\d{2}-[A-Z][a-z]{2}-\d{4})$', 'tokens', 'once');
    assert(~isempty(stated), 'beamstep:test:contents', [folders{f} ', second line: ' lines{2}]);
    assert(strcmp(stated{1}, version), 'beamstep:test:version', ...
           sprintf('%s/Contents.m says %s, VERSION %s', folders{f}, stated{1}, version));
    assert(strcmp(stated{2}, expected), 'beamstep:test:version', ...
           sprintf('%s/Contents.m dated %s, CHANGELOG.md %s', folders{f}, stated{2}, expected));
end

%% it is plain ASCII and every line is a comment
for f = 1:numel(folders)
    contents = fileread(fullfile(source, folders{f}, 'Contents.m'));
    assert(all(double(contents) < 128), 'beamstep:test:contents', [folders{f} ': a character outside ASCII']);
    lines = regexp(contents, '\r?\n', 'split');
    body = lines(~cellfun(@isempty, lines));
    assert(all(strncmp(body, '%', 1)), 'beamstep:test:contents', [folders{f} ': a line that is not a comment']);
end

%% every function file of the folder is listed, with its own H1 line, and nothing else
for f = 1:numel(folders)
    folder = fullfile(source, folders{f});
    contents = fileread(fullfile(folder, 'Contents.m'));
    files = dir(fullfile(folder, '*.m'));
    names = setdiff(regexprep({files.name}, '\.m$', ''), {'Contents'});
    for i = 1:numel(names)
        text = fileread(fullfile(folder, [names{i} '.m']));
        % The H1 line may give the name in capitals.
        h1 = regexp(text, ['(?:^|\n)%' names{i} '\s+([^\n]*\S)'], 'tokens', 'once', 'ignorecase');
        assert(~isempty(h1), 'beamstep:test:contents', [folders{f} '/' names{i} ': no H1 line']);
        entry = regexp(contents, ['\n%\s+' names{i} '\s+- ([^\n]*\S)'], 'tokens', 'once');
        assert(~isempty(entry), 'beamstep:test:contents', [names{i} ' is not listed in ' folders{f} '/Contents.m']);
        assert(strcmp(entry{1}, h1{1}), 'beamstep:test:contents', ...
               sprintf('%s: listed as "%s", its H1 line says "%s"', names{i}, entry{1}, h1{1}));
    end
    extra = setdiff(listed_in(contents), names);
    assert(isempty(extra), 'beamstep:test:contents', [folders{f} '/Contents.m lists what is not a file there: ' strjoin(extra, ', ')]);
end

%% every module of modules/ is listed
listed = listed_in(fileread(fullfile(source, 'matlab', 'Contents.m')));
gateways = dir(fullfile(source, 'modules', '*.cpp'));
for i = 1:numel(gateways)
    module = regexprep(gateways(i).name, '\.cpp$', '');
    assert(any(strcmp(listed, module)), 'beamstep:test:contents', [module ' is not listed']);
end

%% help on a folder named beamstep prints it
folder = fullfile(tempname(), 'beamstep');
mkdir(folder);
cleanup = onCleanup(@() rmdir(fileparts(folder), 's'));
copyfile(fullfile(source, 'matlab', 'Contents.m'), folder);
addpath(folder);
restore = onCleanup(@() rmpath(folder));
text = evalc('help beamstep');
assert(~isempty(strfind(text, ['Version ' version])), 'beamstep:test:help', text);
assert(~isempty(strfind(text, 'beamstep_selftest')), 'beamstep:test:help', text);
