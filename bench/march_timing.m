function table = march_timing(moduleFolder, cases)
%march_timing  Times whole marches of beamstep_march, split into their parts, beside their modules' own costs.
%   For each march and splitting it reports, in ns per unknown (rows x
%   columns) per step: the march as a whole; its linear modules, its
%   nonlinear step and the rest (the MATLAB side: copies, records,
%   checks), as beamstep_march's result.seconds splits it; the sum of the
%   modules' own costs for the same calls, each module timed bare on a
%   field of the march's shape; and one bare Orbetane call a step. Then
%   the ratios: the march over the bare Orbetane calls, and the MATLAB
%   side's share of the march. The nonlinear calls on the field, their
%   sub-steps and their field-sized results (a new field for each call of
%   nonlinear_step, none in place) are counted in a second run of each
%   march, a copy of march/ whose nonlinear calls go through counters; the
%   calls on the axis column alone (the on-axis records of a joined step
%   end) are counted apart.
%
%   march_timing(moduleFolder)         the focused example's march
%                                      (examples/focused_beam.m: 1041x201, 150
%                                      steps, its records) and a plane wave
%                                      (4097x2, 300 steps to sigma = 3,
%                                      Goldberg number 100, waveforms at 4 sigmas)
%   march_timing(moduleFolder, 'smoke') both on small shapes, once each
%   table = march_timing(...)          the rows as a struct array
%
%   moduleFolder holds the built modules (for example build/default/octave).
%   Each time is the median of 5 marches (1 for 'smoke'); the splittings'
%   marches and the bare Orbetane calls run in turn, 5 times over, and the
%   ratio to the bare calls is the median of each turn's, so that a load
%   that drifts slows them alike. Pin the host to one core (taskset -c 2
%   octave ...) and compare figures of one run.
%
%   See also module_timing.

    here = fileparts(mfilename('fullpath'));
    addpath(moduleFolder, fullfile(fileparts(here), 'march'));
    smoke = nargin > 1 && ischar(cases) && strcmp(cases, 'smoke');
    repeats = 5;
    if smoke
        repeats = 1;
    end
    marches = {focusedMarch(smoke), planeWaveMarch(smoke)};
    splittings = {'strang', 'strang-nonlinear-outer'};
    counter = countingStandIn(fullfile(fileparts(here), 'march'));
    cleanup = onCleanup(@() removeStandIn(counter));
    quiet = warning('off', 'all');   % the smoke shapes are too coarse for the march's advice
    restore = onCleanup(@() warning(quiet));

    fprintf(['%-10s %-24s %-9s | ns per unknown per step:  %7s %7s %7s %7s | %7s %7s | %6s %6s | ' ...
             '%5s %7s %6s %6s\n'], 'march', 'splitting', 'shape', 'march', 'modules', 'nonlin', 'rest', ...
            'own sum', 'Orbet.', 'xOrbet', 'rest %', 'calls', 'substep', 'fields', 'column');
    table = struct([]);
    for m = 1:numel(marches)
        trial = marches{m};
        own = ownCosts(trial);
        runs = cell(size(splittings));
        for s = 1:numel(splittings)
            runs{s} = @() beamstep_march(trial.source, trial.medium, trial.grid, trial.options{:}, ...
                                         'splitting', splittings{s}, 'progress', false);
        end
        [timings, ratios] = timeMarches(runs, trial, repeats);
        for s = 1:numel(splittings)
            [seconds, parts] = deal(timings(s).seconds, timings(s).parts);
            counts = countCalls(runs{s}, counter);
            unknowns = double(trial.grid.rows) * double(trial.grid.cols) * trial.steps;
            ownSum = trial.orbetaneCalls * max(0, own.orbetane) + (2 * trial.steps) * own.mullotane + ...
                     counts.fieldCalls * own.nonlinearCall + counts.fieldSubsteps * own.nonlinearSubstep;
            bare = trial.steps * own.orbetane;
            row = struct('march', trial.name, 'splitting', splittings{s}, ...
                         'shape', sprintf('%dx%d', trial.grid.rows, trial.grid.cols), 'steps', trial.steps, ...
                         'seconds', seconds, 'modules', parts.modules, 'nonlinear', parts.nonlinear, ...
                         'rest', parts.elsewhere, 'ownSum', ownSum, 'bareOrbetane', bare, 'ratio', ratios(s), ...
                         'calls', counts.fieldCalls, 'substeps', counts.fieldSubsteps, ...
                         'fieldResults', counts.fieldResults, 'columnCalls', counts.columnCalls);
            table = [table row]; %#ok<AGROW>
            perUnknown = 1e9 / unknowns;
            fprintf(['%-10s %-24s %-9s |                           %7.2f %7.2f %7.2f %7.2f | %7.2f %7.2f | ' ...
                     '%6.2f %6.1f | %5d %7d %6d %6d\n'], row.march, row.splitting, row.shape, ...
                    perUnknown * seconds, perUnknown * parts.modules, perUnknown * parts.nonlinear, ...
                    perUnknown * parts.elsewhere, perUnknown * ownSum, perUnknown * bare, ratios(s), ...
                    100 * parts.elsewhere / seconds, row.calls, row.substeps, row.fieldResults, row.columnCalls);
        end
    end
    if nargout == 0
        clear('table');           % printed above
    end
end

% The focused example's march: its grid, source, medium and records.
function trial = focusedMarch(smoke)
    G = 5;
    K = 1/(4*G);
    rows = round(13*80);
    cols = 200;
    steps = 150;
    if smoke
        rows = 13*16;
        cols = 40;
        steps = 10;
    end
    grid = beamstep_grid((0:rows).' * (13*2*pi/rows), (0:cols) * (4/cols));
    burst = @(tau) beamstep_burst(tau, grid, 8, 2, 2*2*pi);
    source = beamstep_piston(grid, burst, 1, 'focus', 1, 'K', K);
    source([1 end], :) = 0;
    trial = struct('name', 'focused', 'grid', grid, 'source', source, 'steps', steps, 'orbetaneCalls', steps, ...
                  'medium', struct('K', K, 'delta', 0.002*(2*pi)^2, 'N', 0.1*2*pi));
    trial.options = {'distance', 1.5, 'steps', steps, 'harmonics', 5, 'analysis', [5 8]*2*pi, ...
                    'waveformsAt', [0.5 0.9 1 1.2]};
end

% A plane wave through its shock (no diffraction: two columns, the last held).
function trial = planeWaveMarch(smoke)
    samples = 4096;
    steps = 300;
    if smoke
        samples = 256;
        steps = 20;
    end
    tau = (-samples/2:samples/2).' * (2*pi/samples);
    grid = beamstep_grid(tau, [0 1]);
    source = repmat(sin(tau), 1, 2);
    source([1 end], :) = 0;
    trial = struct('name', 'plane wave', 'grid', grid, 'source', source, 'steps', steps, 'orbetaneCalls', 0, ...
                  'medium', struct('K', 0, 'delta', 1/100, 'N', 1));
    trial.options = {'distance', 3, 'steps', steps, 'waveformsAt', [0.5 1 1.5 3]};
end

% Each module bare on a field of the march's shape: a Crank-Nicolson
% diffraction and absorption call, and the nonlinear step's cost as a call
% (its pass for max|p|; nonlinear_step's new field) plus its sub-steps, in
% place where the module is there, as the march calls it.
function own = ownCosts(trial)
    rows = int32(trial.grid.rows);
    cols = int32(trial.grid.cols);
    field = trial.source;
    repeats = 9;
    ds = trial.options{2} / trial.steps;
    own.orbetane = NaN;   % a march without diffraction calls none
    if trial.medium.K > 0
        own.orbetane = median(arrayfun(@(k) timeInPlace(@(f) Orbetane(rows, cols, -ds/2, ds, ...
                                   4*trial.medium.K*trial.grid.dtau, trial.grid.dr, f), field), 1:repeats));
    end
    own.mullotane = median(arrayfun(@(k) timeInPlace(@(f) Mullotane(rows, cols, trial.medium.delta, ...
                                trial.grid.dtau, ds/2, f), field), 1:repeats));
    % One and four sub-steps (Courant number 0.5 a sub-step at max|p|).
    peak = max(abs(field(:)));
    one = 0.5 * trial.grid.dtau / (2 * peak);
    if exist('nonlinear_step_in_place', 'file') == 3   % as the march calls it
        step = @(h) @(f) nonlinear_step_in_place(rows, cols, 1, trial.grid.dtau, h, f);
        t1 = median(arrayfun(@(k) timeInPlace(step(one), field), 1:repeats));
        t4 = median(arrayfun(@(k) timeInPlace(step(4 * one), field), 1:repeats));
    else
        t1 = median(arrayfun(@(k) timeCall(@() nonlinear_step(field, 1, trial.grid.dtau, one)), 1:repeats));
        t4 = median(arrayfun(@(k) timeCall(@() nonlinear_step(field, 1, trial.grid.dtau, 4 * one)), 1:repeats));
    end
    own.nonlinearSubstep = (t4 - t1) / 3;
    own.nonlinearCall = t1 - own.nonlinearSubstep;
end

function seconds = timeInPlace(call, field)
    f = field;
    f(1) = f(1);                  % a field of its own: the module writes in place
    t = tic;
    call(f);
    seconds = toc(t);
end

function seconds = timeCall(call)
    t = tic;
    q = call(); %#ok<NASGU>
    seconds = toc(t);
end

% Each march in turn, and the march's bare Orbetane calls, repeats times
% over: a host whose load drifts slows them alike. The median march with its
% parts, and the median of each repeat's ratio to the bare calls.
function [timings, ratios] = timeMarches(runs, trial, repeats)
    totals = zeros(repeats, 4, numel(runs));
    bare = zeros(repeats, 1);
    rows = int32(trial.grid.rows);
    cols = int32(trial.grid.cols);
    ds = trial.options{2} / trial.steps;
    for k = 1:repeats
        for s = 1:numel(runs)
            result = runs{s}();
            totals(k, :, s) = [result.seconds.total, result.seconds.modules, result.seconds.nonlinear, ...
                               result.seconds.elsewhere];
        end
        if trial.medium.K > 0
            f = trial.source;
            f(1) = f(1);          % a field of its own: the module writes in place
            t = tic;
            for n = 1:trial.steps
                Orbetane(rows, cols, -ds/2, ds, 4*trial.medium.K*trial.grid.dtau, trial.grid.dr, f);
            end
            bare(k) = toc(t);
        else
            bare(k) = NaN;
        end
    end
    timings = struct('seconds', cell(1, numel(runs)), 'parts', []);
    ratios = zeros(1, numel(runs));
    for s = 1:numel(runs)
        [~, middle] = sort(totals(:, 1, s));
        chosen = totals(middle(ceil(repeats / 2)), :, s);
        timings(s).seconds = chosen(1);
        timings(s).parts = struct('modules', chosen(2), 'nonlinear', chosen(3), 'elsewhere', chosen(4));
        ratios(s) = median(totals(:, 1, s) ./ bare);
    end
end

% A copy of march/ whose nonlinear calls go through counters: each counts
% its calls and their sub-steps (the module's own rule: ceil(2 |N| max|p|
% dsigma/dtau), at least 1), then calls the module. The march checks that
% the modules themselves are on the path, so they keep their names.
% The files are read from march/ and written into a new folder one by one:
% a copy of the folder itself would, were march/ a link, be a link to it,
% and the rewriting and the removal at the end would reach the real files.
function counter = countingStandIn(marchFolder)
    counter = tempname();
    for folder = {'', 'private'}
        mkdir(fullfile(counter, folder{1}));
        files = dir(fullfile(marchFolder, folder{1}, '*.m'));
        for k = 1:numel(files)
            text = fileread(fullfile(marchFolder, folder{1}, files(k).name));
            writeLines(fullfile(counter, folder{1}, files(k).name), ...
                       {regexprep(text, '(?<![\w''])(nonlinear_step(_in_place)?)\(', 'counted_$1(')});
        end
    end
    count = {
        'counts = nonlinear_counts();'
        'speed = abs(N) * max(abs(p(:)));'
        'substeps = max(1, ceil(((speed * dsigma) / dtau) * 2));'
        'if size(p, 2) == 1'
        '  counts.columnCalls = counts.columnCalls + 1;'
        'else'
        '  counts.fieldCalls = counts.fieldCalls + 1;'
        '  counts.fieldSubsteps = counts.fieldSubsteps + substeps;'
        'end'
        'nonlinear_counts(counts);'};
    writeLines(fullfile(counter, 'counted_nonlinear_step.m'), [{
        'function q = counted_nonlinear_step(p, N, dtau, dsigma)'
        '% Counts the call, then runs the module.'}; count; {
        'counts.fieldResults = counts.fieldResults + (size(p, 2) > 1);   % a new field'
        'nonlinear_counts(counts);'
        'q = nonlinear_step(p, N, dtau, dsigma);'
        'end'}]);
    writeLines(fullfile(counter, 'counted_nonlinear_step_in_place.m'), [{
        'function counted_nonlinear_step_in_place(rowCount, colCount, N, dtau, dsigma, p)'
        '% Counts the call, then runs the module on the caller''s field (shared: it writes there).'}; count; {
        'nonlinear_step_in_place(rowCount, colCount, N, dtau, dsigma, p);'
        'end'}]);
    writeLines(fullfile(counter, 'nonlinear_counts.m'), {
        'function counts = nonlinear_counts(counts)'
        '% Holds the counts of the counting calls between them.'
        'persistent held'
        'if nargin > 0'
        '  held = counts;'
        'elseif isempty(held)'
        '  held = struct(''fieldCalls'', 0, ''fieldSubsteps'', 0, ''fieldResults'', 0, ''columnCalls'', 0);'
        'end'
        'counts = held;'
        'end'});
end

function writeLines(file, lines)
    handle = fopen(file, 'w');
    fprintf(handle, '%s\n', lines{:});
    fclose(handle);
end

function counts = countCalls(run, counter)
    addpath(counter);
    rehash();
    nonlinear_counts(struct('fieldCalls', 0, 'fieldSubsteps', 0, 'fieldResults', 0, 'columnCalls', 0));
    run();
    counts = nonlinear_counts();
    rmpath(counter);
    rehash();
end

function removeStandIn(counter)
    if any(strcmp(counter, strsplit(path(), pathsep())))
        rmpath(counter);
    end
    clear('beamstep_march', 'counted_nonlinear_step', 'counted_nonlinear_step_in_place', 'nonlinear_counts');
    rmdir(counter, 's');
end
