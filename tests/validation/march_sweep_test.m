function march_sweep_test()
%MARCH_SWEEP_TEST  An amplitude sweep on 4 workers: parcellfun really runs, and gives the serial bits.
%   Eight marches of a small finite-amplitude Gaussian beam (amplitudes
%   0.5 ... 4) run once through beamstep_sweep with parcellfun on 4 worker
%   processes and once in a plain loop. The parallel run must report mode
%   'parcellfun', at least two distinct worker process ids, none of them
%   this process; every record must have the same bits as the serial one
%   (each march is deterministic and the modules compute the same bits in
%   any process). Skipped, with a message, where Octave's parallel package
%   is not installed.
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
if ~strcmp(info.mode, 'parcellfun') || numel(workers) < 2 || any(workers == getpid())
  error('beamstep:validation', 'parcellfun did not run the sweep on separate workers (mode %s, pids %s)', ...
        info.mode, mat2str(info.pids));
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
end

