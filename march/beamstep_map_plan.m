function plan = beamstep_map_plan(caller, options, grid, medium, steps)
%BEAMSTEP_MAP_PLAN  Which r-z maps a march records, at which steps, and what they cost.
%   plan = BEAMSTEP_MAP_PLAN(caller, options, grid, medium, steps) reads the
%   options 'maps', 'mapEvery' and 'mapHarmonics' of the caller (options as
%   BEAMSTEP_MARCH's parser returns them, with 'analysis'), the grid, the
%   checked medium (K, delta, N, theta, C) and the number of steps, and
%   returns (a bad value raises beamstep:<caller>:badMaps, badMapHarmonics
%   or badAnalysis, as BEAMSTEP_OPTIONS names them)
%     names      the quantities asked, in the order of the list below
%     fields     the result fields they fill (pulseIntensity fills two)
%     on, every, steps   maps asked; k = 'mapEvery'; the march's steps. The
%                end of step n is a map record when
%                    plan.on && (mod(n, plan.every) == 0 || n == plan.steps)
%                (n = 0: the source): steps 0, k, 2k, ... and always the
%                last, in column floor(n/k) + 1 + (mod(n, k) ~= 0). A record
%                is a step boundary: nothing may be joined across it.
%     count      number of records m
%     rows       the rows of the analysis window: the whole periods inside
%                options.analysis, else grid.steady, else the whole window
%     window     that window, [tau1 tau2], as BEAMSTEP_HARMONICS takes it
%     alpha      M-by-1 amplitude attenuation per unit sigma at each FFT
%                frequency of the window (M = numel(rows)), from delta and
%                the relaxation processes in the grid's time convention
%     block      columns taken at once (bounds the transient)
%     bytes      what the maps hold plus the transient of one record
%   The quantities (each cols-by-m, one value a radius and record):
%     peakPositive, peakNegative   max and min of p over the whole window
%     intensity    <p^2> over the analysis window: the time-averaged
%                  intensity in units of p0^2/(rho0 c0)
%     pulseIntensity  the pulse-intensity integral, the sum of p^2 dtau over
%                  the whole window (units p0^2/(rho0 c0) times tau), and in
%                  pulseDuration 1.25 times the tau between the points where
%                  its running sum reaches 10 % and 90 % of it
%     heatingRate  sum over the window's FFT frequencies omega_k up to the
%                  grid's Nyquist of 2 alpha(omega_k) |P_k|^2/M^2, with
%                  alpha = delta omega^2 + sum_nu C_nu omega^2/(1 + theta_nu^2 omega^2):
%                  the power the absorption and relaxation terms take out
%                  of <p^2> per unit sigma (units p0^2/(rho0 c0 z_s))
%     harmonics    cols-by-m-by-mapHarmonics complex amplitudes of harmonics
%                  1, 2, ... of grid.period over the analysis window (BEAMSTEP_HARMONICS)
%
%   Too few inputs: beamstep:map_plan:missingInput.
%
%   See also beamstep_march, beamstep_map_values, beamstep_exposure.
if nargin < 5
  error('beamstep:map_plan:missingInput', 'usage: plan = beamstep_map_plan(caller, options, grid, medium, steps); %d of the 5 inputs given', nargin);
end
known = {'peakPositive', 'peakNegative', 'intensity', 'pulseIntensity', 'heatingRate', 'harmonics'};
asked = options.maps;
for k = 1:numel(asked)
  asked{k} = beamstep_options(caller, 'maps', asked{k}, known, 'badMaps');
end
plan.names = known(ismember(known, asked));
plan.caller = caller;
plan.fields = plan.names;
if any(strcmp(plan.names, 'pulseIntensity'))
  at = find(strcmp(plan.fields, 'pulseIntensity'));
  plan.fields = [plan.fields(1:at) {'pulseDuration'} plan.fields(at + 1:end)];
end
plan.harmonics = options.mapHarmonics;
plan.period = grid.period;
plan.on = ~isempty(plan.names);
plan.every = options.mapEvery;
plan.steps = steps;
plan.count = 0;
if plan.on
  plan.count = floor(steps/plan.every) + 1 + (mod(steps, plan.every) ~= 0);
end
plan.bytes = 0;
plan.window = [];
if ~plan.on   % off: nothing to check, nothing to hold
  return;
end
[plan.rows, plan.window] = window_rows(caller, options.analysis, grid);
plan.tauAll = grid.tau;
M = numel(plan.rows);
if any(strcmp(plan.names, 'harmonics'))   % above half the samples a period, harmonics alias onto lower ones
  beamstep_options(caller, 'mapHarmonics', plan.harmonics, ...
                   sprintf('whole number in [1, %d]', max(1, floor(grid.period/grid.dtau/2))));
end
omega = 2*pi/(M*grid.dtau)*[0:floor(M/2), -ceil(M/2) + 1:-1].';
plan.alpha = medium.delta*omega.^2;
for v = 1:numel(medium.C)
  plan.alpha = plan.alpha + medium.C(v)*omega.^2./(1 + medium.theta(v)^2*omega.^2);
end
rows = double(grid.rows);
cols = double(grid.cols);
plan.block = max(1, min(cols, floor(2^20/rows)));
realCount = numel(plan.fields) - any(strcmp(plan.fields, 'harmonics'));
held = 8*cols*plan.count*realCount + 16*cols*plan.count*plan.harmonics*any(strcmp(plan.names, 'harmonics')) + 16*plan.count;
transient = 24*rows*plan.block + 16*plan.harmonics*M;
plan.bytes = held + transient;
end

function [rows, window] = window_rows(caller, analysis, grid)
% The whole periods from the window's start, as BEAMSTEP_HARMONICS takes them.
tau = grid.tau;
window = analysis;
if isempty(window) && isfield(grid, 'steady')
  window = grid.steady;
end
if isempty(window)
  window = [tau(1) tau(end) + grid.dtau/2];
end
first = find(tau >= window(1) - grid.dtau/2, 1);
periods = 0;
if ~isempty(first)
  periods = floor(((min(window(2), tau(end) + grid.dtau/2) - tau(first)) + grid.dtau/2)/grid.period);
end
if periods < 1
  % Raised for the caller, as BEAMSTEP_OPTIONS raises its errors.
  error(['beamstep:' regexprep(caller, '^beamstep_', '') ':badAnalysis'], '%s: the maps'' window %s holds no whole period', ...
        caller, mat2str(window, 6));
end
M = min(round(periods*grid.period/grid.dtau), numel(tau) - first + 1);
rows = (first:first + M - 1).';
end
