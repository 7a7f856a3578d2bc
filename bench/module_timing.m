function module_timing(moduleFolder, shapes)
%module_timing  Times each beamstep module against the same sub-step written
%   as a MATLAB or Octave user would write it (a sparse tridiagonal matrix and
%   the backslash operator), in one run, and reports the ratios; then the
%   host's per-call overhead (a call on a 3-by-2 field). nonlinear_step,
%   which returns a new array, is timed with that allocation included, for
%   one sub-step (dsigma inside the stability limit), against its plain
%   MATLAB statement (tests/octave/nonlinear_step_reference.m) and per
%   unknown against Orbetane in the same run.
%
%   module_timing(moduleFolder)          the shapes of docs/performance.md: 512x64,
%                                        4096x256 and 16384x1024, each beside its
%                                        rowCount + 4 neighbour, tall fields of
%                                        128 MiB (256 MiB for 2^24x2) and tall
%                                        fields of odd widths (3, 5, 17 columns)
%   module_timing(moduleFolder, shapes)  shapes as rows [rowCount colCount]
%
%   The diffraction modules are timed up to 16384 rows only: the sparse
%   version solves one row at a time, which for the tall fields would take
%   hours. The tall fields need about 1 GB of memory.
%
%   moduleFolder holds the built modules (for example build/default/octave).
%   Each figure is the median of several calls (at least four, each on a
%   fresh copy of the field); spread is (slowest - fastest) / median of the
%   module's calls; ns/unknown is the module's time per interior value solved
%   for; the difference column is the largest difference between the two
%   results, a check that both compute the same step (they agree to
%   rounding, not to the bit).

    if nargin < 2
        shapes = [512 64; 516 64; 4096 256; 4100 256; 16384 1024; 16388 1024; ...
                  65536 256; 262144 64; 1048576 16; 1048580 16; 16777216 2; 1048576 3; 1048576 5; 1048576 17];
    end
    addpath(moduleFolder);
    c = 0.5;                                  % absorption: factorA = 0.5, spacing = 1, factorB = 1
    position = 0.5; step = 1; spacing = 1;    % diffraction: h = 1 for both marches
    coefficient.Orberok = 6.25;
    coefficient.Orbetane = 4;

    fprintf('%-10s %-13s %12s %9s %12s %8s %10s %10s\n', 'module', 'shape', 'module ms', 'spread %', ...
            'sparse ms', 'ratio', 'ns/unknown', 'difference');
    orbetanePerUnknown = NaN;
    for s = 1:size(shapes, 1)
        rowCount = shapes(s, 1);
        colCount = shapes(s, 2);
        field = testField(rowCount, colCount);
        repeats = max(4, min(21, round(2e7 / (rowCount * colCount))));
        for name = {'Mullrok', 'Mullotane', 'Orberok', 'Orbetane'}
            module = name{1};
            if module(1) == 'O' && rowCount > 16384
                continue;
            end
            if module(1) == 'M'
                moduleCall = @(f) feval(module, int32(rowCount), int32(colCount), c, 1, 1, f);
                userCall = @(f) absorptionStep(module, f, c);
            else
                k = coefficient.(module);
                moduleCall = @(f) feval(module, int32(rowCount), int32(colCount), position, step, k, spacing, f);
                userCall = @(f) diffractionStep(module, f, position, step, k, spacing);
            end
            [moduleTime, moduleResult, spread] = timeModule(moduleCall, field, repeats);
            [userTime, userResult] = timeUser(userCall, field, repeats);
            unknowns = (rowCount - 2) * (colCount - 1);
            fprintf('%-10s %-13s %12.3f %9.1f %12.3f %8.1f %10.3f %10.2g\n', module, ...
                    sprintf('%dx%d', rowCount, colCount), 1e3 * moduleTime, 100 * spread, 1e3 * userTime, ...
                    userTime / moduleTime, 1e9 * moduleTime / unknowns, max(abs(moduleResult(:) - userResult(:))));
            if strcmp(module, 'Orbetane')
                orbetanePerUnknown = moduleTime / unknowns;
            end
        end
        % nonlinear_step beside Orbetane, at the shapes where Orbetane is timed.
        if rowCount <= 16384
            [nonlinearTime, referenceTime, difference] = timeNonlinear(field, repeats);
            perUnknown = nonlinearTime / ((rowCount - 2) * colCount);
            fprintf('%-10s %-13s %12.3f %9s %12.3f %8.1f %10.3f %10.2g   %.2f x Orbetane''s per unknown\n', ...
                    'nonlinear', sprintf('%dx%d', rowCount, colCount), 1e3 * nonlinearTime, '', ...
                    1e3 * referenceTime, referenceTime / nonlinearTime, 1e9 * perUnknown, difference, ...
                    perUnknown / orbetanePerUnknown);
        end
    end

    % The host's own cost per call: the smallest field that has an unknown.
    small = [1; 2; 3; 4; 5; 6];
    calls = 20000;
    for name = {'Mullrok', 'Orberok'}
        module = name{1};
        f = small;
        tic;
        if module(1) == 'M'
            for i = 1:calls
                Mullrok(int32(3), int32(2), 0.5, 1, 1, f);
            end
        else
            for i = 1:calls
                Orberok(int32(3), int32(2), 0.5, 1, 6.25, 1, f);
            end
        end
        fprintf('%s on a 3x2 field: %.2f us per call\n', module, 1e6 * toc / calls);
    end
end

% One nonlinear sub-step (N = 1, Courant number 0.4): the module, a new
% array included, and its plain MATLAB statement, which must agree to the bit.
function [moduleTime, referenceTime, difference] = timeNonlinear(field, repeats)
    here = fileparts(mfilename('fullpath'));
    addpath(fullfile(fileparts(here), 'tests', 'octave'));
    dtau = 1 / size(field, 1);
    dsigma = 0.4 * dtau / max(abs(field(:)));
    times = zeros(repeats, 1);
    for i = 1:repeats
        tic;
        q = nonlinear_step(field, 1, dtau, dsigma);
        times(i) = toc;
    end
    moduleTime = median(times);
    referenceRepeats = max(3, round(repeats / 4));
    times = zeros(referenceRepeats, 1);
    for i = 1:referenceRepeats
        tic;
        r = nonlinear_step_reference(field, 1, dtau, dsigma);
        times(i) = toc;
    end
    referenceTime = median(times);
    difference = max(abs(q(:) - r(:)));
end

% A smooth pulse in time over a radial profile.
function field = testField(rowCount, colCount)
    t = ((0:rowCount - 1)' - rowCount / 2) / (rowCount / 6);
    r = (0:colCount - 1) / colCount;
    field = exp(-t .^ 2) * exp(-4 * r .^ 2) .* (1 + 0.25 * sin(0.7 * (0:rowCount - 1)' + 1.3 * (0:colCount - 1)));
end

function [seconds, result, spread] = timeModule(call, field, repeats)
    times = zeros(repeats, 1);
    for i = 1:repeats
        f = field;
        f(1) = f(1);              % a fresh field of its own: the module writes in place
        tic;
        call(f);
        times(i) = toc;
    end
    seconds = median(times);
    spread = (max(times) - min(times)) / seconds;
    result = f;
end

function [seconds, result] = timeUser(call, field, repeats)
    times = zeros(repeats, 1);
    for i = 1:repeats
        tic;
        result = call(field);
        times(i) = toc;
    end
    seconds = median(times);
end

% The absorption sub-step down every column but the last, in one solve with
% all columns as right-hand sides.
function f = absorptionStep(module, f, c)
    n = size(f, 1) - 2;
    e = ones(n, 1);
    interior = 2:n + 1;
    solved = 1:size(f, 2) - 1;
    if strcmp(module, 'Mullrok')
        A = spdiags([-c * e, (1 + 2 * c) * e, -c * e], -1:1, n, n);
        f(interior, solved) = A \ f(interior, solved);
    else
        A = spdiags([-(c / 2) * e, (1 + c) * e, -(c / 2) * e], -1:1, n, n);
        rhs = (c / 2) * f(1:n, solved) + (1 - c) * f(interior, solved) + (c / 2) * f(3:n + 2, solved);
        f(interior, solved) = A \ rhs;
    end
end

% The diffraction march: row after row, each coupled to the rows before it
% through their running sum.
function f = diffractionStep(module, f, position, step, coefficient, spacing)
    [rowCount, colCount] = size(f);
    n = colCount - 1;
    k = (1:n - 1)';
    u = 1 ./ (2 * k);
    % The radial operator L on columns 0 .. n-1 (the outer edge held at zero).
    L = spdiags([[(1 - u) / 2; 0], [-2; -ones(n - 1, 1)], [0; 2; (1 + u(1:end - 1)) / 2]], -1:1, n, n);
    if strcmp(module, 'Orberok')
        h = step * coefficient / (spacing ^ 2 * (1 + position + step) ^ 2);
        A = (2 / h) * speye(n) - L / 2;
        S = zeros(n, 1);
        for m = 2:rowCount - 1
            x = A \ (L * S + (2 / h) * f(m, 1:n)');
            f(m, 1:n) = x';
            S = S + x;
        end
    else
        h = step * coefficient / (spacing ^ 2 * (1 + position + step / 2) ^ 2);
        A = (2 / h) * speye(n) - L / 4;
        S = zeros(n, 1);
        for m = 2:rowCount - 1
            x = A \ ((L / 2) * S + (4 / h) * f(m, 1:n)');
            f(m, 1:n) = x' - f(m, 1:n);
            S = S + x;
        end
    end
end
