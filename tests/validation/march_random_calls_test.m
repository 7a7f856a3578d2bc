function march_random_calls_test()
%MARCH_RANDOM_CALLS_TEST  Random calls of every public function of march/, each outcome classified.
%   A fixed seed draws calls that mix valid inputs with broken ones (wrong
%   class, size or range, NaN, Inf, complex, huge and tiny numbers, missing
%   or extra inputs, unknown or bad options) and runs them. Each outcome is
%   one of
%     success      the call returned (then its outputs are checked)
%     refused      an error with a beamstep: identifier
%     arity        the host's own error for too many inputs or outputs
%     handle       an error raised inside a function handle the call got
%   or a defect, which fails the test: any other error, a call slower than
%   20 s (a hang; 1000 s under valgrind, where every call is 20-150 times
%   slower and the machine may be shared), NaN or Inf in an output of finite inputs, an input
%   changed, or a march record changed by stepping the returned field in
%   place. A crash ends octave-cli and fails the test with it.
%   3000 calls (100 under valgrind); BEAMSTEP_RANDOM_CALLS=n asks for n.
calls = 3000;
if under_valgrind()
  calls = 100;
end
asked = str2double(getenv('BEAMSTEP_RANDOM_CALLS'));
if isfinite(asked) && asked >= 1
  calls = round(asked);
end
rand('twister', 20261226);
state = warning('off', 'all');   % a broken call may warn: the outcome is what counts
cleanup = onCleanup(@() warning(state));
classes = {'success', 'refused', 'arity', 'handle', 'defect'};
counts = zeros(1, numel(classes));
defects = {};
makers = call_makers();
started = tic;
for c = 1:calls
  maker = makers{1 + floor(rand() * numel(makers))};
  [fun, args, nout] = maker();
  kept = args;
  [outcome, detail] = run_call(fun, args, nout);
  if ~strcmp(outcome, 'defect') && ~same_values(args, kept)
    outcome = 'defect';
    detail = 'an input changed';
  end
  k = find(strcmp(outcome, classes));
  counts(k) = counts(k) + 1;
  if strcmp(outcome, 'defect')
    defects{end + 1} = sprintf('call %d: %s(%s): %s', c, func2str(fun), describe_args(args), detail); %#ok<AGROW>
  end
end
fprintf('march random calls: %d calls in %.0f s (seed 20261226)\n', calls, toc(started));
for k = 1:numel(classes)
  fprintf('  %-8s %d\n', classes{k}, counts(k));
end
if ~isempty(defects)
  fprintf('  %s\n', defects{1:min(end, 20)});
  error('beamstep:validation', '%d defects in %d random calls', numel(defects), calls);
end
end

function [outcome, detail] = run_call(fun, args, nout)
% One call, classified; its outputs checked where it succeeded.
detail = '';
outputs = cell(1, nout);
t = tic;
try
  [outputs{:}] = fun(args{:});
  outcome = 'success';
catch err
  outcome = error_class(err);
  detail = sprintf('%s: %s', err.identifier, err.message);
end
hang = 20;
if under_valgrind()
  hang = 1000;
end
if toc(t) > hang
  outcome = 'defect';
  detail = sprintf('took %.0f s', toc(t));
  return;
end
if ~strcmp(outcome, 'success')
  return;
end
% beamstep_sweep returns what the user's function does: its numbers are not the library's.
if all_finite(args) && ~strcmp(func2str(fun), 'beamstep_sweep') && ~all_finite(outputs, func2str(fun))
  outcome = 'defect';
  detail = 'NaN or Inf in an output of finite inputs';
  return;
end
if strcmp(func2str(fun), 'beamstep_march')
  detail = records_kept(outputs{1}, args{3});
  if ~isempty(detail)
    outcome = 'defect';
  end
end
end

function outcome = error_class(err)
% The class of an error: refused, arity, handle or defect.
arity = {'Octave:invalid-fun-call', 'MATLAB:TooManyInputs', 'MATLAB:maxlhs', 'MATLAB:TooManyOutputs', ...
         'MATLAB:minrhs'};
if strncmp(err.identifier, 'beamstep:', 9)
  outcome = 'refused';
elseif any(strcmp(err.identifier, arity)) || ~isempty(regexp(err.message, 'called with too many (inputs|outputs)', 'once'))
  outcome = 'arity';
elseif strncmp(err.identifier, 'user:', 5)
  outcome = 'handle';
else
  outcome = 'defect';
end
end

function detail = records_kept(result, grid)
% Stepping the returned field in place leaves every record as it was.
detail = '';
if ~isstruct(result) || ~isfield(result, 'field') || isempty(result.fields) && isempty(result.waveforms)
  return;
end
fields = result.fields + 0;
waveforms = result.waveforms + 0;
x = result.field;
Mullrok(grid.rows, grid.cols, 0.1, grid.dtau, 0.5, x);
if ~isequal(result.fields, fields) || ~isequal(result.waveforms, waveforms)
  detail = 'a record changed when the returned field was stepped in place';
end
end

function yes = all_finite(values, fun)
% Every number in values (cells and structs searched) finite; documented Infs left out.
if nargin < 2
  fun = '';
end
yes = true;
if iscell(values)
  for k = 1:numel(values)
    yes = yes && all_finite(values{k}, fun);
  end
elseif isstruct(values)
  names = fieldnames(values);
  if strcmp(fun, 'physical_coefficients')
    names = setdiff(names, {'shockDistance', 'goldberg'});   % Inf without nonlinearity, as documented
  end
  for k = 1:numel(names)
    for j = 1:numel(values)
      yes = yes && all_finite(values(j).(names{k}), fun);
    end
  end
elseif isnumeric(values)
  yes = all(isfinite(values(:)));
end
end

function yes = same_values(a, b)
% The same values, bit for bit where they are doubles.
yes = isequal(size(a), size(b)) && strcmp(class(a), class(b));
if ~yes
  return;
end
if iscell(a)
  for k = 1:numel(a)
    yes = yes && same_values(a{k}, b{k});
  end
elseif isa(a, 'double') && ~issparse(a)
  yes = isequal(typecast(real(a(:)), 'uint64'), typecast(real(b(:)), 'uint64')) && ...
        isequal(typecast(imag(a(:)), 'uint64'), typecast(imag(b(:)), 'uint64'));
elseif isa(a, 'function_handle')
  yes = strcmp(func2str(a), func2str(b));
else
  yes = isequaln(a, b);
end
end

function text = describe_args(args)
% The inputs of a call, short.
parts = cell(1, numel(args));
for k = 1:numel(args)
  v = args{k};
  if ischar(v) && isrow(v) && numel(v) <= 20
    parts{k} = ['''' v ''''];
  elseif (isnumeric(v) || islogical(v)) && numel(v) <= 3 && ~issparse(v)
    parts{k} = mat2str(v, 4, 'class');
  elseif isa(v, 'function_handle')
    parts{k} = func2str(v);
  else
    parts{k} = sprintf('<%s %s>', mat2str(size(v)), class(v));
  end
end
text = strjoin(parts, ', ');
end

% ---- the calls -------------------------------------------------------------

function makers = call_makers()
% One maker per public function (the march weighted up: it is the most involved).
makers = {@march_call, @march_call, @march_call, @march_call, @grid_call, @gaussian_call, @piston_call, ...
          @source_call, @burst_call, @pulse_call, @harmonics_call, @sample_call, @splitting_call, ...
          @substeps_call, @spreading_call, @sweep_call, @options_call, @coefficients_call, ...
          @fubini_call, @burgers_call, @beam_solution_call, @quasilinear_call, @air_call, @power_law_call, ...
          @preset_call};
end

function v = pick(varargin)
% One of the given values, at random.
v = varargin{1 + floor(rand() * numel(varargin))};
end

function v = maybe(good, bad)
% The good value mostly; else a broken one of the given kind, or of any.
if rand() < 0.75
  v = good;
elseif nargin > 1 && rand() < 0.5
  v = bad;
else
  v = broken();
end
end

function v = broken()
% A value that is wrong for most inputs.
v = pick(NaN, Inf, -Inf, -1, 0, [], 'a', {1}, int32(3), true, 1 + 2i, 1e308, -1e308, 1e-300, 2.5, ...
         struct('a', 1), @(x) x, zeros(3, 3), [1 2 3], single(1), uint8(200), sparse(1), 1e12);
end

function args = mangle(args)
% Sometimes an input too few or one too many.
u = rand();
if u < 0.05 && ~isempty(args)
  args = args(1:end - 1);
elseif u < 0.08
  args{end + 1} = broken();
end
end

function g = small_grid()
% A small grid whose burst of beamstep_burst(tau, 1, 2, 0.5, 0.5) ends quietly inside.
g = beamstep_grid((0:pick(31, 47)).' / 8, (0:pick(1, 3, 5)) * 0.25, 1);
end

function w = wave_handle()
% A waveform handle: good, complex, of the wrong size, not finite, or raising its own error.
w = pick(@(t) beamstep_burst(t, 1, 2, 0.5, 0.5), @(t) beamstep_burst(t, 1, 2, 0.5, 0.5), ...
         @(t) beamstep_pulse(t, 1, 2, 0.5), @(t) 1i * t, @(t) t(1:end - 1), @(t) t / 0, ...
         @(t) error('user:handle', 'raised by the handle'), @(t) 1e308 * exp(-(t - 2).^2));
end

function [fun, args, nout] = march_call()
g = small_grid();
source = beamstep_gaussian(g, @(t) beamstep_burst(t, 1, 2, 0.5, 0.5), 0.5);
source = maybe(source, pick(source(:, 1:end - 1), complex(source, source), 1e300 * source, ...
                            source + 1, single(source), int32(source)));
if rand() < 0.1   % a march continued: from a result of its own, or from a struct that is not one
  previous = beamstep_march(beamstep_gaussian(g, @(t) beamstep_burst(t, 1, 2, 0.5, 0.5), 0.5), ...
                            struct('K', 0.5, 'delta', 0.01, 'N', 0.5), g, 'steps', 2, 'progress', false);
  fields = fieldnames(previous);
  source = maybe(previous, pick(rmfield(previous, fields{1 + floor(rand()*numel(fields))}), ...
                                struct('field', source), [previous previous]));
end
medium = maybe(struct('K', pick(0, 0.5, pi), 'delta', pick(0, 0.01, 0.2), 'N', pick(0, 0.5, -0.3)), ...
               pick(struct(), struct('K', -1, 'delta', 0, 'N', 0), struct('K', 1e308, 'delta', 1, 'N', 1), ...
                    [struct('K', 1, 'delta', 0, 'N', 0) struct('K', 1, 'delta', 0, 'N', 0)], ...
                    struct('radius', 0.01, 'frequency', 1e6, 'soundSpeed', 1500, 'density', 1000, ...
                           'beta', 3.5, 'pressure', 1e5, 'absorption', 0.025)));
if isstruct(medium) && isscalar(medium) && isfield(medium, 'K') && rand() < 0.3
  % Relaxation processes, of matching lengths or not.
  medium.theta = maybe(pick(0.5, [0.2 3]), pick(-1, NaN, [1 2 3]));
  medium.C = maybe(pick(0.05, [0.01 0.02]), pick(-0.1, 1e308));
end
if rand() < 0.15
  % Two layers, the interface inside the march or beyond it.
  second = struct('K', pick(0, 0.7), 'delta', pick(0, 0.05), 'N', pick(0, 0.4), 'impedance', pick(2, 0.5));
  medium = beamstep_layers(pick([0 0.1], [0 0.5], [0 3]), {struct('K', 0.5, 'delta', 0.01, 'N', 0.3, 'impedance', 1), second});
end
emptied = g;
emptied.r = [];
grid = maybe(g, pick(emptied, [g g], struct('tau', g.tau), 3));
args = {source, medium, grid};
names = {'distance', 'steps', 'frame', 'scheme', 'splitting', 'waveformsAt', 'fieldsAt', 'period', ...
         'harmonics', 'analysis', 'memoryLimit'};
goods = {pick(0.25, 1, 2), pick(1, 2, 3, 5), pick('fixed', 'spreading'), pick('crank-nicolson', 'implicit'), ...
         pick('strang', 'lie'), pick(0, [0 0.5], 1, [0.25 1 0]), pick(0, 1, [0 1], 0.5), pick(1, 0.5), ...
         pick(1, 2), pick([0.5 3], [-1e308 1e308], [1 2]), pick(Inf, 1e9)};
for k = 1:floor(rand() * 5)
  j = 1 + floor(rand() * numel(names));
  args(end + 1:end + 2) = {maybe(names{j}, pick('stepz', 3, '')), maybe(goods{j})};
end
args(end + 1:end + 2) = {'progress', false};
if rand() < 0.05
  args = args(1:end - 1);   % a name without its value
end
args = mangle(args);
fun = @beamstep_march;
nout = 1;
end

function [fun, args, nout] = grid_call()
args = mangle({maybe((0:pick(3, 10, 40)).' / 8, pick([3 2 1], [-1e308 0 1e308], (0:2) * 1e-200, int16(0:4))), ...
               maybe((0:pick(1, 4)) * 0.2, pick([1 2], [0 0], {0 1}, (0:3) * 1e151))});
if rand() < 0.1
  args(end + 1:end + 2) = {'memoryLimit', maybe(pick(1e3, Inf))};
end
fun = @beamstep_grid;
nout = 1;
end

function [fun, args, nout] = gaussian_call()
g = small_grid();
args = mangle({maybe(g, pick(struct('tau', g.tau), 3)), maybe(wave_handle(), pick(g.tau, 1i * g.tau, g.tau(1:3))), ...
               maybe(pick(0.3, 1, 1e3), pick(1e-170, 1e200, -1))});
fun = @beamstep_gaussian;
nout = 1;
end

function [fun, args, nout] = piston_call()
g = small_grid();
args = {maybe(g), maybe(wave_handle(), g.tau), maybe(pick(0.5, 1), pick(1e-170, 0.01))};
if rand() < 0.5
  args(end + 1:end + 4) = {'focus', maybe(pick(1, 2, Inf), pick(1e-200, 0)), 'K', maybe(pick(0.5, 1), 1e-200)};
end
if rand() < 0.3
  args(end + 1:end + 2) = {'edge', maybe(pick(0, 2), pick(1e200, -1))};
end
args = mangle(args);
fun = @beamstep_piston;
nout = pick(1, 2);
end

function [fun, args, nout] = source_call()
g = small_grid();
fields = {@(tau, r) beamstep_burst(tau, 1, 2, 0.5, 0.5) * exp(-r.^2), zeros(numel(g.tau), numel(g.r)), ...
          @(tau, r) tau ./ r, @(tau, r) 1i * tau * r, @(tau, r) error('user:handle', 'raised by the handle'), ...
          @(tau, r) tau};
args = mangle({maybe(g, 'grid'), maybe(fields{1}, fields{1 + floor(rand() * numel(fields))})});
fun = @beamstep_source;
nout = 1;
end

function [fun, args, nout] = burst_call()
args = mangle({maybe((0:40).' / 8, pick(1e308, [1e308 -1e308], {1}, 1i)), maybe(pick(1, 0.5), pick(0, 1e-300, 1e300)), ...
               maybe(pick(2, 4), pick(0, 1e300)), maybe(pick(0.5, 1), pick(3, 1e-300)), maybe(pick(0, 1, -1e308))});
fun = @beamstep_burst;
nout = 1;
end

function [fun, args, nout] = pulse_call()
args = mangle({maybe((0:40).' / 8, pick(1e308, {1})), maybe(pick(1, 0.5), 1e-300), maybe(pick(2, -1e308, 1e308)), ...
               maybe(pick(0.5, 1), pick(1e-300, 0))});
fun = @beamstep_pulse;
nout = 1;
end

function [fun, args, nout] = harmonics_call()
tau = (0:63).' / 8;
w = cos(2 * pi * tau) * [1 0.5];
args = {maybe(w, pick(w * 1e308, w(1:10, :), 1i * w, [])), maybe(tau, pick([], tau(1:3), flipud(tau))), ...
        maybe(pick(1, 2, 0.75), pick(0, 1e300)), maybe(pick(1, 3), pick(int32(2), 1e12, 5))};
if rand() < 0.5
  args{end + 1} = maybe(pick([1 5], [-1e308 1e308], []), pick(1, [5 1], [7.9 8]));
end
args = mangle(args);
fun = @beamstep_harmonics;
nout = 1;
end

function [fun, args, nout] = sample_call()
tau = (0:20).' / 8;
args = {maybe(tau, pick([], {1}, 1i)), maybe(wave_handle(), pick(tau, 1i * tau, tau(1:3)))};
if rand() < 0.3
  args{end + 1} = maybe('beamstep:sample_waveform:badWaveform', 3);
end
args = mangle(args);
fun = @beamstep_sample_waveform;
nout = 1;
end

function [fun, args, nout] = splitting_call()
args = {};
if rand() < 0.8
  args = {maybe(pick('strang', 'lie'), pick('Strang', 'yoshida', ['lie'; 'lie']))};
end
fun = @beamstep_splitting;
nout = 1;
end

function [fun, args, nout] = substeps_call()
steps = pick(1, 3, 10);
args = {maybe(beamstep_splitting(pick('strang', 'lie')), struct('name', 'x')), maybe(pick(1, steps), pick(steps + 1, 0)), ...
        maybe(steps, pick(0, 2.5))};
if rand() < 0.5
  args{end + 1} = maybe(logical([rand() < 0.5, rand() < 0.5]), pick([1 2], true));
end
args = mangle(args);
fun = @beamstep_substeps;
nout = 1;
end

function [fun, args, nout] = spreading_call()
args = mangle({maybe(pick(0, 0.5, [0 1 2]), pick(-1, -1 + 1e-15, [0 1])), maybe(pick(0, 0.1, [0.1 0 0.2]), pick(-0.1, 1e300, [1 2 3 4]))});
fun = @beamstep_spreading_mean;
nout = 1;
end

function [fun, args, nout] = sweep_call()
args = {maybe(pick(@(a) a^2, @(a) error('user:handle', 'raised by the handle')), 'max'), ...
        maybe(pick([1 2 3], {1, 'a'}, []), struct('a', 1)), 'mode', maybe('serial', pick('fast', 3))};
if rand() < 0.3
  args(end + 1:end + 2) = {'workers', maybe(pick(1, 2), pick(0, 2.5))};
end
args = mangle(args);
fun = @beamstep_sweep;
nout = pick(1, 2);
end

function [fun, args, nout] = options_call()
optionTable = {'steps', 100, 'whole number in [1, Inf)'; 'scheme', 'lie', {'lie', 'strang'}; 'period', [], 'scalar in (0, Inf) or empty'};
pairs = {};
for k = 1:floor(rand() * 3)
  j = 1 + floor(rand() * 3);
  pairs(end + 1:end + 2) = {maybe(optionTable{j, 1}, pick('stepz', 1)), maybe(pick(7, 'strang', 2.5))};
end
if rand() < 0.3
  args = {maybe('beamstep_demo'), maybe('radius'), broken(), maybe(pick('scalar in (0, Inf)', 'grid', 'vector'), 'kind')};
else
  args = {maybe('beamstep_demo'), maybe(optionTable, pick({'a'}, optionTable(:, 1:2))), maybe(pairs, pick({'steps'}, {1, 2}))};
end
fun = @beamstep_options;
nout = 1;
end

function [fun, args, nout] = coefficients_call()
s = struct('radius', 0.01, 'frequency', 1e6, 'soundSpeed', 1500, 'density', 1000, 'beta', pick(0, 3.5), ...
           'pressure', 0.5e6, 'absorption', pick(0, 0.025));
names = fieldnames(s);
if rand() < 0.3
  s.(names{1 + floor(rand() * numel(names))}) = broken();
end
args = mangle({maybe(s, pick([s s], struct())), maybe(pick('fixed', 'spreading'), 'moving')});
fun = @physical_coefficients;
nout = 1;
end

function [fun, args, nout] = air_call()
args = {maybe(pick(1e3, [1e3 4e4], zeros(1, 0)), pick(-5, 2e9)), maybe(pick(20, -10), pick(300, NaN)), ...
        maybe(pick(50, 0, 100), pick(101, -1))};
if rand() < 0.5
  args{end + 1} = maybe(pick(101325, 5e4), pick(0, 1e12));
end
args = mangle(args);
fun = @air_absorption_iso9613;
nout = pick(1, 2);
end

function [fun, args, nout] = power_law_call()
args = {maybe(pick(5.76e-6, 1e-3), pick(0, -1)), maybe(pick(1, 1.1, 1.5), pick(0, 2.5)), ...
        maybe(pick([0.5e6 10e6], [1e6 2e6]), pick([2e6 1e6], [0 1e6])), maybe(1540, pick(0, Inf))};
if rand() < 0.5
  args = [args, {pick('processes', 'tolerance', 'thermoviscous', 'above', 'points'), ...
                 maybe(pick(2, 0.2, true, 1e8, 20), pick(5, -1))}];
end
args = mangle(args);
fun = @beamstep_power_law_fit;
nout = 1;
end

function [fun, args, nout] = preset_call()
% One of the medium presets, inside and outside the ranges of their formulas.
switch pick('water', 'air', 'seawater', 'tissue')
  case 'water'
    args = {maybe(pick(0, 20, 37, 40), pick(-1, 41, NaN))};
    fun = @beamstep_water;
  case 'air'
    args = {maybe(pick(-20, 20, 50), pick(-30, 60)), maybe(pick(10, 50, 100), pick(0, 101))};
    if rand() < 0.5
      args{end + 1} = maybe(pick(101325, 5e4, 2e5), pick(1e3, 1e6));
    end
    fun = @beamstep_air;
  case 'seawater'
    args = {maybe(pick(2, 10, 22), pick(0, 30)), maybe(pick(30, 35), pick(20, 40)), maybe(pick(0, 1000, 6000), pick(-1, 1e4))};
    if rand() < 0.5
      args{end + 1} = maybe(pick(7.7, 8, 8.3), pick(7, 9));
    end
    fun = @beamstep_seawater;
  otherwise
    args = {maybe(pick('soft', 'liver', 'muscle', 'fat', 'brain'), pick('bone', 3)), ...
            maybe(pick([1e6 3e6], [0.5e6 5e6]), pick([1e5 1e8], [3e6 1e6]))};
    if rand() < 0.3
      args = [args(1), {[]}, {pick('frequency', 'harmonics', 'tolerance'), maybe(pick(1e6, 4, 0.1), pick(-1, 0))}];
    end
    fun = @beamstep_tissue;
end
args = mangle(args);
nout = 1;
end

function [fun, args, nout] = fubini_call()
args = {maybe((0:20).' / 4, pick(1e308, {1})), maybe(pick(0, 0.5), pick(2, -1))};
if rand() < 0.7
  args{end + 1} = maybe(pick(1, -0.5), pick(1e308, 1e-308));
end
if rand() < 0.5
  args{end + 1} = maybe(pick(1, 3), pick(1e12, 2.5));
end
args = mangle(args);
fun = @fubini_solution;
nout = pick(1, 2);
end

function [fun, args, nout] = burgers_call()
args = {maybe((0:20).' / 4, pick(1e308, {1})), maybe(pick(0, 0.5, 2), pick(1e308, -1)), maybe(pick(1, 0, -0.5), 1e308), ...
        maybe(pick(0.05, 0.2), pick(1e-300, 1e308))};
if rand() < 0.4
  args{end + 1} = maybe(pick('auto', 'series', 'integral'), 'fast');
end
args = mangle(args);
fun = @burgers_solution;
nout = 1;
end

function [fun, args, nout] = beam_solution_call()
tau = (0:63).' / 8;
args = mangle({maybe(tau, pick(tau(1), 1e308 * tau)), maybe(pick(0, [0 0.5 1]), pick(1i, NaN)), maybe(pick(0, 0.5), -1), ...
               maybe(pick(@(t) beamstep_pulse(t, 1, 4, 1), beamstep_pulse(tau, 1, 4, 1)), wave_handle()), ...
               maybe(pick(1, 0.5), pick(1e-170, 1e200)), maybe(pick(0, 1, pi), pick(1e308, -1)), ...
               maybe(pick(0, 0.01), pick(1e308, -1))});
fun = @gaussian_beam_solution;
nout = 1;
end

function [fun, args, nout] = quasilinear_call()
args = {maybe(pick(0, [0 0.5 1]), pick(1e308, -1)), maybe(pick(0.25, 1), pick(1e-300, 1e308)), maybe(pick(0.5, -1), 1e308), ...
        maybe(pick('fixed', 'spreading'), 'moving')};
if rand() < 0.5
  args(end + 1:end + 2) = {maybe(pick(1, 0.5), pick(1e-170, 1e200)), maybe(pick(1, 2), pick(1e-300, 1e300))};
end
args = mangle(args);
fun = @second_harmonic_quasilinear;
nout = pick(1, 2);
end
