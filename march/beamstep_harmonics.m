function amplitudes = beamstep_harmonics(waveforms, tau, period, count, window)
%BEAMSTEP_HARMONICS  Complex amplitudes of the first harmonics over whole periods.
%   A = BEAMSTEP_HARMONICS(waveforms, tau, period, count) returns, for each
%   column of waveforms (samples at the uniform times tau), the complex
%   amplitudes of harmonics 1..count of the period, one row per harmonic:
%       A(m) = (2/M) sum_j p(tau_j) exp(-i m omega tau_j),  omega = 2 pi/period,
%   over the M samples of the longest stretch of whole periods from the
%   start of the window. A wave cos(m omega tau + phi) gives exp(i phi).
%   A = BEAMSTEP_HARMONICS(..., window) takes the whole periods from
%   window(1) on that end before window(2) (e.g. the flat part of a burst).
%   The sum spans whole periods exactly when a period is a whole number of
%   samples (period/dtau an integer); otherwise it spans the nearest whole
%   number of samples and other harmonics leak in slightly.
%
%   See also beamstep_march, beamstep_burst.
tau = tau(:);
dtau = (tau(end) - tau(1))/(numel(tau) - 1);
if nargin < 5 || isempty(window)
  window = [tau(1) tau(end) + dtau/2];
end
first = find(tau >= window(1) - dtau/2, 1);
if isempty(first)
  error('beamstep:harmonics:shortWindow', 'the window starts after the last sample');
end
perPeriod = period/dtau;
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
omega = 2*pi/period;
kernel = exp(-1i*omega*(1:count).' * tau(rows).');
amplitudes = (2/M) * (kernel * waveforms(rows, :));
end
