% Every .m file of the tree runs unchanged in MATLAB as well as Octave: it
% parses with Octave's language extensions (!=, +=, # comments, printf,
% endif, double-quoted strings, ...) raised as errors.
root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
if exist(fullfile(root, 'tests', 'octave', 'test_language.m'), 'file') == 0
    root = getenv('BEAMSTEP_SOURCE_DIR');
end

%% every .m file parses with the language extensions as errors
folders = {root};
files = {};
while ~isempty(folders)
    folder = folders{end};
    folders(end) = [];
    listing = dir(folder);
    for i = 1:numel(listing)
        name = listing(i).name;
        entry = fullfile(folder, name);
        if listing(i).isdir
            if ~any(strcmp(name, {'.', '..', '.git', 'build'}))
                folders{end + 1} = entry; %#ok<AGROW>
            end
        elseif numel(name) > 2 && strcmp(name(end - 1:end), '.m')
            files{end + 1} = entry; %#ok<AGROW>
        end
    end
end
assert(numel(files) >= 50, 'beamstep:test:language', sprintf('only %d .m files found under %s', numel(files), root));
state = warning('query', 'Octave:language-extension');
restore = onCleanup(@() warning(state.state, 'Octave:language-extension'));
warning('error', 'Octave:language-extension');
bad = {};
for i = 1:numel(files)
    try
        __parse_file__(files{i});
    catch problem
        bad{end + 1} = sprintf('%s: %s', files{i}, problem.message); %#ok<AGROW>
    end
end
assert(isempty(bad), 'beamstep:test:language', sprintf('%s\n', bad{:}));
