% Contents.m, the listing that  help <folder>  prints: its version line is
% the one of the source tree's VERSION file, and it lists every function
% file of matlab/ with that file's own H1 line.
source = getenv('BEAMSTEP_SOURCE_DIR');
if isempty(source)
    beamstep_skip('BEAMSTEP_SOURCE_DIR is not set');
end
contents = fileread(fullfile(source, 'matlab', 'Contents.m'));
lines = regexp(contents, '\r?\n', 'split');
version = strtrim(fileread(fullfile(source, 'VERSION')));
% The names listed: "%   <name>   - <H1 text>".
listed = regexp(contents, '\n%\s+(\w+)\s+- ', 'tokens');
listed = cellfun(@(t) t{1}, listed, 'UniformOutput', false);

%% the first lines name the toolbox and give the version of VERSION with a date
assert(~isempty(regexp(lines{1}, '^% beamstep - \S', 'once')), 'beamstep:test:contents', lines{1});
stated = regexp(lines{2}, '^% Version (\S+) (\d{2}-[A-Z][a-z]{2}-\d{4})$', 'tokens', 'once');
assert(~isempty(stated), 'beamstep:test:contents', ['second line: ' lines{2}]);
assert(strcmp(stated{1}, version), 'beamstep:test:version', sprintf('Contents.m says %s, VERSION %s', stated{1}, version));
% The date is that of the version's entry in CHANGELOG.md.
released = regexp(fileread(fullfile(source, 'CHANGELOG.md')), ['\n## \[' regexptranslate('escape', version) '\] - (\d{4}-\d{2}-\d{2})'], 'tokens', 'once');
assert(~isempty(released), 'beamstep:test:version', ['CHANGELOG.md has no entry for ' version]);
expected = datestr(datenum(released{1}, 'yyyy-mm-dd'), 'dd-mmm-yyyy');
assert(strcmp(stated{2}, expected), 'beamstep:test:version', sprintf('Contents.m dated %s, CHANGELOG.md %s', stated{2}, expected));

%% it is plain ASCII and every line is a comment
assert(all(double(contents) < 128), 'beamstep:test:contents', 'a character outside ASCII');
body = lines(~cellfun(@isempty, lines));
assert(all(strncmp(body, '%', 1)), 'beamstep:test:contents', 'a line that is not a comment');

%% every function file of matlab/ is listed, with its own H1 line
files = dir(fullfile(source, 'matlab', '*.m'));
names = setdiff(regexprep({files.name}, '\.m$', ''), {'Contents'});
for i = 1:numel(names)
    text = fileread(fullfile(source, 'matlab', [names{i} '.m']));
    h1 = regexp(text, ['\n%' names{i} '\s+([^\n]*\S)'], 'tokens', 'once');
    assert(~isempty(h1), 'beamstep:test:contents', [names{i} ': no H1 line']);
    entry = regexp(contents, ['\n%\s+' names{i} '\s+- ([^\n]*\S)'], 'tokens', 'once');
    assert(~isempty(entry), 'beamstep:test:contents', [names{i} ' is not listed']);
    assert(strcmp(entry{1}, h1{1}), 'beamstep:test:contents', ...
           sprintf('%s: listed as "%s", its H1 line says "%s"', names{i}, entry{1}, h1{1}));
end
assert(isempty(setdiff(listed, names)), 'beamstep:test:contents', ['listed but not a file: ' strjoin(setdiff(listed, names), ', ')]);

%% every module of modules/ is listed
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
