function march_sweep_test()
%MARCH_SWEEP_TEST  An amplitude sweep on 4 workers: parcellfun really runs, and gives the serial bits.
%   Eight marches of a small finite-amplitude Gaussian beam (amplitudes
%   0.5 ... 4) run once through beamstep_sweep with parcellfun on 4 worker
%   processes and once in a plain loop. The parallel run must report mode
%   'parcellfun', at least two distinct worker process ids (one on a
%   single core, where parcellfun starts one process), none of them
%   this process; every record must have the same bits as the serial one
%   (each march is deterministic and the modules compute the same bits in
%   any process). Skipped, with a message, where Octave's parallel package
%   is not installed. Then a value that fails in the middle of five, in
%   both modes: the sweep goes on, the other results keep their bits, the
%   failed value has its identifier and message and the warning names it;
%   the default number of workers is the cores less one, at most the values,
%   and without options the sweep chooses parcellfun too.
if exist('OCTAVE_VERSION', 'builtin') == 0 || isempty(pkg('list', 'parallel'))
  fprintf('march_sweep_test: skipped, the parallel package (octave-parallel) is not installed\n');
  return;
end
amplitudes = 0.5:0.5:4;
run = @(a) march_sweep_case(a);   % a function file: the workers get it by name
[parallel, info] = beamstep_sweep(run, amplitudes, 'mode', 'parallel', 'workers', 4);
[serial, serialInfo] = beamstep_sweep(run, amplitudes, 'mode', 'serial');
workers = unique(info.pids);
fprintf('sweep of %d marches: %s on %d workers (pids %s) in %.2f s, serial %.2f s\n', numel(amplitudes), ...
        info.mode, info.workers, mat2str(workers), info.seconds, serialInfo.seconds);
% parcellfun starts at most one process a core, so one core shows one worker.
if ~strcmp(info.mode, 'parcellfun') || numel(workers) < min(2, nproc()) || any(workers == getpid())
  error('beamstep:validation', 'parcellfun did not run the sweep on separate workers (mode %s, pids %s)', ...
        info.mode, mat2str(info.pids));
end
if any(info.failed) || any(serialInfo.failed)   % failed values give [] in both runs, which would compare equal
  error('beamstep:validation', 'the sweep''s marches failed: %s', info.errors(find(info.failed | serialInfo.failed, 1)).message);
end
if ~strcmp(serialInfo.mode, 'serial') || any(serialInfo.pids ~= getpid())
  error('beamstep:validation', 'the serial sweep did not run in this process');
end
for k = 1:numel(amplitudes)
  if ~isequal(typecast(parallel{k}(:), 'uint64'), typecast(serial{k}(:), 'uint64'))
    error('beamstep:validation', 'amplitude %g: parallel and serial records differ', amplitudes(k));
  end
end
fprintf('  all %d records bit-identical to the serial ones\n', numel(amplitudes));

% A value that fails (NaN: its source is refused) in the middle, in
% both modes: the others' results, the failed one's identifier and message.
amplitudes = [0.5 1 NaN 1.5 2];
modes = {'parallel', 'serial'};
swept = cell(1, 2);
for m = 1:2
  lastwarn('');
  [swept{m}, infos(m)] = beamstep_sweep(run, amplitudes, 'mode', modes{m});   % warns, naming value 3
  [~, warned] = lastwarn();
  if ~isequal(infos(m).failed, [false false true false false]) || ~isempty(swept{m}{3}) || ...
     ~strcmp(infos(m).errors(3).identifier, 'beamstep:gaussian:badWaveform') || ~strcmp(warned, 'beamstep:sweep:failed') || ...
     ~all(cellfun(@isempty, {infos(m).errors([1 2 4 5]).identifier}))
    error('beamstep:validation', '%s sweep: the failing value is not reported as it should be', modes{m});
  end
end
if ~strcmp(infos(1).errors(3).message, infos(2).errors(3).message) || ~strcmp(infos(1).mode, 'parcellfun')
  error('beamstep:validation', 'the failing value''s message differs between the modes');
end
for k = [1 2 4 5]
  if ~isequal(typecast(swept{1}{k}(:), 'uint64'), typecast(swept{2}{k}(:), 'uint64')) || ...
     ~isequal(typecast(swept{2}{k}(:), 'uint64'), typecast(serial{2*amplitudes(k)}(:), 'uint64'))
    error('beamstep:validation', 'amplitude %g: a result beside the failing value differs', amplitudes(k));
  end
end
expected = max(1, min(nproc() - 1, numel(amplitudes)));
if infos(1).workers ~= expected
  error('beamstep:validation', 'default workers %d, not the cores less one, at most the values (%d)', infos(1).workers, expected);
end
fprintf(['  a failing value in the middle (3 of 5), parcellfun and serial: the other 4 results, bit for bit; its ' ...
         'error %s (%s) in both; %d workers by default (%d cores)\n'], infos(1).errors(3).identifier, ...
        infos(1).errors(3).message, infos(1).workers, nproc());
% Without options ('auto'): parcellfun.
[doubled, auto] = beamstep_sweep(@(v) 2*v, {1, 2});
if ~strcmp(auto.mode, 'parcellfun') || ~isequal(doubled, {2, 4})
  error('beamstep:validation', 'the default sweep ran by %s, not by parcellfun', auto.mode);
end
fprintf('  the default mode: %s\n', auto.mode);
end

