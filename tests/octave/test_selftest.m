% beamstep_selftest: its cases are the golden vectors of tests/golden/ and
% cover what they must, it passes on the modules on the path, and a missing
% module or a changed bit gives a failure line and a count, not an error.
source = getenv('BEAMSTEP_SOURCE_DIR');
contains_text = @(text, part) ~isempty(strfind(text, part));
% "from <file> <number> <what>" and the four lines of that case, per case.
read_blocks = @(file) regexp(fileread(file), '(?m)^from (\S+) (\d+) [^\n]*\n(case[^\n]*\n[^\n]*\n[^\n]*\n[^\n]*)', 'tokens');

%% every case is, line for line, the case of tests/golden/ that it names
if isempty(source)
    beamstep_skip('BEAMSTEP_SOURCE_DIR is not set');
end
blocks = read_blocks(fullfile(source, 'matlab', 'beamstep_selftest_cases.txt'));
assert(numel(blocks) > 0, 'beamstep:test:cases', 'no cases read');
golden = struct();
for i = 1:numel(blocks)
    file = blocks{i}{1};
    key = regexprep(file, '\W', '_');
    if ~isfield(golden, key)
        text = fileread(fullfile(source, 'tests', 'golden', file));
        golden.(key) = regexp(text, '(?m)^case[^\n]*\n[^\n]*\n[^\n]*\n[^\n]*', 'match');
    end
    number = str2double(blocks{i}{2});
    assert(number <= numel(golden.(key)), 'beamstep:test:cases', sprintf('%s has no case %d', file, number));
    assert(strcmp(strtrim(blocks{i}{3}), strtrim(golden.(key){number})), 'beamstep:test:cases', ...
           sprintf('case %d of %s differs from the self-test''s copy', number, file));
end

%% the cases of each kernel hold NaN, signed zero, subnormal and no-unknown fields, tall and large-ratio ones (where accepted)
if isempty(source)
    beamstep_skip('BEAMSTEP_SOURCE_DIR is not set');
end
blocks = read_blocks(fullfile(source, 'matlab', 'beamstep_selftest_cases.txt'));
% What each kernel's cases must hold ('nan' and 'largeRatio' only where the
% module accepts them: nonlinear_step refuses a field with a NaN).
required = {
    'absorptionImplicitStep',       {'nan', 'negativeZero', 'subnormal', 'noUnknowns', 'tall', 'largeRatio'}
    'absorptionCrankNicolsonStep',  {'nan', 'negativeZero', 'subnormal', 'noUnknowns', 'tall', 'largeRatio'}
    'diffractionImplicitStep',      {'nan', 'negativeZero', 'subnormal', 'noUnknowns', 'tall', 'largeRatio'}
    'diffractionCrankNicolsonStep', {'nan', 'negativeZero', 'subnormal', 'noUnknowns', 'tall', 'largeRatio'}
    'nonlinearStep',                {'negativeZero', 'subnormal', 'noUnknowns', 'tall'}
};
for k = 1:size(required, 1)
    kernel = required{k, 1};
    absorption = strncmp(kernel, 'absorption', 10);
    found = struct('nan', false, 'negativeZero', false, 'subnormal', false, 'noUnknowns', false, ...
                   'tall', false, 'largeRatio', false);
    solvedColumns = [];
    for i = 1:numel(blocks)
        lines = regexp(blocks{i}{3}, '\n', 'split');
        header = regexp(lines{1}, '^case (\w+) (\d+) (\d+)', 'tokens', 'once');
        if ~strcmp(header{1}, kernel)
            continue;
        end
        rows = str2double(header{2});
        cols = str2double(header{3});
        words = regexp(strtrim(lines{2}), ' ', 'split');
        parameters = hex2num(char(words(2:end)));
        words = regexp(strtrim(lines{3}), ' ', 'split');
        bits = char(words(2:end));
        field = hex2num(bits);
        found.nan = found.nan || any(isnan(field));
        found.negativeZero = found.negativeZero || any(strcmp(cellstr(bits), '8000000000000000'));
        found.subnormal = found.subnormal || any(field ~= 0 & abs(field) < realmin);
        found.noUnknowns = found.noUnknowns || rows < 3 || (cols < 2 && ~strcmp(kernel, 'nonlinearStep'));
        found.tall = found.tall || (rows >= 10 * cols && rows >= 30);
        if absorption
            found.largeRatio = found.largeRatio || abs(parameters(1) * parameters(3) / parameters(2)^2) >= 100;
            solvedColumns(end + 1) = cols - 1; %#ok<AGROW>
        elseif numel(parameters) == 4
            found.largeRatio = found.largeRatio || parameters(2) * parameters(3) / parameters(4)^2 >= 1000;
        end
    end
    kinds = required{k, 2};
    for j = 1:numel(kinds)
        assert(found.(kinds{j}), 'beamstep:test:coverage', sprintf('%s: no case with %s', kernel, kinds{j}));
    end
    if absorption
        % The lanes solver takes 32 columns at once (16 without AVX2): every remainder, and more than two whole groups.
        remainders = unique(mod(solvedColumns(solvedColumns > 0), 32));
        assert(isequal(remainders, 0:31), 'beamstep:test:coverage', [kernel ': remainders ' mat2str(remainders)]);
        assert(any(solvedColumns > 64), 'beamstep:test:coverage', [kernel ': no field of more than two groups']);
    end
end

%% it passes on the modules on the path, one line per module and for the bad calls, and returns true
tic;
[text, ok] = beamstep_evalc_output('beamstep_selftest()');
elapsed = toc;
fprintf('           (the self-test took %.2f s)\n', elapsed);
lines = regexp(strtrim(text), '\n', 'split');
assert(islogical(ok) && isscalar(ok) && ok, 'beamstep:test:selftest', text);
assert(~isempty(regexp(lines{end}, '^beamstep self-test: [1-9]\d* passed, 0 failed$', 'once')), 'beamstep:test:selftest', lines{end});
registry = beamstep_module_registry();
modules = {registry.name};
for m = 1:numel(modules)
    assert(any(~cellfun(@isempty, regexp(lines, ['^  ' modules{m} ' +\d+ of \d+ golden cases give the expected bits']))), ...
           'beamstep:test:selftest', [modules{m} ': no line of passed cases']);
end
assert(any(~cellfun(@isempty, regexp(lines, '^  bad calls +\d+ of \d+ raise'))), 'beamstep:test:selftest', text);
moduleLines = sum(~cellfun(@isempty, regexp(lines, '^  \w+ +\d+ of \d+ golden cases give the expected bits')));
assert(moduleLines >= numel(modules) && numel(lines) == moduleLines + 3, 'beamstep:test:selftest', ...
       ['not one line per group:' sprintf('\n%s', lines{:})]);

%% a changed bit fails its module's case, names it and says what to do
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
home = fileparts(which('beamstep_selftest'));
copyfile(fullfile(home, 'beamstep_selftest.m'), folder);
text = fileread(fullfile(home, 'beamstep_selftest_cases.txt'));
% The first expected value of the first Mullrok (absorptionImplicitStep)
% case that a kernel computes: row 1 of column 0, the second value.
at = regexp(text, '\nexpected ', 'once');
assert(strncmp(regexp(text, '\ncase \w+', 'match', 'once'), sprintf('\ncase absorptionImplicitStep'), 28), ...
       'beamstep:test:setup', 'the first case is not one of Mullrok');
digit = at + numel(sprintf('\nexpected ')) + 17 + 15;
text(digit) = char('0' + ('0' == text(digit)));  % a different last hex digit
fid = fopen(fullfile(folder, 'beamstep_selftest_cases.txt'), 'w');
fwrite(fid, text);
fclose(fid);
addpath(folder, '-begin');
restore = onCleanup(@() rmpath(folder));
[output, ok] = beamstep_evalc_output('beamstep_selftest()');
assert(~ok, 'beamstep:test:selftest', output);
lines = regexp(strtrim(output), '\n', 'split');
assert(~isempty(regexp(lines{end}, '^beamstep self-test: \d+ passed, 1 failed$', 'once')), 'beamstep:test:selftest', lines{end});
assert(any(~cellfun(@isempty, regexp(lines, '^  Mullrok +FAILED: 1 of'))), 'beamstep:test:selftest', output);
assert(contains_text(output, 'case "golden_vectors.txt 1 '), 'beamstep:test:selftest', output);
assert(contains_text(output, 'beamstep_build') && contains_text(output, '-ffp-contract=off'), 'beamstep:test:selftest', output);

%% a missing module gives a line and a failed count, and the others still run
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
home = fileparts(which('beamstep_selftest'));
copyfile(fullfile(home, 'beamstep_selftest.m'), folder);
copyfile(fullfile(home, 'beamstep_selftest_cases.txt'), folder);
copyfile(fullfile(fileparts(which('Orbetane')), 'Orbetane.m'), folder);
addpath(folder, '-begin');
restore = onCleanup(@() rmpath(folder));
clear('Orbetane');
[output, ok] = beamstep_evalc_output('beamstep_selftest()');
clear('restore');  % the help file off the path, so the module is found again
clear('Orbetane');
assert(~ok, 'beamstep:test:selftest', output);
assert(~isempty(regexp(output, '\n  Orbetane +FAILED: no compiled module on the path', 'once')), 'beamstep:test:selftest', output);
assert(~isempty(regexp(output, '\n  Mullrok +\d+ of \d+ golden cases give the expected bits', 'once')), 'beamstep:test:selftest', output);
assert(~isempty(regexp(output, 'beamstep self-test: \d+ passed, [1-9]\d* failed\s*$', 'once')), 'beamstep:test:selftest', output);

%% a missing case file gives a line and a failed count
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
copyfile(which('beamstep_selftest'), folder);
addpath(folder, '-begin');
restore = onCleanup(@() rmpath(folder));
[output, ok] = beamstep_evalc_output('beamstep_selftest()');
assert(~ok, 'beamstep:test:selftest', output);
assert(contains_text(output, 'beamstep_selftest_cases.txt is missing'), 'beamstep:test:selftest', output);
assert(~isempty(regexp(output, 'beamstep self-test: \d+ passed, [1-9]\d* failed\s*$', 'once')), 'beamstep:test:selftest', output);

%% a case on which the module raises an error gives a line and a failed count, and the rest still runs
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
home = fileparts(which('beamstep_selftest'));
copyfile(fullfile(home, 'beamstep_selftest.m'), folder);
text = fileread(fullfile(home, 'beamstep_selftest_cases.txt'));
% A NaN first parameter in the first (a Mullrok) case: the module refuses it.
at = regexp(text, '\nparameters ', 'once') + numel(sprintf('\nparameters '));
text(at:at + 15) = '7ff8000000000000';
fid = fopen(fullfile(folder, 'beamstep_selftest_cases.txt'), 'w');
fwrite(fid, text);
fclose(fid);
addpath(folder, '-begin');
restore = onCleanup(@() rmpath(folder));
[output, ok] = beamstep_evalc_output('beamstep_selftest()');
assert(~ok, 'beamstep:test:selftest', output);
assert(contains_text(output, 'raised beamstep:Mullrok:badParameter'), 'beamstep:test:selftest', output);
assert(~isempty(regexp(output, '\n  Orberok +\d+ of \d+ golden cases give the expected bits', 'once')), 'beamstep:test:selftest', output);
assert(~isempty(regexp(output, 'beamstep self-test: \d+ passed, 1 failed\s*$', 'once')), 'beamstep:test:selftest', output);

%% an expected zero of the other sign fails its case: the comparison is of bits, not values
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
home = fileparts(which('beamstep_selftest'));
copyfile(fullfile(home, 'beamstep_selftest.m'), folder);
text = fileread(fullfile(home, 'beamstep_selftest_cases.txt'));
% The first expected +0 or -0 of the file turns into the other one.
[starts, ends] = regexp(text, '\nexpected [^\n]*', 'start', 'end');
at = [];
for k = 1:numel(starts)
    at = regexp(text(starts(k):ends(k)), ' [08]000000000000000(?= |\r|$)', 'once');
    if ~isempty(at)
        at = starts(k) + at;
        break;
    end
end
assert(~isempty(at), 'beamstep:test:setup', 'no expected signed zero in the cases');
text(at) = char('0' + 8*(text(at) == '0'));
fid = fopen(fullfile(folder, 'beamstep_selftest_cases.txt'), 'w');
fwrite(fid, text);
fclose(fid);
addpath(folder, '-begin');
restore = onCleanup(@() rmpath(folder));
[output, ok] = beamstep_evalc_output('beamstep_selftest()');
assert(~ok, 'beamstep:test:selftest', output);
assert(~isempty(regexp(output, 'beamstep self-test: \d+ passed, 1 failed\s*$', 'once')), 'beamstep:test:selftest', output);
assert(~isempty(regexp(output, '(8000000000000000 \(-0\), got 0000000000000000 \(0\))|(0000000000000000 \(0\), got 8000000000000000 \(-0\))', ...
                       'once')), 'beamstep:test:selftest', output);

%% a case file with CRLF line ends (as a Windows checkout gives it) passes as it is
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
home = fileparts(which('beamstep_selftest'));
copyfile(fullfile(home, 'beamstep_selftest.m'), folder);
text = strrep(fileread(fullfile(home, 'beamstep_selftest_cases.txt')), sprintf('\n'), sprintf('\r\n'));
fid = fopen(fullfile(folder, 'beamstep_selftest_cases.txt'), 'w');
fwrite(fid, text);
fclose(fid);
addpath(folder, '-begin');
restore = onCleanup(@() rmpath(folder));
[output, ok] = beamstep_evalc_output('beamstep_selftest()');
assert(ok, 'beamstep:test:selftest', output);
assert(~isempty(regexp(output, 'beamstep self-test: [1-9]\d* passed, 0 failed\s*$', 'once')), 'beamstep:test:selftest', output);

%% a module that writes the field and then refuses the call fails the bad calls
% A stand-in Mullrok, compiled here, writes the first value of its last
% input and hands the call on to the real module (under another name),
% which refuses the bad calls with their right identifiers.
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
[home, ~, extension] = fileparts(which('Mullrok'));
copyfile(fullfile(home, ['Mullrok' extension]), fullfile(folder, ['beamstep_refusing_module' extension]));
fid = fopen(fullfile(folder, 'Mullrok.c'), 'w');
fprintf(fid, '%s\n', '#include "mex.h"', ...
        'void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {', ...
        '    if (nrhs > 0 && mxIsDouble(prhs[nrhs - 1]) && !mxIsComplex(prhs[nrhs - 1]) && mxGetNumberOfElements(prhs[nrhs - 1]) > 0)', ...
        '        mxGetPr(prhs[nrhs - 1])[0] = 42.0;', ...
        '    mexCallMATLAB(nlhs, plhs, nrhs, (mxArray **) prhs, "beamstep_refusing_module");', ...
        '}');
fclose(fid);
[compilerOutput, status] = mkoctfile('--mex', fullfile(folder, 'Mullrok.c'), '-o', fullfile(folder, ['Mullrok' extension]));
assert(status == 0, 'beamstep:test:setup', compilerOutput);
addpath(folder, '-begin');
restore = onCleanup(@() rmpath(folder));
clear('Mullrok');
[output, ok] = beamstep_evalc_output('beamstep_selftest()');
clear('restore');
clear('Mullrok');
assert(~ok, 'beamstep:test:selftest', output);
assert(~isempty(regexp(output, '\n  bad calls +Mullrok, expected beamstep:Mullrok:\w+: wrote the field', 'once')), ...
       'beamstep:test:selftest', output);
assert(isempty(regexp(output, '\n  bad calls +\w+, expected [^\n]*raised', 'once')), 'beamstep:test:selftest', output);
