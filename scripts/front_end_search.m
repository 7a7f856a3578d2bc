function table = front_end_search(part, parts, cache, pressures, accuracies)
%FRONT_END_SEARCH  The grids beamstep_problem chooses to an accuracy, against converged marches and the coarsest grids that meet it.
%   FRONT_END_SEARCH(part, parts, cache, pressures, accuracies) runs its share (part of parts,
%   every parts-th case from the part-th) of the marches below and keeps
%   each one's on-axis records in the folder cache (default
%   build/front_end_search); run parts of them at once as separate
%   processes, e.g. for part in 1 2 3 4 with parts = 4.
%   table = FRONT_END_SEARCH(0, 1, cache) then runs what is still missing
%   and writes the table (docs/front_end_search.csv, read by the tests, and
%   docs/front_end_search.md).
%
%   For the tried transducer (1 MHz, 15 mm radius, focused at 60 mm, water)
%   at 0.5 and 2 MPa and the accuracies 0.03 and 0.01:
%   - the converged march: beamstep_problem's grid of its plain rules (no
%     'accuracy') with dtau / 16, dr / 2 and twice the steps (its own
%     error by the constants of beamstep_problem: about 0.008 at 0.5 MPa,
%     so it serves accuracies down to about 0.03 there);
%   - the chosen grid, beamstep_problem(..., 'accuracy', a);
%   - each of dtau, dr, the outer radius and the sigma-step alone coarsened
%     by sqrt(2), 2, 2 sqrt(2), 4 (the outer radius divided) until the
%     error exceeds the accuracy: the coarsest grid that meets it is the
%     cheapest of those that do.
%   The error is the largest over z >= d/2 of the on-axis fundamental, p+
%   and p-, each against the converged march over its maximum along the
%   axis (z >= d/2); the cost rows x cols x steps. pressures (Pa) and
%   accuracies default to [0.5e6 2e6] and [0.03 0.01]; at 2 MPa and at
%   0.01 the chosen grids cost 6e9 to 3e11 (hours to days of one core)
%   and need a finer converged march than this one.
%
%   See also beamstep_problem, front_end_accuracy.
root = fullfile(fileparts(mfilename('fullpath')), '..');
if nargin < 3
  cache = fullfile(root, 'build', 'front_end_search');
end
if ~exist(cache, 'dir')
  mkdir(cache);
end
if nargin < 4
  pressures = [0.5e6 2e6];
end
if nargin < 5
  accuracies = [0.03 0.01];
end
levels = sqrt(2).^(1:4);
names = {'dtau', 'dr', 'outer-radius', 'sigma-step'};
% Every march, as {pressure, accuracy, coarsen factors}.
cases = {};
for p = pressures
  cases(end+1, :) = {p, 0, [1/16 1/2 1 1/2]}; %#ok<AGROW>
  for a = accuracies
    cases(end+1, :) = {p, a, [1 1 1 1]}; %#ok<AGROW>
    for q = 1:4
      for f = levels
        factors = [1 1 1 1];
        factors(q) = f;
        cases(end+1, :) = {p, a, factors}; %#ok<AGROW>
      end
    end
  end
end
state = warning('off', 'all');
restore = onCleanup(@() warning(state));
if part > 0
  for k = part:parts:size(cases, 1)
    march_once(cache, cases{k, :});
  end
  table = [];
  return;
end
lines = {'pressure_MPa,accuracy,grid,factor,rows,cols,steps,cost,error_fundamental,error_peak_positive,error_peak_negative,error,meets'};
table = struct('pressure', {}, 'accuracy', {}, 'grid', {}, 'factor', {}, 'cost', {}, 'errors', {});
for p = pressures
  reference = march_once(cache, p, 0, [1/16 1/2 1 1/2]);
  for a = accuracies
    chosen = march_once(cache, p, a, [1 1 1 1]);
    [table, lines] = row_of(table, lines, p, a, 'chosen', 1, chosen, reference);
    for q = 1:4
      for f = levels
        factors = [1 1 1 1];
        factors(q) = f;
        coarse = march_once(cache, p, a, factors);
        [table, lines, meets] = row_of(table, lines, p, a, names{q}, f, coarse, reference);
        if ~meets
          break;
        end
      end
    end
  end
end
fid = fopen(fullfile(root, 'docs', 'front_end_search.csv'), 'w');
fprintf(fid, '%s\n', lines{:});
fclose(fid);
write_summary(table, fullfile(root, 'docs', 'front_end_search.md'));
end

function [table, lines, meets] = row_of(table, lines, p, a, name, f, marched, reference)
% One grid's errors against the reference and whether it meets the accuracy.
errors = zeros(1, 3);
in = reference.z >= reference.d/2 - 1e-12;
for j = 1:3
  ref = interp1(reference.z, reference.values(j, :), marched.z);
  at = marched.z >= marched.d/2 - 1e-12;
  errors(j) = max(abs(marched.values(j, at) - ref(at)))/max(abs(reference.values(j, in)));
end
meets = max(errors) <= a;
lines{end+1} = sprintf('%.1f,%.2f,%s,%.4f,%d,%d,%d,%.6g,%.4g,%.4g,%.4g,%.4g,%d', p/1e6, a, name, f, marched.rows, ...
                       marched.cols, marched.steps, marched.cost, errors, max(errors), meets);
table(end+1) = struct('pressure', p, 'accuracy', a, 'grid', name, 'factor', f, 'cost', marched.cost, 'errors', errors);
fprintf('%s\n', lines{end});
end

function marched = march_once(cache, p, a, factors)
% The on-axis records of one march, from the cache when it was run before.
file = fullfile(cache, sprintf('p%g_a%g_%s.mat', p/1e6, a, sprintf('%.4f_', factors)));
if exist(file, 'file')
  marched = load(file);
  return;
end
tried = {'frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, 'medium', 'water', 'pressure', p, 'coarsen', factors};
if a > 0
  tried = [tried, {'accuracy', a}];
end
problem = beamstep_problem(tried{:});
result = beamstep_march(problem.source, problem.medium, problem.grid, problem.options{:}, 'progress', false);
z = result.sigmas*problem.medium.rangeScale;
values = [abs(result.harmonics(1, :)); result.peakPositive; result.peakNegative];
rows = problem.choice.rows;
cols = problem.choice.cols;
steps = problem.choice.steps;
cost = problem.choice.cost;
d = problem.physical.rangeScale;
save('-v7', file, 'z', 'values', 'rows', 'cols', 'steps', 'cost', 'd');
marched = load(file);
end

function write_summary(table, file)
% Per pressure and accuracy: the chosen grid, the coarsest that meets it, the ratio of their costs.
lines = {'<!-- Written by scripts/front_end_search.m; do not edit by hand. -->', '', ...
         ['The tried transducer (1 MHz, 15 mm, focused at 60 mm, water): beamstep_problem''s grid to an accuracy ' ...
          'against a converged march (dtau / 16, dr / 2, twice the steps of the plain rules'' grid), and the coarsest ' ...
          'grid that meets the accuracy (each of dtau, dr, the outer radius and the sigma-step coarsened alone by ' ...
          'sqrt(2) until it fails). Error: the largest over z >= d/2 of the on-axis fundamental, p+ and p-, each ' ...
          'over the converged maximum along the axis. Every grid: docs/front_end_search.csv.'], '', ...
         '| pressure | accuracy | chosen cost | its error (fund., p+, p-) | coarsest that meets it | its cost | chosen / coarsest |', ...
         '|---|---|---|---|---|---|---|'};
for p = unique([table.pressure])
  for a = unique([table.accuracy])
    rows = table([table.pressure] == p & [table.accuracy] == a);
    chosen = rows(strcmp({rows.grid}, 'chosen'));
    meets = rows(arrayfun(@(r) max(r.errors) <= a, rows));
    if isempty(meets)
      lines{end+1} = sprintf('| %.1f MPa | %.2f | %.3g | %.3f, %.3f, %.3f | none | - | - |', p/1e6, a, ...
                             chosen.cost, chosen.errors); %#ok<AGROW>
      continue;
    end
    [cheapest, k] = min([meets.cost]);
    lines{end+1} = sprintf('| %.1f MPa | %.2f | %.3g | %.3f, %.3f, %.3f | %s x %.3g | %.3g | %.2f |', p/1e6, a, ...
                           chosen.cost, chosen.errors, meets(k).grid, meets(k).factor, cheapest, ...
                           chosen.cost/cheapest); %#ok<AGROW>
  end
end
fid = fopen(file, 'w');
fprintf(fid, '%s\n', lines{:});
fclose(fid);
end
