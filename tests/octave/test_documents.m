% README.md and docs/*.md lead where they say: every relative link (figures
% included) to a file of the tree, every #anchor to a heading of its file,
% every path of the tree written as code to a file or folder that is there.
% Files move; the documents that name them must move with them.
root = fileparts(fileparts(fileparts(which('beamstep_run_tests'))));
docs = dir(fullfile(root, 'docs', '*.md'));
documents = [{fullfile(root, 'README.md')}, cellfun(@(name) fullfile(root, 'docs', name), {docs.name}, 'UniformOutput', false)];
entries = dir(root);
folders = setdiff({entries([entries.isdir]).name}, {'.', '..', '.git', 'build'});
% A heading's anchor: lower case, punctuation dropped, spaces as hyphens.
anchor_of = @(heading) strrep(regexprep(lower(heading), '[^a-z0-9 _-]', ''), ' ', '-');

%% every relative link leads to a file of the tree, and every anchor to one of its headings
for d = 1:numel(documents)
    text = fileread(documents{d});
    links = regexp(text, '\]\(([^)\s]+)\)', 'tokens');
    assert(~isempty(links) || d > 1, 'beamstep:test:documents', 'README.md links to nothing');
    for k = 1:numel(links)
        target = links{k}{1};
        if ~isempty(regexp(target, '^[a-z]+:', 'once'))
            continue;   % a web address
        end
        hash = find(target == '#', 1);
        if isempty(hash)
            file = target;
            anchor = '';
        else
            file = target(1:hash - 1);
            anchor = target(hash + 1:end);
        end
        if isempty(file)
            linked = documents{d};
        else
            linked = fullfile(fileparts(documents{d}), file);
        end
        assert(exist(linked, 'file') ~= 0, 'beamstep:test:documents', '%s links to %s, which is not there', documents{d}, target);
        if ~isempty(anchor)
            headings = regexp(fileread(linked), '^#+\s+([^\n]*\S)', 'tokens', 'lineanchors');
            anchors = cellfun(@(h) anchor_of(h{1}), headings, 'UniformOutput', false);
            assert(any(strcmp(anchors, anchor)), 'beamstep:test:documents', ...
                   '%s links to %s, whose file has no heading with that anchor', documents{d}, target);
        end
    end
end

%% every path of the tree written as code is there
for d = 1:numel(documents)
    paths = regexp(fileread(documents{d}), '`([A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]*)+)`', 'tokens');
    for k = 1:numel(paths)
        written = paths{k}{1};
        if any(strcmp(strtok(written, '/'), folders))
            assert(exist(fullfile(root, written), 'file') ~= 0, 'beamstep:test:documents', ...
                   '%s names %s, which is not there', documents{d}, written);
        end
    end
end
