function [results, info] = beamstep_sweep(fun, values, varargin)
%BEAMSTEP_SWEEP  Run fun(value) for each value, on all cores where the host allows.
%   results = BEAMSTEP_SWEEP(fun, values) returns the cell array
%   {fun(values(1)), fun(values(2)), ...} (values numeric or a cell array),
%   computed
%     - in MATLAB with the Parallel Computing Toolbox: by parfor;
%     - in GNU Octave with the parallel package (Debian octave-parallel):
%       by parcellfun, one forked worker process per core;
%     - otherwise: by a plain loop.
%   Each run is independent and deterministic, so the parallel results
%   have the bits of the serial ones. fun must not rely on state that a
%   worker process does not share (globals, figures). With parcellfun, fun
%   is sent to the workers by value together with the path, so it must be
%   a function on the path or an anonymous function of such functions,
%   never a handle to a subfunction.
%
%   [results, info] = BEAMSTEP_SWEEP(fun, values, name, value, ...) with
%     'mode'     'auto' (default), 'parallel' (error if neither route is
%                there) or 'serial'
%     'workers'  number of workers (default: the number of cores)
%   info has the fields mode ('parfor', 'parcellfun' or 'serial'),
%   workers, seconds and pids (the process id that ran each value).
%   Names in any case (BEAMSTEP_OPTIONS). Errors beamstep:sweep:<what>:
%   missingInput, badOption, badMode, badWorkers, badFunction, badValues, noParallel.
%
%   Example:
%       [r, info] = beamstep_sweep(@(a) max(a*sin(0:0.1:1)), [1 2 3]);
%
%   See also beamstep_march, beamstep_options, parcellfun, parfor.
optionTable = {
  'mode',    'auto', {'auto', 'parallel', 'serial'}
  'workers', [],     'whole number in [1, Inf) or empty'
};
if nargin < 2
  error('beamstep:sweep:missingInput', 'usage: results = beamstep_sweep(fun, values, ...); %d of the 2 inputs given', nargin);
end
options = beamstep_options('beamstep_sweep', optionTable, varargin);
fun = beamstep_options('beamstep_sweep', 'fun', fun, 'function', 'badFunction');
if ~(iscell(values) || isnumeric(values) || islogical(values))
  error('beamstep:sweep:badValues', 'beamstep_sweep: ''values'' must be numeric, logical or a cell array, not a %s', ...
        class(values));
end
if ~iscell(values)
  values = num2cell(values);
end
inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
if isempty(options.workers)
  if inOctave
    options.workers = nproc();
  else
    options.workers = feature('numcores');
  end
end
mode = 'serial';
if ~strcmp(options.mode, 'serial')
  if inOctave && octave_parallel_available()
    mode = 'parcellfun';
  elseif ~inOctave && license('test', 'Distrib_Computing_Toolbox') && exist('gcp', 'file')
    mode = 'parfor';
  elseif strcmp(options.mode, 'parallel')
    error('beamstep:sweep:noParallel', ['neither parcellfun (Octave: pkg install octave-parallel, ' ...
          'Debian octave-parallel) nor parfor (MATLAB Parallel Computing Toolbox) is available']);
  end
end
started = tic;
count = numel(values);
results = cell(1, count);
pids = zeros(1, count);
switch mode
  case 'parcellfun'
    % parcellfun sends the function to its worker processes by value, with
    % the path: a handle to a subfunction cannot be found there.
    [results, pidCells] = parcellfun(options.workers, @(v) deal(fun(v), getpid()), values, ...
                                     'UniformOutput', false, 'VerboseLevel', 0);
    pids = cell2mat(pidCells);
  case 'parfor'
    parfor k = 1:count
      [results{k}, pids(k)] = run_one(fun, values{k});
    end
  otherwise
    for k = 1:count
      [results{k}, pids(k)] = run_one(fun, values{k});
    end
end
info = struct('mode', mode, 'workers', options.workers, 'seconds', toc(started), 'pids', pids);
end

function [out, pid] = run_one(fun, value)
% One value of the sweep, and the id of the process that ran it.
out = fun(value);
if exist('OCTAVE_VERSION', 'builtin') ~= 0
  pid = getpid();
else
  pid = feature('getpid');
end
end

function available = octave_parallel_available()
% The parallel package is installed; it is loaded here if need be.
available = false;
if exist('parcellfun', 'file')
  available = true;
  return;
end
try
  pkg('load', 'parallel');
  available = exist('parcellfun', 'file') ~= 0;
catch
  available = false;
end
end

