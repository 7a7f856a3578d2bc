function grid_guide(file)
%GRID_GUIDE  Write the grid guide's tables: march error against exact solutions as the grid is refined.
%   GRID_GUIDE(file) marches three problems with exact solutions through
%   beamstep_march, refining one grid quantity at a time with the others
%   held fine, for each scheme/splitting pair, and writes the tables as
%   Markdown into file (default docs/grid_guide_tables.md):
%     1. a plane wave through its shock (Burgers, Gol'dberg number 10,
%        sigma = 1.5; BURGERS_SOLUTION): dtau, then the sigma-step;
%     2. a pulsed Gaussian beam with absorption (the spreading frame,
%        sigma = 1; GAUSSIAN_BEAM_SOLUTION): dr, the outer
%        radius, the sigma-step;
%     3. the gain of a focused piston (G = 5) on axis at z/d = 0.75 ... 1.5
%        (the paraxial integral of its smoothed profile): dr, dtau, the
%        sigma-step;
%     4. what a too-coarse grid looks like: one case for each warning rule.
%   Needs the modules and march/ on the path; about a minute.
%
%   See also beamstep_march, burgers_solution, gaussian_beam_solution.
if nargin < 1
  file = fullfile(fileparts(mfilename('fullpath')), '..', 'docs', 'grid_guide_tables.md');
end
pairs = {'crank-nicolson', 'strang'; 'implicit', 'lie'; 'crank-nicolson', 'lie'; 'implicit', 'strang'};
lines = {'<!-- Written by scripts/grid_guide.m; do not edit by hand. -->', ''};
state = warning('off', 'all');
restore = onCleanup(@() warning(state));

% 1. Plane wave, Burgers.
samples = [64 128 256 512];
steps = [30 60 120 240 480];
lines = [lines, {'### Plane wave through its shock (Burgers, Gol''dberg number 10, sigma = 1.5)', '', ...
         'max|p - exact| over the period. Refining dtau (480 steps to sigma = 1.5):', ''}];
lines = [lines, table_head('samples per period', samples)];
for k = 1:size(pairs, 1)
  errs = arrayfun(@(n) plane_wave_error(n, 480, pairs(k, :)), samples);
  lines{end+1} = table_row(pairs(k, :), errs); %#ok<AGROW>
end
lines = [lines, {'', 'Refining the sigma-step (512 samples per period):', ''}, table_head('steps to sigma = 1.5', steps)];
for k = 1:size(pairs, 1)
  errs = arrayfun(@(n) plane_wave_error(512, n, pairs(k, :)), steps);
  lines{end+1} = table_row(pairs(k, :), errs); %#ok<AGROW>
end

% 2. Gaussian beam with absorption, spreading frame.
drs = [0.4 0.2 0.1 0.05];
outers = [2 3 4 6 10];
beamSteps = [10 20 40 80 160];
lines = [lines, {'', '### Pulsed Gaussian beam with absorption (spreading frame, sigma = 1)', '', ...
         'max|p - exact| / max|exact| on axis. Refining dr (80 steps, outer radius 10, 40 samples per period):', ''}, ...
         table_head('dr / a', drs)];
for k = 1:size(pairs, 1)
  errs = arrayfun(@(d) beam_error(d, 10, 80, pairs(k, :)), drs);
  lines{end+1} = table_row(pairs(k, :), errs); %#ok<AGROW>
end
lines = [lines, {'', 'Outer radius (dr = 0.05, 80 steps):', ''}, table_head('outer radius / a', outers)];
for k = 1:size(pairs, 1)
  errs = arrayfun(@(R) beam_error(0.05, R, 80, pairs(k, :)), outers);
  lines{end+1} = table_row(pairs(k, :), errs); %#ok<AGROW>
end
lines = [lines, {'', 'Steps to sigma = 1 (dr = 0.05, outer radius 10):', ''}, table_head('steps', beamSteps)];
for k = 1:size(pairs, 1)
  errs = arrayfun(@(n) beam_error(0.05, 10, n, pairs(k, :)), beamSteps);
  lines{end+1} = table_row(pairs(k, :), errs); %#ok<AGROW>
end

% 3. Focused piston gain.
gainDr = [0.04 0.02 0.01];
gainDtau = [20 40 80];
gainSteps = [75 150 300];
lines = [lines, {'', '### Focused piston, gain G = 5, on axis at z/d = 0.75 ... 1.5', '', ...
         'max|p/p0 - reference| / G (reference: the paraxial integral over the smoothed profile), Crank-Nicolson and Strang splitting:', ''}, ...
         {'| refined | grid | error / G |', '|---|---|---|'}];
for d = gainDr
  lines{end+1} = sprintf('| dr | dr = %g, 80 per period, 300 steps | %.2e |', d, piston_error(d, 80, 300)); %#ok<AGROW>
end
for n = gainDtau
  lines{end+1} = sprintf('| dtau | dr = 0.01, %d per period, 300 steps | %.2e |', n, piston_error(0.01, n, 300)); %#ok<AGROW>
end
for n = gainSteps
  lines{end+1} = sprintf('| sigma-step | dr = 0.01, 80 per period, %d steps | %.2e |', n, piston_error(0.01, 80, n)); %#ok<AGROW>
end

% 4. Too coarse.
lines = [lines, {'', '### What a too-coarse grid looks like', '', '| case | error | warning raised |', '|---|---|---|'}];
[e, w] = plane_wave_error(256, 10, {'crank-nicolson', 'strang'}, 100, 3);
lines{end+1} = sprintf('| Gol''dberg 100, sigma = 3, 10 steps, Crank-Nicolson (c = %.1f): the shock rings | %.2e | %s |', ...
                       0.01*(3/10/2)/(2*pi/256)^2, e, w);
[e, w] = plane_wave_error(256, 10, {'implicit', 'strang'}, 100, 3);
lines{end+1} = sprintf('| the same, implicit absorption: smeared, no ringing | %.2e | %s |', e, w);
[e, w] = plane_wave_error(256, 120, {'crank-nicolson', 'strang'}, 100, 3);
lines{end+1} = sprintf('| Gol''dberg 100, Crank-Nicolson with 120 steps (c = %.2f) | %.2e | %s |', ...
                       0.01*(3/120/2)/(2*pi/256)^2, e, w);
[e, w] = beam_error(0.05, 2, 80, {'crank-nicolson', 'strang'});
lines{end+1} = sprintf('| Gaussian beam, outer radius 2 a: reflection from the edge | %.2e | %s |', e, w);
[e, w] = beam_error(0.05, 10, 80, {'crank-nicolson', 'strang'});
lines{end+1} = sprintf('| the same, outer radius 10 a | %.2e | %s |', e, w);
[e, w] = plane_wave_error(16, 480, {'crank-nicolson', 'strang'}, 10, 1.5, 3);
lines{end+1} = sprintf('| plane wave (Gol''dberg 10, sigma = 1.5), 16 samples per period, 3 harmonics recorded | %.2e | %s |', e, w);
[e, w] = plane_wave_error(64, 480, {'crank-nicolson', 'strang'}, 10, 1.5, 3);
lines{end+1} = sprintf('| the same, 64 samples per period | %.2e | %s |', e, w);

fid = fopen(file, 'w');
fprintf(fid, '%s\n', lines{:});
fclose(fid);
fprintf('grid_guide: tables written to %s\n', file);
end

function head = table_head(name, values)
% The header of a table with one column per refinement level.
head = {['| scheme + splitting | ' strjoin(arrayfun(@(v) sprintf('%s %g', name, v), values, 'UniformOutput', false), ' | ') ...
         ' | observed orders |'], ['|---' repmat('|---', 1, numel(values) + 1) '|']};
end

function row = table_row(pair, errs)
% One row: the pair, its errors, then the observed orders log2(e(k)/e(k+1)).
orders = log2(errs(1:end-1) ./ errs(2:end));
row = sprintf('| %s + %s | %s | %s |', pair{1}, pair{2}, ...
              strjoin(arrayfun(@(e) sprintf('%.2e', e), errs, 'UniformOutput', false), ' | '), ...
              strjoin(arrayfun(@(q) sprintf('%.2f', q), orders, 'UniformOutput', false), ', '));
end

function [err, warned] = plane_wave_error(samples, steps, pair, goldberg, distance, harmonics)
% Plane wave sin(tau) with N = 1 against the exact Burgers solution.
if nargin < 4
  goldberg = 10;
  distance = 1.5;
end
if nargin < 6
  harmonics = 1;
end
tau = (-samples/2:samples/2).' * (2*pi/samples);
grid = beamstep_grid(tau, [0 1]);
source = repmat(sin(tau), 1, 2);
source([1 end], :) = 0;
medium = struct('K', 0, 'delta', 1/goldberg, 'N', 1);
result = beamstep_march(source, medium, grid, 'distance', distance, 'steps', steps, ...
                        'scheme', pair{1}, 'splitting', pair{2}, 'harmonics', harmonics, 'progress', false);
err = max(abs(result.field(:, 1) - burgers_solution(tau, result.sigma, 1, medium.delta)));
warned = warned_text(result);
end

function [err, warned] = beam_error(dr, outer, steps, pair)
% Pulsed Gaussian beam of examples/beam_march.m in the spreading frame.
beam = struct('radius', 1, 'K', 1/2, 'delta', 0.01*(2*pi)^2);
waveform = @(t) beamstep_pulse(t, 2*pi, 5*2*pi, 2*pi);
tau = (0:round(12*40)).' * (2*pi/40);
grid = beamstep_grid(tau, (0:round(outer/dr)) * dr);
source = beamstep_gaussian(grid, waveform, beam.radius);
source([1 end], :) = 0;
medium = struct('K', beam.K, 'delta', beam.delta, 'N', 0);
result = beamstep_march(source, medium, grid, 'distance', 1, 'steps', steps, 'frame', 'spreading', ...
                        'scheme', pair{1}, 'splitting', pair{2}, 'progress', false);
exact = gaussian_beam_solution(tau, 0, result.sigma, waveform, beam.radius, beam.K, beam.delta);
err = max(abs(result.field(:, 1) - exact)) / max(abs(exact));
warned = warned_text(result);
end

function err = piston_error(dr, perPeriod, steps)
% Focused piston of tests/validation/march_focused_gain_test.m.
G = 5;
K = 1/(4*G);   % G = omega a^2/(4 K d) with omega = 1 (tau = omega t)
grid = beamstep_grid((0:round(26*perPeriod)).' * (2*pi/perPeriod), (0:round(5/dr)) * dr);
source = beamstep_piston(grid, @(t) beamstep_burst(t, grid, 20, 3, 2*2*pi), 1, 'edge', 4, 'focus', 1, 'K', K);
source([1 end], :) = 0;
result = beamstep_march(source, struct('K', K, 'delta', 0, 'N', 0), grid, 'distance', 1.5, 'steps', steps, ...
                        'harmonics', 1, 'analysis', [8 16]*2*pi, 'progress', false);
in = result.sigmas >= 0.75 - 1e-12;
z = result.sigmas(in);
w = 4*dr;
b = sqrt(1 + 2*(w/pi)^2);
r = linspace(0, b + w/2, 40001);
s = double(r <= b);
edge = abs(r - b) < w/2;
s(edge) = (1 - sin(pi*(r(edge) - b)/w))/2;
reference = zeros(size(z));
for j = 1:numel(z)
  reference(j) = (2i*G/z(j)) * trapz(r, s .* exp(-1i*G*(1/z(j) - 1)*r.^2) .* r);
end
err = max(abs(result.harmonics(1, in)/result.harmonics(1, 1) - reference)) / G;
end

function text = warned_text(result)
% The warnings a march raised, for the table.
if isempty(result.warnings)
  text = 'none';
else
  text = strjoin(strrep(result.warnings, 'beamstep:march:', ''), ', ');
end
end
