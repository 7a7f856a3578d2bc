function ok = beamstep_selftest()
%beamstep_selftest  Check that the compiled beamstep modules give the expected bits.
%
%   beamstep_selftest         runs golden cases and bad calls through the
%                             modules on the path and prints one line per
%                             module, one for the bad calls and the last line
%                             "beamstep self-test: <p> passed, <f> failed"
%   ok = beamstep_selftest    does the same and returns true when nothing failed
%
%   Run it after building the modules (beamstep_build), in the host that will
%   use them. Each golden case gives a module a field and parameters and
%   compares the field it leaves with the bits the plain kernels computed on
%   the machine that generated the case; where that was a NaN computed by the
%   module, any NaN is accepted (NaN payloads are the hardware's). The cases
%   (beamstep_selftest_cases.txt beside this file, the same cases as the
%   source tree's tests/golden/) include signed zeros, subnormals, NaNs,
%   fields without unknowns, every count of solved columns from 1 to 16, tall
%   narrow fields and large mesh ratios. The bad calls must raise their
%   documented identifiers (beamstep:<Module>:<reason>) and leave the field
%   as it was.
%
%   A module that is missing, or a case that raises an unexpected error,
%   gives a line and counts as failed; the self-test itself does not stop.
%   A failure names the module and the case. Different bits mean the
%   modules were compiled with other arithmetic than ours (contraction into
%   fused multiply-add, fast-math): rebuild them with beamstep_build, which
%   compiles with -ffp-contract=off -fno-fast-math (/fp:precise or
%   /fp:strict with Visual Studio), and run beamstep_selftest again.
%
%   Example:
%       beamstep_build(fullfile(tempdir, 'beamstep'));
%       addpath(fullfile(tempdir, 'beamstep'));
%       assert(beamstep_selftest());
%
%   See also beamstep_build, Mullrok, Mullotane, Orberok, Orbetane, nonlinear_step.

    % The modules: the kernel whose golden cases each runs, and how it is
    % called ('inPlace': sizes, parameters, field, and the field is updated;
    % 'returns': field, parameters, and the new field is returned).
    % Every module computes rows 1 .. rowCount-2; the last column too where
    % the fourth entry is true. The fifth is its number of real parameters.
    modules = {
        'Orberok',   'diffractionImplicitStep',      'inPlace', false, 4
        'Orbetane',  'diffractionCrankNicolsonStep', 'inPlace', false, 4
        'Mullotane', 'absorptionCrankNicolsonStep',  'inPlace', false, 3
        'Mullrok',   'absorptionImplicitStep',       'inPlace', false, 3
        'nonlinear_step', 'nonlinearStep',           'returns', true,  3
        'relaxation_step', 'relaxationStep',         'inPlace', false, 5
        'nonlinear_step_in_place', 'nonlinearStepInPlace', 'inPlace', true, 3
    };
    % The in-place nonlinear step gives nonlinear_step's bits: it runs its cases.
    casesOf = struct('nonlinearStepInPlace', 'nonlinearStep');
    here = fileparts(mfilename('fullpath'));
    fprintf('beamstep self-test in %s, cases from %s\n', hostName(), here);

    passed = 0;
    failed = 0;
    [cases, problem] = readCases(fullfile(here, 'beamstep_selftest_cases.txt'));
    if ~isempty(problem)
        fprintf('  golden cases   FAILED: %s\n', problem);
        failed = failed + 1;
    end
    anyMismatch = false;
    for m = 1:size(modules, 1)
        [name, kernel, form, lastColumn] = modules{m, 1:4};
        if isfield(casesOf, kernel)
            kernel = casesOf.(kernel);
        end
        mine = cases(strcmp({cases.kernel}, kernel));
        [p, f, lines, mismatch] = runGoldenCases(name, form, lastColumn, mine);
        passed = passed + p;
        failed = failed + f;
        anyMismatch = anyMismatch || mismatch;
        printLines(lines);
    end
    [p, f, lines] = runBadCalls(modules);
    passed = passed + p;
    failed = failed + f;
    printLines(lines);
    if anyMismatch
        fprintf(['  what to do: these modules compute other bits than ours. Rebuild them with beamstep_build, which\n' ...
                 '              compiles with -ffp-contract=off -fno-fast-math (/fp:precise or /fp:strict with\n' ...
                 '              Visual Studio); add no -ffast-math, -ffp-contract=fast or /fp:fast to the compiler\n' ...
                 '              flags; then run beamstep_selftest again\n']);
    end
    fprintf('beamstep self-test: %d passed, %d failed\n', passed, failed);
    if nargout > 0
        ok = failed == 0;
    end
end

function text = hostName()
    if exist('OCTAVE_VERSION', 'builtin') ~= 0
        text = ['GNU Octave ' OCTAVE_VERSION()];
    else
        text = ['MATLAB ' version()];
    end
end

function printLines(lines)
    for i = 1:numel(lines)
        fprintf('  %s\n', lines{i});
    end
end

% The cases of the file: kernel, sizes, parameters, field before and after,
% and the "from ..." line that says where each comes from.
function [cases, problem] = readCases(file)
    cases = struct('label', {}, 'kernel', {}, 'rowCount', {}, 'colCount', {}, ...
                   'parameters', {}, 'field', {}, 'expected', {});
    problem = '';
    if ~exist(file, 'file')
        problem = sprintf(['%s is missing: copy it from the source tree''s matlab/ folder ' ...
                           '(beamstep_build copies it beside the modules)'], file);
        return;
    end
    lines = regexp(fileread(file), '\r?\n', 'split');
    lines = lines(~cellfun(@isempty, lines) & ~strncmp(lines, '#', 1));
    if mod(numel(lines), 5) ~= 0
        problem = sprintf('%s is damaged (%d data lines, not a multiple of 5)', file, numel(lines));
        return;
    end
    for i = 1:5:numel(lines)
        header = regexp(lines{i + 1}, '^case (\w+) (\d+) (\d+)$', 'tokens', 'once');
        if ~strncmp(lines{i}, 'from ', 5) || isempty(header)
            problem = sprintf('%s is damaged near data line %d', file, i);
            return;
        end
        c.label = lines{i}(6:end);
        c.kernel = header{1};
        c.rowCount = str2double(header{2});
        c.colCount = str2double(header{3});
        c.parameters = hexDoubles(lines{i + 2}, 'parameters');
        c.field = hexDoubles(lines{i + 3}, 'field');
        c.expected = hexDoubles(lines{i + 4}, 'expected');
        if numel(c.field) ~= c.rowCount * c.colCount || numel(c.expected) ~= numel(c.field)
            problem = sprintf('%s is damaged in case "%s"', file, c.label);
            return;
        end
        cases(end + 1) = c; %#ok<AGROW>
    end
end

% "<label> <hex> <hex> ...": each hex the 16 digits of a double's bits.
% Read as two 32-bit halves, which hex2dec gives exactly in both hosts.
function values = hexDoubles(line, label)
    words = regexp(line, ' ', 'split');
    if ~strcmp(words{1}, label)
        values = [];
        return;
    end
    digits = char(words(2:end));
    high = uint32(hex2dec(digits(:, 1:8)));
    low = uint32(hex2dec(digits(:, 9:16)));
    halves = [low(:)'; high(:)'];  % little-endian: the low half first
    values = typecast(halves(:), 'double');
end

function [passed, failed, lines, anyMismatch] = runGoldenCases(name, form, lastColumn, cases)
    passed = 0;
    failed = 0;
    lines = {};
    anyMismatch = false;
    label = sprintf('%-14s', name);
    if isempty(cases)
        lines{end + 1} = sprintf('%s FAILED: no golden cases for this module in beamstep_selftest_cases.txt', label);
        failed = 1;
        return;
    end
    if exist(name, 'file') ~= 3
        lines{end + 1} = sprintf(['%s FAILED: no compiled module on the path (%s is %s); build it with ' ...
                                  'beamstep_build, put its folder on the path and run beamstep_selftest again'], ...
                                 label, name, describeWhich(name));
        failed = numel(cases);
        return;
    end
    details = {};
    for k = 1:numel(cases)
        c = cases(k);
        try
            result = runModule(name, form, c);
            [same, detail] = compareBits(c, result, lastColumn);
            if ~same
                anyMismatch = true;
            end
        catch err
            same = false;
            detail = sprintf('raised %s: %s', err.identifier, firstLine(err.message));
        end
        if same
            passed = passed + 1;
        else
            failed = failed + 1;
            details{end + 1} = sprintf('%s   case "%s" (%d x %d): %s', label, c.label, c.rowCount, c.colCount, detail); %#ok<AGROW>
        end
    end
    if failed == 0
        lines{end + 1} = sprintf('%s %d of %d golden cases give the expected bits (%s)', label, passed, numel(cases), which(name));
    else
        lines{end + 1} = sprintf('%s FAILED: %d of %d golden cases give other results (%s)', label, failed, numel(cases), which(name));
        shown = min(numel(details), 3);
        lines = [lines, details(1:shown)];
        if numel(details) > shown
            lines{end + 1} = sprintf('%s   and %d more', label, numel(details) - shown);
        end
    end
end

function text = describeWhich(name)
    location = which(name);
    if isempty(location)
        text = 'not on the path';
    elseif strcmp(fileparts(location), pwd())
        % The current folder comes before the path.
        text = [location ', in the current folder, where it hides the module: change to another folder'];
    else
        text = location;
    end
end

function text = firstLine(message)
    text = regexp(message, '[^\n]*', 'match', 'once');
end

% Runs one case on a field of its own and returns the field the module left.
function result = runModule(name, form, c)
    switch form
        case 'inPlace'
            field = c.field;
            field(1) = field(1);  % storage of its own, since the module writes in place
            parameters = num2cell(c.parameters(:)');
            feval(name, int32(c.rowCount), int32(c.colCount), parameters{:}, field);
            result = field;
        case 'returns'
            % The module returns the advanced field and leaves its input alone.
            parameters = num2cell(c.parameters(:)');
            result = feval(name, reshape(c.field, c.rowCount, c.colCount), parameters{:});
        otherwise
            error('beamstep:selftest:unknownForm', 'unknown calling form %s', form);
    end
end

% Bit for bit, except that where the expected value is a NaN the module
% computed (rows 1 .. rowCount-2 of columns 0 .. colCount-2, or of every
% column with lastColumn), any NaN passes.
function [same, detail] = compareBits(c, result, lastColumn)
    expected = c.expected(:);
    result = result(:);
    [row, col] = ndgrid(0:c.rowCount - 1, 0:c.colCount - 1);
    computed = row(:) >= 1 & row(:) <= c.rowCount - 2 & (col(:) <= c.colCount - 2 | lastColumn);
    agree = typecast(expected, 'uint64') == typecast(result, 'uint64') | (computed & isnan(expected) & isnan(result));
    same = numel(result) == numel(expected) && all(agree);
    detail = '';
    if ~same
        bad = find(~agree);
        first = bad(1);
        detail = sprintf('%d of %d values differ; first F(%d, %d) (1-based) expected %s, got %s', numel(bad), ...
                         numel(expected), row(first) + 1, col(first) + 1, bitsText(expected(first)), bitsText(result(first)));
    end
end

function text = bitsText(value)
    halves = typecast(value, 'uint32');
    text = sprintf('%08x%08x (%.17g)', halves(2), halves(1), value);
end

% Bad calls: each must raise its documented identifier before anything is
% written, so the field keeps every bit.
function [passed, failed, lines] = runBadCalls(modules)
    passed = 0;
    failed = 0;
    details = {};
    rows = 5;
    cols = 3;
    for m = 1:size(modules, 1)
        [name, ~, form, ~, realCount] = modules{m, :};
        if exist(name, 'file') ~= 3
            continue;  % counted with the module's golden cases
        end
        calls = badCalls(form, realCount, rows, cols);
        for k = 1:size(calls, 1)
            [reason, outputs, make] = calls{k, :};
            p = reshape(sin(1:rows * cols), rows, cols);
            p(1) = -0;
            before = p;
            before(1) = before(1);  % a copy of its own to compare with
            expected = ['beamstep:' name ':' reason];
            identifier = raisedIdentifier(name, make(p), outputs);
            untouched = isequal(typecast(p(:), 'uint64'), typecast(before(:), 'uint64'));
            if strcmp(identifier, expected) && untouched
                passed = passed + 1;
            else
                failed = failed + 1;
                if ~strcmp(identifier, expected)
                    what = sprintf('raised "%s" instead', identifier);
                else
                    what = 'wrote the field';
                end
                details{end + 1} = sprintf('bad calls        %s, expected %s: %s', name, expected, what); %#ok<AGROW>
            end
        end
    end
    if passed + failed == 0
        lines = {'bad calls      not made: no module was found'};
    elseif failed == 0
        lines = {sprintf('bad calls      %d of %d raise their documented identifiers and leave the field untouched', ...
                         passed, passed)};
    else
        lines = [{sprintf(['bad calls      FAILED: %d of %d do not raise their documented identifiers or write the ' ...
                           'field; rebuild the modules with beamstep_build'], failed, passed + failed)}, details];
    end
end

% {reason, outputs asked for, inputs given the field p} of each bad call.
function calls = badCalls(form, realCount, rows, cols)
    if strcmp(form, 'returns')
        % field, then its real parameters
        calls = {
            'tooFewInputs',       1, @(p) {p, 1, 0.1}
            'outputRequired',     0, @(p) {p, 1, 0.1, 0.2}
            'parameterNotDouble', 1, @(p) {p, int32(1), 0.1, 0.2}
            'badParameter',       1, @(p) {p, 1, 0, 0.2}
            'fieldNotDouble',     1, @(p) {single(p), 1, 0.1, 0.2}
        };
        return;
    end
    % Good values for every in-place module: the fifth is an implicit weight.
    values = [0.25 0.5 0.75 0.5 0.75];
    reals = num2cell(values(1:realCount));
    calls = {
        'tooFewInputs',   0, @(p) {int32(rows), int32(cols), reals{1:end - 1}}
        'noOutput',       1, @(p) [{int32(rows), int32(cols)}, reals, {p}]
        'sizeNotInt32',   0, @(p) [{rows, int32(cols)}, reals, {p}]
        'fieldTooSmall',  0, @(p) [{int32(rows), int32(cols + 1)}, reals, {p}]
        'badParameter',   0, @(p) [{int32(rows), int32(cols)}, {NaN}, reals(2:end), {p}]
    };
end

function identifier = raisedIdentifier(name, args, outputs)
    identifier = '';
    try
        if outputs > 0
            y = feval(name, args{:}); %#ok<NASGU>
        else
            feval(name, args{:});
        end
    catch err
        identifier = err.identifier;
    end
end
