function options = beamstep_options(caller, optionTable, varargin)
%BEAMSTEP_OPTIONS  Name/value options over their defaults, each value checked against its kind.
%   options = BEAMSTEP_OPTIONS(caller, optionTable, pairs) returns a struct with
%   one field per option of optionTable: the value given in the cell array pairs
%   (name, value, name, value, ...; a function passes its varargin), or the
%   default. caller is the calling function's name (mfilename); its errors
%   carry the identifier beamstep:<fn>:<reason>, <fn> the name without the
%   prefix beamstep_ (beamstep_march: beamstep:march:badSteps).
%
%   optionTable is a cell array with one row per option:
%       {name, default, kind}   or   {name, default, kind, reason}
%   where reason (default bad<Name>: 'steps' -> badSteps) names the
%   identifier of a bad value. The kinds:
%     'scalar'            a finite real double scalar
%     'vector'            a real double vector of finite elements, or empty
%     'whole number'      a finite whole number of any real numeric class
%     'increasing pair'   [a b], two finite real doubles with a < b
%     'logical'           true or false (or the numbers 1 and 0)
%     'text'              a character row ('' too)
%     'words'             a cell array of character rows, or one character
%                         row (returned as a 1-by-n cell; {} for none)
%     'function'          a function handle
%     'grid'              a grid of BEAMSTEP_GRID: a scalar struct whose
%                         tau, r, dtau, dr, rows, cols and period are those
%                         that beamstep_grid(grid.tau, grid.r, grid.period)
%                         gives
%     {'a', 'b', ...}     one of these words (any case; the word as written
%                         here is returned); true and false may be entries
%   'scalar', 'vector' and 'whole number' may be followed by an interval,
%   as in 'scalar in (0, Inf)' or 'whole number in [1, Inf)': a closed end
%   at Inf admits Inf ('scalar in (0, Inf]'), NaN is never admitted. Any
%   kind followed by ' or empty' also admits [] (returned as []). Numbers
%   come back as full doubles, logicals as logical, words as in the optionTable.
%
%   Names are matched whatever their case, never by an abbreviation; a
%   later pair wins over an earlier one of the same name. Errors:
%     beamstep:<fn>:badOption   a name that is not one of optionTable (the message
%                               lists the options), a name that is not
%                               text, or a name without its value
%     beamstep:<fn>:<reason>    a value not of its kind; the message names
%                               the option, its kind and the value received
%
%   value = BEAMSTEP_OPTIONS(caller, name, value, kind) checks one input
%   of the caller the same way (error beamstep:<fn>:bad<Name>) and returns
%   it converted as above; BEAMSTEP_OPTIONS(caller, name, value, kind,
%   reason) raises beamstep:<fn>:<reason> instead.
%
%   BEAMSTEP_OPTIONS(caller, err, bytes) rethrows the error err that the
%   caller caught: an allocation failure (the host's own, Octave:bad-alloc
%   or MATLAB:nomem, or a module's beamstep:<module>:outOfMemory) as
%   beamstep:<fn>:outOfMemory, its message giving the bytes the caller was
%   after; any other error as it is.
%
%   Example:
%       optionTable = {'steps',  100,     'whole number in [1, Inf)'
%               'scheme', 'lie',   {'lie', 'strang'}
%               'period', [],      'scalar in (0, Inf) or empty'};
%       options = beamstep_options('beamstep_demo', optionTable, {'Steps', 20});
%
%   See also beamstep_march, beamstep_piston, beamstep_sweep.
if nargin < 3
  error('beamstep:options:missingInput', 'usage: options = beamstep_options(caller, optionTable, pairs); %d of the 3 inputs given', nargin);
end
if ~(ischar(caller) && isrow(caller))
  error('beamstep:options:badCaller', 'beamstep_options: ''caller'' must be the calling function''s name (text), not a %s', ...
        class(caller));
end
fn = function_id(caller);
if isa(optionTable, 'MException') || (isstruct(optionTable) && isfield(optionTable, 'identifier'))   % Octave may catch a struct
  rethrow_allocation(fn, caller, optionTable, varargin{1});
end
if ischar(optionTable)
  if numel(varargin) < 2 || ~isrow(optionTable)
    error('beamstep:options:missingInput', 'usage: value = beamstep_options(caller, name, value, kind[, reason])');
  end
  reason = ['bad' upper(optionTable(1)) optionTable(2:end)];
  if numel(varargin) > 2
    reason = varargin{3};
  end
  if ~(ischar(reason) && isrow(reason) && ~isempty(regexp(reason, '^[a-z][A-Za-z]*$', 'once')))
    error('beamstep:options:badTable', 'beamstep_options: the reason must be a word such as badCount');
  end
  options = checked(fn, caller, optionTable, varargin{1}, parse_kind(varargin{2}), '', reason);
  return;
end
[names, kinds, reasons] = read_spec(optionTable);
options = struct();
for k = 1:numel(names)
  [good, options.(names{k})] = of_kind(optionTable{k, 2}, kinds{k});
  if ~good
    error('beamstep:options:badTable', '%s: the default of ''%s'' is not %s', caller, names{k}, kinds{k}.written);
  end
end
pairs = varargin{1};
if ~iscell(pairs)
  error('beamstep:options:badPairs', 'beamstep_options: ''pairs'' must be a cell array of names and values, not a %s', ...
        class(pairs));
end
if mod(numel(pairs), 2) ~= 0
  error(['beamstep:' fn ':badOption'], '%s: options come in name/value pairs; %s has no value', ...
        caller, shown(pairs{end}));
end
for p = 1:2:numel(pairs)
  name = pairs{p};
  if isa(name, 'string') && isscalar(name)
    name = char(name);
  end
  if ~(ischar(name) && isrow(name))
    error(['beamstep:' fn ':badOption'], '%s: an option name must be text, not %s; the options are %s', ...
          caller, shown(name), strjoin(names, ', '));
  end
  k = find(strcmpi(name, names), 1);
  if isempty(k)
    error(['beamstep:' fn ':badOption'], '%s: unknown option %s; the options are %s', ...
          caller, shown(name), strjoin(names, ', '));
  end
  options.(names{k}) = checked(fn, caller, names{k}, pairs{p + 1}, kinds{k}, 'option ', reasons{k});
end
end

function rethrow_allocation(fn, caller, err, bytes)
% A failed allocation under the caller's identifier; anything else unchanged.
allocation = any(strcmp(err.identifier, {'Octave:bad-alloc', 'MATLAB:nomem', 'MATLAB:array:SizeLimitExceeded'})) || ...
             ~isempty(regexp(err.identifier, '^beamstep:\w+:outOfMemory$', 'once'));
if allocation
  error(['beamstep:' fn ':outOfMemory'], '%s: out of memory with about %.0f bytes to allocate (%s: %s)', ...
        caller, bytes, err.identifier, err.message);
end
rethrow(err);
end

function fn = function_id(caller)
% The <fn> of beamstep:<fn>:<reason>: the name without the prefix beamstep_.
fn = caller;
if strncmp(fn, 'beamstep_', 9)
  fn = fn(10:end);
end
end

function [names, kinds, reasons] = read_spec(optionTable)
% The names, parsed kinds and identifier reasons of the optionTable's rows.
if ~iscell(optionTable) || ~any(size(optionTable, 2) == [3 4]) || ~iscellstr(optionTable(:, 1))
  error('beamstep:options:badTable', 'optionTable must be a cell array of rows {name, default, kind[, reason]}');
end
names = optionTable(:, 1).';
kinds = cell(size(names));
reasons = cell(size(names));
for k = 1:numel(names)
  kinds{k} = parse_kind(optionTable{k, 3});
  if size(optionTable, 2) == 4 && ~isempty(optionTable{k, 4})
    reasons{k} = optionTable{k, 4};
  else
    reasons{k} = ['bad' upper(names{k}(1)) names{k}(2:end)];
  end
end
end

function kind = parse_kind(written)
% A kind as written in a optionTable, taken apart once: base, interval, empty.
% A kind written as text is taken apart once per session: its parse depends
% on the text alone, so the text itself is the key (a march parses its whole
% table at every call, and the parses cost more than the rest of the call).
% The library's tables hold about a hundred kinds; a caller's own tables
% may write any number, so past 512 texts a new one is parsed each time
% rather than kept, and the lookup stays short.
persistent texts parsed
if ischar(written) && isrow(written)
  if isempty(texts)
    texts = {};
    parsed = {};
  end
  seen = find(strcmp(written, texts), 1);
  if ~isempty(seen)
    kind = parsed{seen};
    return;
  end
  kind = parse_written(written);
  if numel(texts) < 512
    texts{end + 1} = written;
    parsed{end + 1} = kind;
  end
  return;
end
kind = parse_written(written);
end

function kind = parse_written(written)
% parse_kind's work itself.
kind = struct('base', 'choice', 'choices', {{}}, 'low', -Inf, 'high', Inf, ...
              'lowClosed', false, 'highClosed', false, 'orEmpty', false, 'written', '');
if ~(iscell(written) || (ischar(written) && isrow(written)))
  error('beamstep:options:badTable', 'a kind must be text or a cell array of words, not a %s', class(written));
end
if iscell(written)
  if isempty(written) || ~all(cellfun(@(c) (ischar(c) && isrow(c)) || (islogical(c) && isscalar(c)), written))
    error('beamstep:options:badTable', 'a choice must be a cell array of words (or true and false)');
  end
  kind.choices = written;
  words = cellfun(@(c) describe_choice(c), written, 'UniformOutput', false);
  kind.written = words{end};
  if numel(words) > 1
    kind.written = [strjoin(words(1:end - 1), ', ') ' or ' words{end}];
  end
  return;
end
% Taken apart by hand: the hosts differ in the tokens of optional groups.
kind.orEmpty = numel(written) > 9 && strcmp(written(max(1, end - 8):end), ' or empty');
if kind.orEmpty
  written = written(1:end - 9);
end
at = strfind(written, ' in ');
interval = '';
base = written;
if ~isempty(at)
  base = written(1:at(1) - 1);
  interval = written(at(1) + 4:end);
end
bounds = regexp(interval, '^([\[(])\s*([^,\s]+)\s*,\s*([^\])\s]+)\s*([\])])$', 'tokens', 'once');
descriptions = {'scalar', 'a double scalar'; 'vector', 'a double vector'; 'whole number', 'a whole number'; ...
                'increasing pair', 'two increasing doubles [a b]'; 'logical', 'true or false'; ...
                'text', 'text (a character row)'; 'words', 'words (a cell array of character rows)'; ...
                'function', 'a function handle'; ...
                'grid', 'a grid of beamstep_grid'};
row = find(strcmp(base, descriptions(:, 1)));
if isempty(row) || (~isempty(interval) && (numel(bounds) ~= 4 || row > 3))
  error('beamstep:options:badTable', 'unknown kind ''%s''', written);
end
kind.base = base;
kind.written = descriptions{row, 2};
if ~isempty(interval)
  kind.low = str2double(bounds{2});
  kind.high = str2double(bounds{3});
  kind.lowClosed = strcmp(bounds{1}, '[');
  kind.highClosed = strcmp(bounds{4}, ']');
  kind.written = [kind.written ' in ' interval];
elseif row <= 3
  kind.written = [kind.written ' (finite)'];
end
if kind.orEmpty
  kind.written = [kind.written ' or []'];
end
end

function value = checked(fn, caller, name, given, kind, role, reason)
% The value given if it is of its kind, converted; else the error beamstep:<fn>:<reason>.
[good, value] = of_kind(given, kind);
if ~good
  error(['beamstep:' fn ':' reason], '%s: %s''%s'' must be %s, not %s', caller, role, name, kind.written, shown(given));
end
end

function [good, value] = of_kind(value, kind)
% Whether value is of the kind, and the value as the caller gets it.
if kind.orEmpty && isempty(value) && (isnumeric(value) || ischar(value))
  good = true;
  value = [];
  return;
end
good = false;
switch kind.base
  case 'choice'
    for c = 1:numel(kind.choices)
      entry = kind.choices{c};
      if ischar(entry)
        good = ischar(value) && isrow(value) && strcmpi(value, entry);
      else
        good = isscalar(value) && (islogical(value) || (isnumeric(value) && isreal(value))) && ...
               (value == 0 || value == 1) && logical(value) == entry;
      end
      if good
        value = entry;
        return;
      end
    end
  case {'scalar', 'vector', 'increasing pair'}
    if isa(value, 'double') && isreal(value) && ~any(isnan(value(:)))
      switch kind.base
        case 'scalar'
          good = isscalar(value) && within(value, kind);
        case 'vector'
          good = (isempty(value) || isvector(value)) && within(value, kind);
        otherwise
          good = numel(value) == 2 && all(isfinite(value)) && value(1) < value(2);
      end
    end
    if good
      value = full(value);
    end
  case 'whole number'
    good = isnumeric(value) && isreal(value) && isscalar(value) && ~isnan(value) && ...
           value == round(value) && within(double(value), kind);
    if good
      value = full(double(value));
    end
  case 'logical'
    good = isscalar(value) && (islogical(value) || (isnumeric(value) && isreal(value) && ...
           (value == 0 || value == 1)));
    if good
      value = logical(full(value));
    end
  case 'text'
    if isa(value, 'string') && isscalar(value)
      value = char(value);
    end
    good = ischar(value) && (isrow(value) || isequal(size(value), [0 0]));
  case 'words'
    if ischar(value) && isrow(value)
      value = {value};
    end
    good = iscell(value) && (isempty(value) || isvector(value)) && ...
           all(cellfun(@(c) ischar(c) && isrow(c), value));
    if good
      value = reshape(value, 1, []);
    end
  case 'function'
    good = isa(value, 'function_handle');
  case 'grid'
    good = is_grid(value);
end
end

function good = is_grid(value)
% A grid as beamstep_grid makes it: rebuilt from its times and radii, the
% same fields (a grid edited by hand, emptied or stacked is not one). The
% last grid found good is kept: a value whose fields equal its fields (the
% same values, class and size) rebuilds to the same grid, and the rebuild
% costs more than a march's other checks of its options.
persistent last
fields = {'tau', 'r', 'dtau', 'dr', 'rows', 'cols', 'period'};
good = isstruct(value) && isscalar(value) && all(isfield(value, fields));
if ~good
  return;
end
if ~isempty(last) && same_fields(value, last, fields)
  return;
end
try
  rebuilt = beamstep_grid(value.tau, value.r, value.period, 'memoryLimit', Inf);
catch
  good = false;
  return;
end
good = same_fields(value, rebuilt, fields);
if good
  last = rebuilt;
end
end

function same = same_fields(value, grid, fields)
% The fields of value and grid hold the same values, of one class, size,
% storage and complexity (isequal takes complex(x, 0) and a sparse array for
% x itself, which the modules and beamstep_grid refuse).
same = true;
for k = 1:numel(fields)
  given = value.(fields{k});
  held = grid.(fields{k});
  same = same && isequal(given, held) && strcmp(class(given), class(held)) && isequal(size(given), size(held)) && ...
         isreal(given) == isreal(held) && issparse(given) == issparse(held);
end
end

function inside = within(values, kind)
% Every value in the kind's interval (open ends are finite bounds).
values = values(:);
inside = all((values > kind.low | (kind.lowClosed & values == kind.low)) & ...
             (values < kind.high | (kind.highClosed & values == kind.high)));
end

function text = describe_choice(entry)
% One entry of a choice, as the messages show it.
if islogical(entry)
  text = mat2str(entry);
else
  text = ['''' entry ''''];
end
end

function text = shown(value)
% A short display of a value: the text or number itself, else size and class.
if ischar(value) && (isrow(value) || isempty(value))
  if numel(value) > 40
    value = [value(1:37) '...'];
  end
  text = ['''' value ''''];
elseif (isnumeric(value) || islogical(value)) && ~issparse(value) && ismatrix(value) && numel(value) <= 6
  if isa(value, 'double') || islogical(value)
    text = mat2str(value, 6);
  else
    text = mat2str(value, 6, 'class');
  end
  if isequal(size(value), [0 0]) && isa(value, 'double')
    text = '[]';
  end
elseif isa(value, 'function_handle')
  text = func2str(value);
  if text(1) ~= '@'
    text = ['@' text];
  end
  if numel(text) > 40
    text = [text(1:37) '...'];
  end
else
  dims = sprintf('%dx', size(value));
  text = sprintf('a %s %s', dims(1:end - 1), class(value));
  if issparse(value)
    text = sprintf('a %s sparse %s', dims(1:end - 1), class(value));
  end
end
end
