function p = gaussian_beam_solution(tau, r, sigma, waveform, radius, K, delta, frame)
%GAUSSIAN_BEAM_SOLUTION  Exact field of a pulsed Gaussian beam with diffraction and absorption.
%   p = GAUSSIAN_BEAM_SOLUTION(tau, r, sigma, waveform, radius, K, delta)
%   returns p(tau, r, sigma) on the uniform times tau (a column, from the
%   start of the window) and the radii r (a row), one column per radius,
%   for the source p(tau, r, 0) = waveform(tau) exp(-r^2/radius^2) of
%       dp/dsigma = K g(sigma) Lap_r int_0^tau p dtau' + delta d2p/dtau2,
%   the march of BEAMSTEP_MARCH without nonlinearity (Lap_r the
%   axisymmetric Laplacian; delta = 0 for diffraction alone) in its
%   spreading frame, g = (1+sigma)^-2. waveform is a function handle of a
%   column of times or a column of samples, one per time (as for
%   BEAMSTEP_GAUSSIAN).
%   p = GAUSSIAN_BEAM_SOLUTION(..., frame) with frame 'spreading' (the
%   default) or 'fixed' (g = 1).
%
%   With zeta the integral of g (sigma/(1+sigma) in the spreading frame,
%   sigma in the fixed one), D = -i K/omega (time dependence
%   exp(i omega tau)) and q = radius^2 + 4 D zeta, each frequency component
%   of the source is multiplied by
%       (radius^2/q) exp(-r^2/q) exp(-delta omega^2 sigma).
%   The waveform is computed by FFT over the window zero-padded to at least
%   eight times its length, so that the exponential tail that diffraction
%   leaves behind the pulse does not wrap round into the window; the source
%   waveform must be (nearly) zero at the window's ends.
%
%   Example (the beam of examples/beam_march.m on axis at sigma = 1):
%       tau = (0:960)'*(2*pi/80);   % a period is 2*pi
%       p = gaussian_beam_solution(tau, 0, 1, @(t) beamstep_pulse(t, 2*pi, 10*pi, 2*pi), 1, 1/2, 0.01*(2*pi)^2);
%
%   tau holds at least 2 uniform, increasing finite times, r finite
%   radii, sigma >= 0, radius in [1e-150, 1e150], K and delta >= 0, all
%   real finite doubles. Errors beamstep:gaussian_beam_solution:<what>:
%   missingInput, badTau, badR, badSigma, badWaveform, badRadius, badK,
%   badDelta, badFrame, outOfMemory, overflow.
%
%   See also beamstep_march, beamstep_gaussian, beamstep_pulse, burgers_solution.
caller = 'gaussian_beam_solution';
if nargin < 7
  error('beamstep:gaussian_beam_solution:missingInput', ['usage: p = gaussian_beam_solution(tau, r, sigma, ' ...
        'waveform, radius, K, delta); %d of the 7 inputs given'], nargin);
end
if nargin < 8
  frame = 'spreading';
end
frame = beamstep_options(caller, 'frame', frame, {'spreading', 'fixed'});
tau = beamstep_options(caller, 'tau', tau, 'vector');
tau = tau(:);
if numel(tau) < 2 || ~(tau(2) > tau(1)) || ~isfinite(tau(end) - tau(1))
  error('beamstep:gaussian_beam_solution:badTau', '%s: ''tau'' must hold at least 2 increasing times, not %s', ...
        caller, mat2str(tau(1:min(end, 4)).', 6));
end
r = beamstep_options(caller, 'r', r, 'vector');
r = r(:).';
sigma = beamstep_options(caller, 'sigma', sigma, 'scalar in [0, Inf)');
radius = beamstep_options(caller, 'radius', radius, 'scalar in [1e-150, 1e150]');
K = beamstep_options(caller, 'K', K, 'scalar in [0, Inf)');
delta = beamstep_options(caller, 'delta', delta, 'scalar in [0, Inf)');
count = numel(tau);
dtau = tau(2) - tau(1);
padded = 2^nextpow2(8*count);
samples = beamstep_sample_waveform(tau, waveform, 'beamstep:gaussian_beam_solution:badWaveform');
try
  p = solution(samples, r, sigma, radius, K, delta, frame, count, dtau, padded);
catch err
  beamstep_options(caller, err, 16*padded*(numel(r) + 2));
end
if ~all(isfinite(p(:)))
  error('beamstep:gaussian_beam_solution:overflow', ['%s: the field overflows to Inf or NaN with dtau = %g, ' ...
        'sigma = %g, K = %g, delta = %g: the frequencies 2 pi/dtau and K/radius^2 must stay far below realmax'], ...
        caller, dtau, sigma, K, delta);
end
end

function p = solution(samples, r, sigma, radius, K, delta, frame, count, dtau, padded)
% The exact field, frequency by frequency.
source = zeros(padded, 1);
source(1:count) = samples;
spectrum = fft(source);

omega = 2*pi/(padded*dtau) * [0:padded/2-1, -padded/2:-1].';
a2 = radius^2;
if strcmp(frame, 'spreading')
  zeta = sigma/(1 + sigma);
else
  zeta = sigma;
end
transfer = zeros(padded, numel(r));
if zeta == 0
  transfer = repmat(exp(-r.^2/a2), padded, 1);
else
  % omega = 0 spreads without bound and leaves nothing on any finite radius.
  nonzero = omega ~= 0;
  q = a2 - 4i*K*zeta./omega(nonzero);
  transfer(nonzero, :) = (a2./q) .* exp(-(1./q) * r.^2);
end
transfer = transfer .* exp(-delta*sigma*omega.^2);
p = real(ifft(spectrum .* transfer));
p = p(1:count, :);
end
