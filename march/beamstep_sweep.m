function [results, info] = beamstep_sweep(fun, values, varargin)
%BEAMSTEP_SWEEP  Run fun(value) for each value, on several cores where the host allows, a failure losing no other value.
%   results = BEAMSTEP_SWEEP(fun, values) returns the cell array
%   {fun(values(1)), fun(values(2)), ...} (values numeric or a cell array),
%   computed
%     - in MATLAB with the Parallel Computing Toolbox: by parfor;
%     - in GNU Octave with the parallel package (Debian octave-parallel):
%       by parcellfun, in forked worker processes;
%     - otherwise: by a plain loop.
%   Each run is independent and deterministic, so the parallel results
%   have the bits of the serial ones. fun must not rely on state that a
%   worker process does not share (globals, figures). With parcellfun, fun
%   is sent to the workers by value together with the path, so it must be
%   a function on the path or an anonymous function of such functions,
%   never a handle to a subfunction.
%
%   A value whose run raises an error does not end the sweep, in any mode:
%   its result is [], its error (identifier and message) is kept in
%   info.errors, the others run on, and the warning beamstep:sweep:failed
%   names the values that failed and the first error.
%
%   [results, info] = BEAMSTEP_SWEEP(fun, values, name, value, ...) with
%     'mode'     'auto' (default), 'parallel' (error if neither route is
%                there) or 'serial'
%     'workers'  number of workers (default: the machine's cores less one,
%                so that it stays usable, at least 1 and at most the number
%                of values)
%   info has the fields mode ('parfor', 'parcellfun' or 'serial'),
%   workers, seconds, pids (the process id that ran each value), failed
%   (logical, one a value) and errors (a struct array, one a value, with
%   the fields identifier and message: '' for a value that ran).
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
count = numel(values);
if isempty(options.workers)
  if inOctave
    cores = nproc();
  else
    cores = feature('numcores');
  end
  options.workers = max(1, min(cores - 1, count));   % the machine stays usable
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
results = cell(1, count);
pids = zeros(1, count);
failures = cell(1, count);   % [] for a value that ran, else its error
switch mode
  case 'parcellfun'
    % parcellfun sends the function to its worker processes by value, with
    % the path: a handle to a subfunction cannot be found there. An error in
    % a worker loses every result there (and its identifier), so each value
    % runs under cellfun's ErrorHandler, a builtin the workers have.
    ran = @(v) {fun(v), [], getpid()};
    failed = @(caught, v) {[], struct('identifier', caught.identifier, 'message', caught.message), getpid()};
    answers = parcellfun(options.workers, @(v) cellfun(ran, {v}, 'ErrorHandler', failed, 'UniformOutput', false), ...
                         values, 'UniformOutput', false, 'VerboseLevel', 0);
    for k = 1:count
      [results{k}, failures{k}, pids(k)] = answers{k}{1}{:};
    end
  case 'parfor'
    parfor k = 1:count
      [results{k}, failures{k}, pids(k)] = run_one(fun, values{k});
    end
  otherwise
    for k = 1:count
      [results{k}, failures{k}, pids(k)] = run_one(fun, values{k});
    end
end
failed = ~cellfun(@isempty, failures);
errors = repmat(struct('identifier', '', 'message', ''), 1, count);
if any(failed)
  errors(failed) = [failures{failed}];
end
info = struct('mode', mode, 'workers', options.workers, 'seconds', toc(started), 'pids', pids, ...
              'failed', failed, 'errors', errors);
if any(failed)
  first = find(failed, 1);
  warning('beamstep:sweep:failed', ['beamstep_sweep: %d of %d values failed, numbers %s; the first, value %d, ' ...
          'with %s: %s (info.errors has each; their results are [])'], sum(failed), count, ...
          mat2str(find(failed)), first, errors(first).identifier, errors(first).message);
end
end

function [out, failure, pid] = run_one(fun, value)
% One value of the sweep, its error if it fails, and the id of the process that ran it.
out = [];
failure = [];
try
  out = fun(value);
catch caught
  failure = struct('identifier', caught.identifier, 'message', caught.message);
end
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

