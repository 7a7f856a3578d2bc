function beamstep_save(file, format, varargin)
%BEAMSTEP_SAVE  Save results, problems and records to a file that loads back without loss.
%   BEAMSTEP_SAVE(file, format, name, value, ...) writes each value under
%   its name (a valid variable name) to file in format, so that
%   S = load(file) gives S.(name) equal to value:
%     '-v7'     MAT v7 (compressed), both hosts
%     '-hdf5'   HDF5, GNU Octave
%     '-binary' Octave's own binary format, GNU Octave
%     '-v7.3'   MAT v7.3 (HDF5 inside), MATLAB
%   A march result (BEAMSTEP_MARCH, its maps too), a problem of
%   BEAMSTEP_PROBLEM, the read-backs of BEAMSTEP_SI and the figures of
%   BEAMSTEP_EXPOSURE save in each. What is refused, before anything is
%   written (a half-written file is worse than none):
%     beamstep:save:tooLarge   MAT v7 stores a variable in at most 2 GB
%        (its byte count is a 32-bit field): a value above the limit
%        (2^31 bytes less 1 MiB for the file's own headers, as whos counts
%        them) is refused with the alternatives, '-hdf5' or '-binary' in
%        Octave, '-v7.3' in MATLAB
%     beamstep:save:functionHandle  a function handle anywhere in a value
%        (a MAT file holds none; the message gives its place, e.g.
%        medium.nonlinearCoefficient: PHYSICAL_COEFFICIENTS(..., 'handles',
%        false) returns its struct without them)
%     beamstep:save:badFormat  a format this host does not write
%     beamstep:save:badFile, badName, missingInput
%   BEAMSTEP_SAVE(..., 'limit', bytes) as the last pair sets the v7 limit
%   (a stricter bound; the default is the format's).
%   An all-zero complex array comes back real from '-v7' in Octave (equal
%   values, isequal holds).
%
%   Example:
%       problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, ...
%                                  'pressure', 0.5e6, 'distance', 0.006);
%       file = fullfile(tempdir, 'beamstep_save_example.mat');
%       beamstep_save(file, '-v7', 'problem', problem);
%       back = load(file);
%       delete(file);
%
%   See also beamstep_march, beamstep_problem, physical_coefficients, save, load.
if nargin < 4
  error('beamstep:save:missingInput', 'usage: beamstep_save(file, format, name, value, ...); %d inputs given', nargin);
end
if ~(ischar(file) && isrow(file))
  error('beamstep:save:badFile', 'beamstep_save: ''file'' must be a file name (text)');
end
inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
formats = {'-v7', '-v7.3'};
if inOctave
  formats = {'-v7', '-hdf5', '-binary'};
end
if ~(ischar(format) && any(strcmp(format, formats)))
  error('beamstep:save:badFormat', 'beamstep_save: this host writes the formats %s, not %s', strjoin(formats, ', '), ...
        describe(format));
end
limit = 2^31 - 2^20;
pairs = varargin;
if numel(pairs) >= 2 && ischar(pairs{end - 1}) && strcmpi(pairs{end - 1}, 'limit')
  limit = beamstep_options(mfilename, 'limit', pairs{end}, 'scalar in (0, Inf]');
  pairs(end - 1:end) = [];
end
if mod(numel(pairs), 2) ~= 0 || isempty(pairs)
  error('beamstep:save:missingInput', 'beamstep_save: names and values come in pairs');
end
S = struct();
for k = 1:2:numel(pairs)
  name = pairs{k};
  if ~(ischar(name) && isrow(name) && isvarname(name))
    error('beamstep:save:badName', 'beamstep_save: %s is not a valid variable name', describe(name));
  end
  value = pairs{k + 1};
  where = handle_in(value, name);
  if ~isempty(where)
    error('beamstep:save:functionHandle', ['beamstep_save: %s is a function handle, which a file of saved ' ...
          'variables does not hold; leave it out (physical_coefficients(..., ''handles'', false) returns its ' ...
          'struct without them)'], where);
  end
  info = whos('value');
  if strcmp(format, '-v7') && info.bytes > limit
    alternative = '''-v7.3''';
    if inOctave
      alternative = '''-hdf5'' or ''-binary''';
    end
    error('beamstep:save:tooLarge', ['beamstep_save: %s holds %.0f bytes, above the limit of %.0f (MAT v7 ' ...
          'stores at most 2 GB in one variable): save it with %s instead'], name, info.bytes, limit, alternative);
  end
  S.(name) = value;
end
save(file, format, '-struct', 'S');
end

function where = handle_in(value, path)
% The place of the first function handle inside value ('' if none).
where = '';
if isa(value, 'function_handle')
  where = path;
elseif isstruct(value)
  names = fieldnames(value);
  for e = 1:numel(value)
    for f = 1:numel(names)
      at = path;
      if numel(value) > 1
        at = sprintf('%s(%d)', path, e);
      end
      where = handle_in(value(e).(names{f}), [at '.' names{f}]);
      if ~isempty(where)
        return;
      end
    end
  end
elseif iscell(value)
  for e = 1:numel(value)
    where = handle_in(value{e}, sprintf('%s{%d}', path, e));
    if ~isempty(where)
      return;
    end
  end
end
end

function text = describe(value)
% A value as the messages show it.
if ischar(value) && isrow(value)
  text = ['''' value ''''];
else
  dims = sprintf('%dx', size(value));
  text = sprintf('a %s %s', dims(1:end - 1), class(value));
end
end
