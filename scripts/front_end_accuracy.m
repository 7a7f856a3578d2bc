function rows = front_end_accuracy(file)
%FRONT_END_ACCURACY  The error of beamstep_problem's chosen grid against a converged march, and alone-coarsened grids.
%   rows = FRONT_END_ACCURACY(file) marches the tried transducer (1 MHz,
%   15 mm radius, focused at 60 mm, water) at 0.5 and 2 MPa on the grid
%   beamstep_problem chooses, on that grid with each of dtau, dr, the outer
%   radius and the sigma-step coarsened alone by sqrt(2) and by 2, and on a
%   reference with dtau and dr halved and twice the steps. The error is the
%   largest, over z >= d/2, of the on-axis fundamental and peak positive
%   and negative pressures against the reference's, each over the
%   reference's maximum along the axis; the cost rows x cols x steps. It
%   writes the table as Markdown into file (default
%   docs/front_end_accuracy.md). About five minutes.
%
%   See also beamstep_problem, beamstep_si, near_field_orders.
if nargin < 1
  file = fullfile(fileparts(mfilename('fullpath')), '..', 'docs', 'front_end_accuracy.md');
end
tried = {'frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, 'medium', 'water'};
levels = {'chosen', [1 1 1 1]};
names = {'dtau', 'dr', 'outer radius', 'sigma-step'};
for q = 1:4
  for f = [sqrt(2) 2]
    factors = [1 1 1 1];
    factors(q) = f;
    levels(end+1, :) = {sprintf('%s x %.3g', names{q}, f), factors}; %#ok<AGROW>
  end
end
lines = {'<!-- Written by scripts/front_end_accuracy.m; do not edit by hand. -->', '', ...
         ['The tried transducer (1 MHz, 15 mm, focused at 60 mm, water). Error: the largest over z >= d/2 of ' ...
          'the on-axis fundamental, p+ and p- against a reference with dtau and dr halved and twice the steps, ' ...
          'each over the reference''s maximum along the axis.'], '', ...
         '| pressure | grid | rows x cols x steps | error fundamental | p+ | p- | largest |', '|---|---|---|---|---|---|---|'};
state = warning('off', 'all');
restore = onCleanup(@() warning(state));
rows = struct('pressure', {}, 'grid', {}, 'cost', {}, 'errors', {});
for pressure = [0.5e6 2e6]
  reference = on_axis(beamstep_problem(tried{:}, 'pressure', pressure, 'coarsen', [0.5 0.5 1 0.5]));
  for k = 1:size(levels, 1)
    problem = beamstep_problem(tried{:}, 'pressure', pressure, 'coarsen', levels{k, 2});
    marched = on_axis(problem);
    errors = zeros(1, 3);
    for j = 1:3
      ref = interp1(reference.z, reference.values(j, :), marched.z);
      in = marched.z >= 0.03 - 1e-12;
      errors(j) = max(abs(marched.values(j, in) - ref(in)))/max(abs(reference.values(j, reference.z >= 0.03 - 1e-12)));
    end
    cost = problem.choice.cost;
    lines{end+1} = sprintf('| %.1f MPa | %s | %.3g | %.2e | %.2e | %.2e | %.2e |', pressure/1e6, levels{k, 1}, ...
                           cost, errors, max(errors)); %#ok<AGROW>
    rows(end+1) = struct('pressure', pressure, 'grid', levels{k, 1}, 'cost', cost, 'errors', errors); %#ok<AGROW>
    fprintf('%s\n', lines{end});
  end
end
fid = fopen(file, 'w');
fprintf(fid, '%s\n', lines{:});
fclose(fid);
end

function axis = on_axis(problem)
% The on-axis fundamental, p+ and p- along the march, with their ranges in m.
result = beamstep_march(problem.source, problem.medium, problem.grid, problem.options{:}, 'progress', false);
axis.z = result.sigmas*problem.medium.rangeScale;
axis.values = [abs(result.harmonics(1, :)); result.peakPositive; result.peakNegative];
end
