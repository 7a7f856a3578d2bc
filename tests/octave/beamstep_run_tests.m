function failed = beamstep_run_tests(varargin)
%beamstep_run_tests  Run test scripts section by section; print "N passed, N failed".
%
%   failed = beamstep_run_tests(file_or_folder, ...)
%
%   Each %% section of a test script is one test. The code before the first
%   section is shared set-up, run afresh before every section; sections do
%   not see each other's variables. A test fails when it raises an error
%   (assert(condition, id, message) raises one); a section that raises
%   beamstep:test:skipped counts as skipped. With no argument every test_*.m
%   beside this file runs. Returns the number of failures, so that a batch
%   run can end in  exit(beamstep_run_tests(...) ~= 0).

    if nargin == 0
        varargin = {fileparts(mfilename('fullpath'))};
    end
    files = {};
    for i = 1:numel(varargin)
        if exist(varargin{i}, 'dir')
            listing = dir(fullfile(varargin{i}, 'test_*.m'));
            for j = 1:numel(listing)
                files{end + 1} = fullfile(varargin{i}, listing(j).name); %#ok<AGROW>
            end
        else
            files{end + 1} = varargin{i}; %#ok<AGROW>
        end
    end

    counts = struct('passed', 0, 'failed', 0, 'skipped', 0);
    for i = 1:numel(files)
        [setup, names, bodies] = readSections(files{i});
        [~, script] = fileparts(files{i});
        for j = 1:numel(bodies)
            [outcome, detail] = runSection(setup, bodies{j});
            counts.(outcome) = counts.(outcome) + 1;
            switch outcome
                case 'passed'
                    fprintf('  ok       %s: %s\n', script, names{j});
                case 'skipped'
                    fprintf('  skipped  %s: %s (%s)\n', script, names{j}, detail);
                otherwise
                    fprintf('  FAILED   %s: %s\n%s\n', script, names{j}, detail);
            end
        end
    end
    if counts.skipped > 0
        fprintf('%d passed, %d failed, %d skipped\n', counts.passed, counts.failed, counts.skipped);
    else
        fprintf('%d passed, %d failed\n', counts.passed, counts.failed);
    end
    failed = counts.failed;
end

function [setup, names, bodies] = readSections(file)
    text = fileread(file);
    lines = regexp(text, '\r?\n', 'split');
    setup = '';
    names = {};
    bodies = {};
    for i = 1:numel(lines)
        line = lines{i};
        header = regexp(line, '^\s*%%(.*)$', 'tokens', 'once');
        if ~isempty(header)
            names{end + 1} = strtrim(header{1}); %#ok<AGROW>
            bodies{end + 1} = ''; %#ok<AGROW>
        elseif isempty(bodies)
            setup = [setup line sprintf('\n')]; %#ok<AGROW>
        else
            bodies{end} = [bodies{end} line sprintf('\n')];
        end
    end
end

% Runs one section in a workspace of its own (this function's), so names
% here are chosen not to collide with a test's.
function [beamstep_outcome__, beamstep_detail__] = runSection(beamstep_setup__, beamstep_body__)
    beamstep_detail__ = '';
    try
        eval(beamstep_setup__);
        eval(beamstep_body__);
        beamstep_outcome__ = 'passed';
    catch beamstep_error__
        if strcmp(beamstep_error__.identifier, 'beamstep:test:skipped')
            beamstep_outcome__ = 'skipped';
            beamstep_detail__ = beamstep_error__.message;
        else
            beamstep_outcome__ = 'failed';
            beamstep_detail__ = sprintf('           %s: %s', beamstep_error__.identifier, beamstep_error__.message);
        end
    end
end
