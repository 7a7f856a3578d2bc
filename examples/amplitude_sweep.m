function sweep = amplitude_sweep(varargin)
%AMPLITUDE_SWEEP  The focused beam of FOCUSED_BEAM at several source amplitudes, on all cores.
%   sweep = AMPLITUDE_SWEEP marches the focused beam of FOCUSED_BEAM for the
%   source amplitudes 0.25, 0.5, ..., 2 through BEAMSTEP_SWEEP: with
%   parcellfun (GNU Octave's parallel package), parfor (MATLAB's Parallel
%   Computing Toolbox) or a plain loop, whichever is there. It then runs
%   the same sweep in a plain loop, checks that the results have the same
%   bits, and prints both times and the speed-up.
%
%   sweep = AMPLITUDE_SWEEP(name, value, ...) with
%     'amplitudes'  the source amplitudes (0.25:0.25:2)
%     'workers'     number of workers (default: beamstep_sweep's, the cores less one, at most the amplitudes)
%     'serial'      also run the plain loop and compare (true)
%   sweep has the fields amplitudes, peakPositive, peakNegative and
%   secondHarmonic (largest on axis, one per amplitude), mode, workers,
%   seconds, serialSeconds, speedup and identical.
%   Names in any case; a bad option raises beamstep:amplitude_sweep:badOption
%   or bad<Option> (BEAMSTEP_OPTIONS).
%
%   See also focused_beam, beamstep_sweep, beamstep_march.
optionTable = {
  'amplitudes', 0.25:0.25:2, 'vector'
  'workers',    [],          'whole number in [1, Inf) or empty'
  'serial',     true,        'logical'
};
options = beamstep_options('amplitude_sweep', optionTable, varargin);
run = @(a) focused_beam('amplitude', a, 'figure', '', 'progress', false, 'summary', false);
[results, info] = beamstep_sweep(run, options.amplitudes, 'workers', options.workers);
sweep.amplitudes = options.amplitudes;
sweep.peakPositive = cellfun(@(r) max(r.peakPositive), results);
sweep.peakNegative = cellfun(@(r) min(r.peakNegative), results);
sweep.secondHarmonic = cellfun(@(r) max(abs(r.harmonics(2, :))), results);
sweep.mode = info.mode;
sweep.workers = info.workers;
sweep.seconds = info.seconds;
fprintf('amplitude_sweep: %d amplitudes by %s on %d workers in %.2f s\n', numel(options.amplitudes), ...
        info.mode, numel(unique(info.pids)), info.seconds);
sweep.serialSeconds = NaN;
sweep.speedup = NaN;
sweep.identical = NaN;
if options.serial
  [serial, serialInfo] = beamstep_sweep(run, options.amplitudes, 'mode', 'serial');
  sweep.serialSeconds = serialInfo.seconds;
  sweep.speedup = serialInfo.seconds / info.seconds;
  sweep.identical = isequal(cellfun(@(r) r.field, results, 'UniformOutput', false), ...
                            cellfun(@(r) r.field, serial, 'UniformOutput', false));
  fprintf('  plain loop %.2f s: speed-up %.2f; results bit-identical: %d\n', ...
          serialInfo.seconds, sweep.speedup, sweep.identical);
end
for k = 1:numel(options.amplitudes)
  fprintf('  amplitude %.2f: peak p+ %.3f, p- %.3f, largest second harmonic %.3f\n', options.amplitudes(k), ...
          sweep.peakPositive(k), sweep.peakNegative(k), sweep.secondHarmonic(k));
end
end
