function modules = beamstep_module_registry(form)
%beamstep_module_registry  The modules of the source tree's registry (modules/registry.txt).
%
%   modules = beamstep_module_registry()       every module, in the registry's order
%   modules = beamstep_module_registry(form)   the modules of one form, 'inPlace' or 'returning'
%
%   modules is a struct array with the fields name, subsystem, kernel, form,
%   help (char), inputs and outputs (cell arrays of char) and example (a row
%   of the real parameters of a call with unknowns that every check accepts).
%   The tree is BEAMSTEP_SOURCE_DIR, or else the one this file lies in; the
%   tests take their lists of modules from here, so that none leaves a new
%   module out.
%
%   See also beamstep_run_tests.
    root = getenv('BEAMSTEP_SOURCE_DIR');
    if isempty(root)
        root = fileparts(fileparts(fileparts(mfilename('fullpath'))));
    end
    file = fullfile(root, 'modules', 'registry.txt');
    lines = regexp(fileread(file), '\r?\n', 'split');
    lines = lines(cellfun(@(line) ~isempty(regexp(line, '^[^#\s]', 'once')), lines));
    modules = struct('name', {}, 'subsystem', {}, 'kernel', {}, 'form', {}, 'inputs', {}, 'outputs', {}, ...
                     'help', {}, 'example', {});
    for i = 1:numel(lines)
        cells = regexp(strtrim(lines{i}), '\s+', 'split');
        if numel(cells) ~= 8
            error('beamstep:beamstep_module_registry:badRow', '%s: a row needs 8 columns: %s', file, lines{i});
        end
        modules(end + 1) = struct('name', cells{1}, 'subsystem', cells{2}, 'kernel', cells{3}, 'form', cells{4}, ...
                                  'inputs', {listOf(cells{5})}, 'outputs', {listOf(cells{6})}, 'help', cells{7}, ...
                                  'example', str2double(listOf(cells{8}))); %#ok<AGROW>
    end
    if nargin > 0
        modules = modules(strcmp({modules.form}, form));
    end
end

function list = listOf(text)
    if strcmp(text, '-')
        list = {};
    else
        list = regexp(text, ',', 'split');
    end
end
