function [amplitudes, plan] = beamstep_harmonics(waveforms, tau, period, count, window)
%BEAMSTEP_HARMONICS  Complex amplitudes of the first harmonics over whole periods.
%   A = BEAMSTEP_HARMONICS(waveforms, tau, period, count) returns, for each
%   column of waveforms (samples at the uniform times tau), the complex
%   amplitudes of harmonics 1..count of the period, one row per harmonic:
%       A(m) = (2/M) sum_j p(tau_j) exp(-i m omega tau_j),  omega = 2 pi/period,
%   over the M samples of the longest stretch of whole periods from the
%   start of the window. A wave cos(m omega tau + phi) gives exp(i phi).
%   A = BEAMSTEP_HARMONICS(..., window) takes the whole periods from
%   window(1) on that end before window(2) (e.g. the flat part of a burst).
%   [A, plan] = BEAMSTEP_HARMONICS(...) also returns the sum's plan (its
%   rows and kernel), and A = BEAMSTEP_HARMONICS(waveforms, plan) takes
%   the amplitudes of other waveforms on the same times with it, bit for
%   bit as the full call would, without its checks of tau, period, count
%   and window or its kernel. BEAMSTEP_MARCH takes the same sum of its plan
%   at every step itself, calling this form only where a waveform's peaks
%   or sum say it may fail the checks (to name the fault).
%   The sum spans whole periods exactly when a period is a whole number of
%   samples (period/dtau an integer); otherwise it spans the nearest whole
%   number of samples and other harmonics leak in slightly.
%
%   waveforms is a real, finite double matrix of numel(tau) rows, below
%   realmax/(2M) in magnitude (so the sums stay finite); tau a uniform,
%   increasing double vector; period > 0; count a whole number of at most
%   half the samples per period (above it harmonics alias); window an
%   increasing pair. Errors beamstep:harmonics:<what>: missingInput,
%   badWaveforms, badTau, badPeriod, badCount, badWindow, shortWindow,
%   outOfMemory.
%
%   See also beamstep_march, beamstep_burst.
if nargin == 2 && isstruct(tau) && isscalar(tau) && all(isfield(tau, {'kernel', 'rows', 'M', 'samples'}))
  amplitudes = planned(waveforms, tau);
  return;
end
if nargin < 4
  error('beamstep:harmonics:missingInput', 'usage: A = beamstep_harmonics(waveforms, tau, period, count); %d of the 4 inputs given', nargin);
end
tau = beamstep_options('beamstep_harmonics', 'tau', tau, 'vector');
tau = tau(:);
if numel(tau) < 2
  error('beamstep:harmonics:badTau', 'beamstep_harmonics: ''tau'' must hold at least 2 times, not %d', numel(tau));
end
dtau = (tau(end) - tau(1))/(numel(tau) - 1);
if ~(dtau > 0 && isfinite(dtau))
  error('beamstep:harmonics:badTau', 'beamstep_harmonics: ''tau'' must increase, from %g to %g', tau(1), tau(end));
end
if ~(isa(waveforms, 'double') && isreal(waveforms) && ismatrix(waveforms) && size(waveforms, 1) == numel(tau) && ...
     all(isfinite(waveforms(:))))
  dims = sprintf('%dx', size(waveforms));
  error('beamstep:harmonics:badWaveforms', ['beamstep_harmonics: ''waveforms'' must be a real, finite double ' ...
        'matrix of %d rows (one per time), not a %s %s'], numel(tau), dims(1:end - 1), class(waveforms));
end
period = beamstep_options('beamstep_harmonics', 'period', period, 'scalar in (0, Inf)');
perPeriod = period/dtau;
count = beamstep_options('beamstep_harmonics', 'count', count, 'whole number in [1, Inf)');
if count > perPeriod/2
  error('beamstep:harmonics:badCount', ['beamstep_harmonics: ''count'' = %d is above half the %.4g samples per ' ...
        'period: those harmonics alias onto lower ones'], count, perPeriod);
end
if nargin < 5 || isempty(window)
  window = [tau(1) tau(end) + dtau/2];
else
  window = beamstep_options('beamstep_harmonics', 'window', window, 'increasing pair');
  window(2) = min(window(2), tau(end) + dtau/2);   % no samples beyond: keeps the arithmetic finite
end
first = find(tau >= window(1) - dtau/2, 1);
if isempty(first)
  error('beamstep:harmonics:shortWindow', 'the window starts after the last sample');
end
periods = floor(((window(2) - tau(first)) + dtau/2)/period);
if periods < 1
  error('beamstep:harmonics:shortWindow', 'the window holds no whole period');
end
M = round(periods*perPeriod);
rows = first:first + M - 1;
if rows(end) > numel(tau)
  M = M - (rows(end) - numel(tau));
  rows = first:first + M - 1;
end
peak = max(abs(waveforms(:)));
if peak > realmax/(2*M)
  error('beamstep:harmonics:badWaveforms', ['beamstep_harmonics: |waveforms| up to %g: a sum of %d of them ' ...
        'overflows; they must stay below realmax/(2M) = %g'], peak, M, realmax/(2*M));
end
omega = 2*pi/period;
try
  kernel = exp(-1i*omega*(1:count).' * tau(rows).');
  amplitudes = (2/M) * (kernel * waveforms(rows, :));
catch err
  beamstep_options('beamstep_harmonics', err, 16*count*(M + size(waveforms, 2)));
end
plan = struct('kernel', kernel, 'rows', rows, 'M', M, 'samples', numel(tau));
end

function amplitudes = planned(waveforms, plan)
% The sum of a plan: the waveforms checked as the full call checks them.
% One pass first (the common case): |p| <= realmax/(2M) holds
% for finite samples within the bound only; the checks below name the fault.
if ~(isa(waveforms, 'double') && isreal(waveforms) && ismatrix(waveforms) && size(waveforms, 1) == plan.samples && ...
     all(abs(waveforms(:)) <= realmax/(2*plan.M)))
  if ~(isa(waveforms, 'double') && isreal(waveforms) && ismatrix(waveforms) && size(waveforms, 1) == plan.samples && ...
       all(isfinite(waveforms(:))))
    dims = sprintf('%dx', size(waveforms));
    error('beamstep:harmonics:badWaveforms', ['beamstep_harmonics: ''waveforms'' must be a real, finite double ' ...
          'matrix of %d rows (one per time), not a %s %s'], plan.samples, dims(1:end - 1), class(waveforms));
  end
  peak = max(abs(waveforms(:)));
  if peak > realmax/(2*plan.M)
    error('beamstep:harmonics:badWaveforms', ['beamstep_harmonics: |waveforms| up to %g: a sum of %d of them ' ...
          'overflows; they must stay below realmax/(2M) = %g'], peak, plan.M, realmax/(2*plan.M));
  end
end
try
  amplitudes = (2/plan.M) * (plan.kernel * waveforms(plan.rows, :));
catch err
  beamstep_options('beamstep_harmonics', err, 16*size(plan.kernel, 1)*(plan.M + size(waveforms, 2)));
end
end
