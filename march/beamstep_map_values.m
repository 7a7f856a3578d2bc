function values = beamstep_map_values(p, plan, dtau)
%BEAMSTEP_MAP_VALUES  One step's values of the r-z maps a march records.
%   values = BEAMSTEP_MAP_VALUES(p, plan, dtau) returns, for the field p
%   (rows: times, columns: radii) and a plan of BEAMSTEP_MAP_PLAN, a struct
%   with one field per plan.fields: a cols-by-1 column (harmonics:
%   cols-by-1-by-plan.harmonics), ready to be written into column j of the
%   maps. The columns are taken plan.block at a time, so that the
%   transient stays near 24 rows plan.block bytes; p is only read. A value
%   that overflows (p^2 beyond realmax: a field above about 1e154) raises
%   beamstep:<plan.caller>:overflow, as the march's own overflow is raised.
%
%   See also beamstep_map_plan, beamstep_march.
cols = size(p, 2);
names = plan.fields;
values = struct();
for q = 1:numel(names)
  values.(names{q}) = zeros(cols, 1);
end
if any(strcmp(names, 'harmonics'))
  values.harmonics = complex(zeros(cols, 1, plan.harmonics));
end
if any(strcmp(names, 'peakPositive'))
  values.peakPositive = max(p, [], 1).';
end
if any(strcmp(names, 'peakNegative'))
  values.peakNegative = min(p, [], 1).';
end
M = numel(plan.rows);
for first = 1:plan.block:cols
  columns = first:min(cols, first + plan.block - 1);
  if any(strcmp(names, 'intensity')) || any(strcmp(names, 'heatingRate'))
    windowed = p(plan.rows, columns);
    if any(strcmp(names, 'intensity'))
      values.intensity(columns) = sum(windowed.^2, 1).'/M;
    end
    if any(strcmp(names, 'heatingRate'))
      power = abs(fft(windowed)).^2/M^2;   % <p^2> = the sum of these over every frequency (Parseval)
      values.heatingRate(columns) = (2*plan.alpha.' * power).';
    end
    clear windowed power;
  end
  if any(strcmp(names, 'pulseIntensity'))
    [values.pulseIntensity(columns), values.pulseDuration(columns)] = pulse_of(p(:, columns), dtau);
  end
  if any(strcmp(names, 'harmonics'))
    amplitudes = beamstep_harmonics(p(:, columns), plan.tauAll, plan.period, plan.harmonics, plan.window);
    values.harmonics(columns, 1, :) = reshape(amplitudes.', numel(columns), 1, plan.harmonics);
  end
end
for q = 1:numel(names)
  if ~all(isfinite(values.(names{q})(:)))
    peak = max(max(p(:)), -min(p(:)));
    % Raised for the caller, as BEAMSTEP_OPTIONS raises its errors.
    error(['beamstep:' regexprep(plan.caller, '^beamstep_', '') ':overflow'], ['%s: the map %s overflows ' ...
          '(max|p| = %g, p^2 beyond realmax): scale p down for maps'], plan.caller, names{q}, peak);
  end
end
end

function [integral, duration] = pulse_of(p, dtau)
% The pulse-intensity integral (sum of p^2 dtau) of each column, and 1.25
% times the tau between the points where its running sum reaches 10 % and
% 90 % of it (linear between samples); 0 for a silent column.
running = cumsum(p.^2, 1)*dtau;
integral = running(end, :);
duration = 1.25*(crossing(running, 0.9*integral) - crossing(running, 0.1*integral))*dtau;
duration(~(integral > 0)) = 0;
integral = integral.';
duration = duration.';
end

function at = crossing(running, level)
% The fractional row at which each column's non-decreasing running sum reaches its level.
[rows, cols] = size(running);
k = max(2, sum(bsxfun(@lt, running, level), 1) + 1);   % the first row at or above the level
k = min(k, rows);
offset = (0:cols - 1)*rows;
above = running(k + offset);
below = running(k - 1 + offset);
step = above - below;
step(step == 0) = 1;
at = k - 1 + min(1, max(0, (level - below)./step));
end
