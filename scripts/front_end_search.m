function table = front_end_search(part, parts, cache, pressures, accuracies)
%FRONT_END_SEARCH  The grids beamstep_problem chooses to an accuracy, against converged marches and the coarsest grids that meet it.
%   FRONT_END_SEARCH(part, parts, cache, pressures, accuracies) runs its share (part of parts,
%   every parts-th case from the part-th) of the marches below and keeps
%   each one's on-axis records in the folder cache (default
%   build/front_end_search); run parts of them at once as separate
%   processes, e.g. for part in 1 2 3 4 with parts = 4.
%   table = FRONT_END_SEARCH(0, 1, cache) then runs what is still missing
%   and writes the table (docs/front_end_search.csv and, for each
%   reference, its own estimated error in docs/front_end_references.csv,
%   both read by the tests, and docs/front_end_search.md). FRONT_END_SEARCH(-1, 1, cache) writes it
%   from the marches in the cache alone: a ladder stops at its first march
%   not run, and the summary says which were not measured.
%
%   For the tried transducer (1 MHz, 15 mm radius, focused at 60 mm, water)
%   at 0.5 and 2 MPa and the accuracies 0.03 and 0.01:
%   - the converged reference, extrapolated from marches on the chosen
%     grid of the smallest accuracy (pinned by reference_base to the grid
%     chosen when it was marched, so that a refit of the model keeps it):
%     dtau times 4, 2, 1 and 1/2 (the rest as chosen); dr times 2 and 1/2
%     at dtau x 4; the sigma-step times 2 and 1/2 at dtau x 2 and x 4; dr
%     times 2 at dtau x 2. Per quantity (fundamental, p+, p-) the observed
%     orders (the largest difference over z >= d/2 of successive
%     marches), the Richardson limit of dtau from its two finest, and the
%     limits of dr and of the step added as corrections (their errors add:
%     different mechanisms). Its own estimated error: for each of the
%     three, how far the limit from the coarser pair lies from that of the
%     finer pair, plus how far the corrections of dr and of the step
%     change between dtau x 2 and x 4, summed. The outer radius (3 a) is
%     not extrapolated: at 0.5 MPa dividing it by sqrt(2) changes the
%     errors by less than 1e-4 (the ladders below);
%   - grids the model chose before its constants were refit at 2 MPa
%     ('earlier-choice' rows, earlier_choice): they missed the accuracy;
%   - the chosen grid, beamstep_problem(..., 'accuracy', a);
%   - each of dtau, dr, the outer radius and the sigma-step alone coarsened
%     by sqrt(2), 2, 2 sqrt(2), 4 (the outer radius divided) until the
%     error exceeds the accuracy: the coarsest grid that meets it is the
%     cheapest of those that do.
%   The error is the largest over z >= d/2 of the on-axis fundamental, p+
%   and p-, each against the reference over its maximum along the axis
%   (z >= d/2); the cost rows x cols x steps. pressures (Pa) and
%   accuracies default to [0.5e6 2e6] and [0.03 0.01]. A march of cost c
%   takes about 40 ns x c on one core alone (50-65 ns with six at once): at
%   2 MPa the reference is 1.4e11 (its longest march 4.4e10, about an hour);
%   the grids chosen now at 2 MPa cost 7e10 (0.03) and 5e11 (0.01), with
%   their ladders several times that: not run yet.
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
levels = [sqrt(2) 2 2*sqrt(2) 4];
names = {'dtau', 'dr', 'outer-radius', 'sigma-step'};
base = min(accuracies);
% Every march, as {pressure, refine factors of beamstep_problem, coarsen
% factors}, the reference's first.
cases = {};
for p = pressures
  plan = reference_plan();
  for k = 1:numel(plan)
    cases(end+1, :) = {p, reference_base(p, base), plan{k}}; %#ok<AGROW>
  end
  if p < 1e6
    cases(end+1, :) = {p, [1 1 1], [1/16 1/2 1 1/2]}; %#ok<AGROW>   % what reference_of takes there
    cases(end - numel(plan):end - 1, :) = [];
  end
  for a = accuracies
    cases(end+1, :) = {p, refine_of(p, a), [1 1 1 1]}; %#ok<AGROW>
    for q = 1:4
      for f = levels
        factors = [1 1 1 1];
        factors(q) = f;
        cases(end+1, :) = {p, refine_of(p, a), factors}; %#ok<AGROW>
      end
    end
  end
end
keys = cellfun(@(p, r, f) cache_file(cache, p, r, f), cases(:, 1), cases(:, 2), cases(:, 3), 'UniformOutput', false);
[~, first] = unique(keys);
cases = cases(sort(first), :);   % one march for a grid two cases share
state = warning('off', 'all');
restore = onCleanup(@() warning(state));
if part > 0
  for k = part:parts:size(cases, 1)
    march_once(cache, true, cases{k, :});
  end
  table = [];
  return;
end
run = part == 0;
lines = {'pressure_MPa,accuracy,grid,factor,rows,cols,steps,cost,error_fundamental,error_peak_positive,error_peak_negative,error,meets'};
table = struct('pressure', {}, 'accuracy', {}, 'grid', {}, 'factor', {}, 'rows', {}, 'cols', {}, 'steps', {}, ...
               'cost', {}, 'errors', {});
references = struct('pressure', {}, 'made', {});
missing = {};
for p = pressures
  [reference, made] = reference_of(cache, run, p, base);
  if isempty(reference)
    missing{end+1} = sprintf('%.1f MPa: the reference (not all its marches were run)', p/1e6); %#ok<AGROW>
    continue;
  end
  references(end+1) = struct('pressure', p, 'made', made); %#ok<AGROW>
  if p >= 1e6 && numel(made.grids) < numel(reference_plan())
    missing{end+1} = sprintf('%.1f MPa: the reference''s march at dtau x 1/2 (the dtau limit is from x 4, 2, 1)', p/1e6); %#ok<AGROW>
  end
  for a = accuracies
    earlier = earlier_choice(p, a);
    if ~isempty(earlier) && ~isequal(earlier, refine_of(p, a))
      before = march_once(cache, false, p, earlier, [1 1 1 1]);
      if ~isempty(before)
        [table, lines] = row_of(table, lines, p, a, 'earlier-choice', 1, before, reference);
      end
    end
    chosen = march_once(cache, run, p, refine_of(p, a), [1 1 1 1]);
    if isempty(chosen)
      now = choice_of(p, a);
      missing{end+1} = sprintf('%.1f MPa, %.2f: the grid chosen now, %d x %d x %d (cost %.3g), and its ladders', ...
                               p/1e6, a, now.rows, now.cols, now.steps, now.cost); %#ok<AGROW>
      continue;
    end
    [table, lines] = row_of(table, lines, p, a, 'chosen', 1, chosen, reference);
    for q = 1:4
      for f = levels
        factors = [1 1 1 1];
        factors(q) = f;
        coarse = march_once(cache, run, p, refine_of(p, a), factors);
        if isempty(coarse)
          missing{end+1} = sprintf('%.1f MPa, %.2f: %s x %.3g and coarser', p/1e6, a, names{q}, f); %#ok<AGROW>
          break;
        end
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
own = {'pressure_MPa,on_grid_of_accuracy,cost,own_error_fundamental,own_error_peak_positive,own_error_peak_negative,own_error'};
for r = references
  own{end+1} = sprintf('%.1f,%.2f,%.6g,%.4g,%.4g,%.4g,%.4g', r.pressure/1e6, r.made.base, r.made.cost, ...
                       r.made.error, max(r.made.error)); %#ok<AGROW>
end
fid = fopen(fullfile(root, 'docs', 'front_end_references.csv'), 'w');
fprintf(fid, '%s\n', own{:});
fclose(fid);
write_summary(table, references, missing, fullfile(root, 'docs', 'front_end_search.md'));
end

function refine = refine_of(p, a)
% The factors [dtau dr steps] beamstep_problem chooses now for an accuracy.
choice = choice_of(p, a);
refine = choice.refine;
end

function choice = choice_of(p, a)
% What beamstep_problem chooses now for an accuracy (no field made).
problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, 'medium', 'water', ...
                           'pressure', p, 'accuracy', a, 'source', false);
choice = problem.choice;
end

function refine = reference_base(p, base)
% The grid the reference is extrapolated from: the chosen grid of the
% smallest accuracy when the reference was marched, pinned here so that a
% refit of the error model keeps the reference (its marches cost 1e11 at
% 2 MPa); another pressure takes the grid chosen now.
pinned = [2e6, 0.025208069058354862, 0.16034594064453653, 0.7846714918468638];
k = find(pinned(:, 1) == p);
if isempty(k)
  refine = refine_of(p, base);
else
  refine = pinned(k, 2:4);
end
end

function refine = earlier_choice(p, a)
% Grids the model chose before its constants were refit on their measured
% errors (at 2 MPa they missed the accuracy): kept in the table as
% 'earlier-choice' rows, never marched again.
earlier = [2e6, 0.03, 0.062971005138218544, 0.27772731598376077, 1.3590908911296362
           2e6, 0.01, 0.025208069058354862, 0.16034594064453653, 0.7846714918468638];
k = find(earlier(:, 1) == p & earlier(:, 2) == a);
refine = [];
if ~isempty(k)
  refine = earlier(k, 3:5);
end
end

function plan = reference_plan()
% The reference's marches, as coarsen factors on the grid reference_base
% gives: dtau by 4, 2, 1, 1/2; dr by 2, 1/2 at dtau x 4 (with the first);
% the step by 2, 1/2 at dtau x 2 (with the second) and at dtau x 4 (with
% the first); dr by 2 at dtau x 2: the last two measure how far the
% corrections of dr and the step depend on dtau.
plan = {[4 1 1 1], [2 1 1 1], [1 1 1 1], [0.5 1 1 1], [4 2 1 1], [4 0.5 1 1], [2 1 1 2], [2 1 1 0.5], ...
        [4 1 1 2], [4 1 1 0.5], [2 2 1 1]};
end

function [reference, made] = reference_of(cache, run, p, base)
% The reference on the z of the finest dtau march, and how it was made.
if p < 1e6
  % One fine march (dtau / 16, dr / 2, twice the steps of the plain
  % rules): at 0.5 MPa the extrapolation is no better, as the step's
  % observed order near the near field's minimum at z = 0.56 d is not
  % asymptotic there (docs/front_end_search.md).
  reference = march_once(cache, run, p, [1 1 1], [1/16 1/2 1 1/2]);
  made = struct('base', NaN, 'grids', {{sprintf('%dx%dx%d', reference.rows, reference.cols, reference.steps)}}, ...
                'cost', reference.cost, 'orders', {{NaN(3, 2), NaN(3, 1), NaN(3, 1)}}, 'tauCorrection', NaN(3, 1), ...
                'corrections', NaN(3, 2), 'depends', NaN(3, 2), 'spreads', NaN(3, 3), 'error', NaN(3, 1));
  return;
end
plan = reference_plan();
marched = cellfun(@(f) march_once(cache, run, p, reference_base(p, base), f), plan, 'UniformOutput', false);
reference = [];
made = [];
run = ~cellfun(@isempty, marched);
if ~all(run([1:3, 5:end]))
  return;
end
tau = marched(1:3 + run(4));   % without dtau x 1/2, from the three coarser
fine = tau{end};
z = fine.z;
in = z >= fine.d/2 - 1e-12;
scale = max(abs(fine.values(:, in)), [], 2);
[limit, orders, spread] = richardson(tau, z, in, scale);
% dr at dtau x 4, the step at dtau x 2, each as a correction from the
% chosen factor to its limit; and the same at the other dtau, whose
% difference from it is added to the spread (the corrections are assumed
% to add to the dtau limit).
[drCorrection, drOrders, drSpread] = correction_of(marched([5 1 6]), z, in, scale, fine.d);
[stepCorrection, stepOrders, stepSpread] = correction_of(marched([7 2 8]), z, in, scale, fine.d);
stepElsewhere = correction_of(marched([9 1 10]), z, in, scale, fine.d);
stepDepends = max(abs(stepCorrection(:, in) - stepElsewhere(:, in)), [], 2)./scale;
q = 2.^drOrders(:, end) - 1;
q(~(drOrders(:, end) >= 0.8 & drOrders(:, end) <= 4)) = 1;
moved = abs((on_z(marched{11}, z) - on_z(marched{2}, z)) - (on_z(marched{5}, z) - on_z(marched{1}, z)));
drDepends = max(moved(:, in), [], 2)./scale./q;   % the coarse difference's change, as its correction's
values = limit + drCorrection + stepCorrection;
spreads = [spread, drSpread + drDepends, stepSpread + stepDepends];
reference = struct('z', z, 'values', values, 'd', fine.d);
marched = marched(run);
grids = cellfun(@(m) sprintf('%dx%dx%d', m.rows, m.cols, m.steps), marched, 'UniformOutput', false);
made = struct('base', base, 'grids', {grids}, 'cost', sum(cellfun(@(m) m.cost, marched)), ...
              'orders', {{orders, drOrders, stepOrders}}, ...
              'tauCorrection', max(abs(limit(:, in) - fine.values(:, in)), [], 2)./scale, ...
              'corrections', [max(abs(drCorrection(:, in)), [], 2), max(abs(stepCorrection(:, in)), [], 2)]./[scale scale], ...
              'depends', [drDepends stepDepends], 'spreads', spreads, 'error', sum(spreads, 2));
end

function [correction, orders, spread] = correction_of(ladder, z, in, scale, d)
% From three marches (coarse, as chosen, fine) refined by 2 in one
% quantity: the correction from the one as chosen to the limit, on z.
at = ladder{1}.z;                       % the coarsest z: the finer marches interpolate well there
[limitAt, orders, spread] = richardson(ladder, at, at >= d/2 - 1e-12, scale);
correction = on_z(struct('z', at, 'values', limitAt - on_z(ladder{2}, at)), z);
end

function [limit, orders, spread] = richardson(marched, z, in, scale)
% Per quantity, from marches refined by 2 each (coarsest first): the
% observed orders of each successive three, the limit from the finest two
% at the finest order, and how far the limit from the pair before lies
% from it (over scale, the largest over z >= d/2).
v = cellfun(@(m) on_z(m, z), marched, 'UniformOutput', false);
n = numel(v);
gaps = cellfun(@(a, b) max(abs(b(:, in) - a(:, in)), [], 2), v(1:n - 1), v(2:n), 'UniformOutput', false);
gaps = [gaps{:}];
orders = log2(gaps(:, 1:end - 1)./gaps(:, 2:end));
% A quantity whose observed order is outside [0.8, 4] is not in its
% asymptotic range: not extrapolated, its finest difference counted.
asymptotic = orders(:, end) >= 0.8 & orders(:, end) <= 4;
q = 2.^orders(:, end) - 1;
q(~asymptotic) = Inf;
limit = v{n} + bsxfun(@rdivide, v{n} - v{n - 1}, q);
before = v{n - 1} + bsxfun(@rdivide, v{n - 1} - v{n - 2}, q);
spread = max(abs(limit(:, in) - before(:, in)), [], 2)./scale;
spread(~asymptotic) = gaps(~asymptotic, end)./scale(~asymptotic);
end

function values = on_z(marched, z)
% A march's on-axis records interpolated to z.
values = interp1(marched.z(:), marched.values.', z(:), 'linear', 'extrap').';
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
table(end+1) = struct('pressure', p, 'accuracy', a, 'grid', name, 'factor', f, 'rows', marched.rows, ...
                      'cols', marched.cols, 'steps', marched.steps, 'cost', marched.cost, 'errors', errors);
fprintf('%s\n', lines{end});
end

function file = cache_file(cache, p, refine, factors)
% Where one march's on-axis records are kept.
file = fullfile(cache, sprintf('p%g_r%s%s.mat', p/1e6, sprintf('%.6g_', refine), sprintf('%.4f_', factors)));
end

function marched = march_once(cache, run, p, refine, factors)
% The on-axis records of one march, from the cache when it was run before
% ([] when it was not and run is false).
file = cache_file(cache, p, refine, factors);
marched = [];
if exist(file, 'file')
  marched = load(file);
  return;
end
if ~run
  return;
end
problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, 'medium', 'water', ...
                           'pressure', p, 'refine', refine, 'coarsen', factors);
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

function write_summary(table, references, missing, file)
% Per pressure and accuracy: the chosen grid, the coarsest that meets it,
% the ratio of their costs; how each reference was made; what was not run.
lines = {'<!-- Written by scripts/front_end_search.m; do not edit by hand. -->', '', ...
         ['The tried transducer (1 MHz, 15 mm, focused at 60 mm, water): beamstep_problem''s grid to an accuracy ' ...
          'against a converged reference (below), and the coarsest grid that meets the accuracy (each of dtau, dr, ' ...
          'the outer radius and the sigma-step coarsened alone by sqrt(2) until it fails). Error: the largest over ' ...
          'z >= d/2 of the on-axis fundamental, p+ and p-, each over the reference''s maximum along the axis. ' ...
          'Cost: rows x cols x steps. A measured error is known to within the reference''s own error (last ' ...
          'column, where estimated). Every grid: docs/front_end_search.csv.'], '', ...
         ['| pressure | accuracy | chosen grid | its cost | its error (fund., p+, p-) | coarsest that meets it | ' ...
          'its cost | chosen / coarsest | reference''s own error |'], ...
         '|---|---|---|---|---|---|---|---|---|'};
for p = unique([table.pressure])
  made = references([references.pressure] == p).made;
  for a = unique([table.accuracy])
    rows = table([table.pressure] == p & [table.accuracy] == a);
    if isempty(rows)
      continue;
    end
    for before = rows(strcmp({rows.grid}, 'earlier-choice'))
      lines{end+1} = sprintf('| %.1f MPa | %.2f | earlier choice %d x %d x %d | %.3g | %.4f, %.4f, %.4f | - | - | - | %.4f |', ...
                             p/1e6, a, before.rows, before.cols, before.steps, before.cost, before.errors, ...
                             max(made.error)); %#ok<AGROW>
    end
    chosen = rows(strcmp({rows.grid}, 'chosen'));
    if isempty(chosen)
      lines{end+1} = sprintf('| %.1f MPa | %.2f | chosen now: not measured | - | - | - | - | - | %.4f |', p/1e6, a, ...
                             max(made.error)); %#ok<AGROW>
      continue;
    end
    rows = rows(~strcmp({rows.grid}, 'earlier-choice'));
    meets = rows(arrayfun(@(r) max(r.errors) <= a, rows));
    grid = sprintf('%d x %d x %d', chosen.rows, chosen.cols, chosen.steps);
    if isempty(meets)
      lines{end+1} = sprintf('| %.1f MPa | %.2f | %s | %.3g | %.4f, %.4f, %.4f | none | - | - | %.4f |', p/1e6, a, ...
                             grid, chosen.cost, chosen.errors, max(made.error)); %#ok<AGROW>
      continue;
    end
    [cheapest, k] = min([meets.cost]);
    lines{end+1} = sprintf('| %.1f MPa | %.2f | %s | %.3g | %.4f, %.4f, %.4f | %s x %.3g | %.3g | %.2f | %.4f |', ...
                           p/1e6, a, grid, chosen.cost, chosen.errors, meets(k).grid, meets(k).factor, cheapest, ...
                           chosen.cost/cheapest, max(made.error)); %#ok<AGROW>
  end
end
lines = [lines, {'', '## How the references were made', '', ...
         ['Marches on the chosen grid of the smallest accuracy (pinned: the grid chosen when the reference was ' ...
          'marched): dtau times 4, 2, 1, 1/2 (the rest as chosen); dr times 2, 1/2 at dtau times 4; the sigma-step ' ...
          'times 2, 1/2 at dtau times 2 and at dtau times 4; dr times 2 at dtau times 2. Per quantity: the observed ' ...
          'orders (from each successive three, the largest difference over z >= d/2), the Richardson limit of dtau ' ...
          'from its finest two at the finest order, plus the limits of dr (at dtau x 4) and of the step (at dtau x 2) ' ...
          'as corrections. Own error: for each of dtau, dr and the step, the distance between the limits from its ' ...
          'finer and its coarser pair, and for dr and the step how far their corrections change between the two ' ...
          'dtau, all summed; each over the quantity''s maximum along the axis. Fundamental / p+ / p- in each cell.'], '', ...
         ['| pressure | on the grid of | marches (rows x cols x steps) | total cost | orders in dtau (coarser, finer) | ' ...
          'in dr | in the step | dtau limit - finest | dr, step corrections | their change with dtau | own error |'], ...
         '|---|---|---|---|---|---|---|---|---|---|---|'}];
for r = references
  m = r.made;
  if isnan(m.base)
    lines{end+1} = sprintf(['| %.1f MPa | the plain rules | %s: one march, dtau / 16, dr / 2, twice the steps | %.3g | ' ...
                            '- | - | - | - | - | - | not estimated |'], r.pressure/1e6, m.grids{1}, m.cost); %#ok<AGROW>
    continue;
  end
  lines{end+1} = sprintf('| %.1f MPa | %.2f | %s | %.3g | %s | %s | %s | %s | %s | %s | %s |', r.pressure/1e6, ...
                         m.base, strjoin(m.grids, ', '), m.cost, triples(m.orders{1}, '%.2f'), ...
                         triples(m.orders{2}, '%.2f'), triples(m.orders{3}, '%.2f'), triples(m.tauCorrection, '%.4f'), ...
                         triples(m.corrections, '%.4f'), triples(m.depends, '%.4f'), triples(m.error, '%.4f')); %#ok<AGROW>
end
if ~isempty(missing)
  lines = [lines, {'', '## Not measured', '', 'These marches were not run, so the rows above stop before them:', ''}, ...
           cellfun(@(s) ['- ' s], missing, 'UniformOutput', false)];
end
fid = fopen(file, 'w');
fprintf(fid, '%s\n', lines{:});
fclose(fid);
end

function text = triples(values, format)
% The rows of values (fundamental, p+, p-) as "a / b / c", a row's columns joined by commas.
rows = cell(1, size(values, 1));
for j = 1:size(values, 1)
  rows{j} = strjoin(arrayfun(@(v) sprintf(format, v), values(j, :), 'UniformOutput', false), ', ');
end
text = strjoin(rows, ' / ');
end
