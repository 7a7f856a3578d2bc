function p = gaussian_beam_analytic(tau, radius, sigma, beam)
%GAUSSIAN_BEAM_ANALYTIC  Exact field of the pulsed Gaussian beam at distance sigma.
%   p = GAUSSIAN_BEAM_ANALYTIC(tau, radius, sigma, beam) returns the field
%   p(tau, r, sigma) on the uniform times tau (column, starting at the start of
%   the window) and the radii radius (row), one column per radius, for the
%   source p(tau, r, 0) = TONE_BURST(tau, beam) .* exp(-r.^2/beam.radius^2) of
%       dp/dsigma = K (1+sigma)^-2 Lap_r int_0^tau p dtau' + delta d2p/dtau2,
%   K = beam.K, delta = beam.delta (0 for diffraction alone), Lap_r the
%   axisymmetric Laplacian.
%
%   With zeta = sigma/(1+sigma), D = -i K/omega (time dependence exp(i omega tau))
%   and q = a^2 + 4 D zeta, each frequency component of the source is
%   multiplied by
%       (a^2/q) exp(-r^2/q) exp(-delta omega^2 sigma).
%   The waveform is computed by FFT over the window zero-padded to at least
%   eight times its length, so that the exponential tail that diffraction
%   leaves behind the pulse does not wrap round into the window.
tau = tau(:);
radius = radius(:).';
count = numel(tau);
dtau = tau(2) - tau(1);
padded = 2^nextpow2(8*count);
source = zeros(padded, 1);
source(1:count) = tone_burst(tau, beam);
spectrum = fft(source);

omega = 2*pi/(padded*dtau) * [0:padded/2-1, -padded/2:-1].';
a2 = beam.radius^2;
zeta = sigma/(1 + sigma);
transfer = zeros(padded, numel(radius));
if zeta == 0
  transfer = repmat(exp(-radius.^2/a2), padded, 1);
else
  % omega = 0 spreads without bound and leaves nothing on any finite radius.
  nonzero = omega ~= 0;
  q = a2 - 4i*beam.K*zeta./omega(nonzero);
  transfer(nonzero, :) = (a2./q) .* exp(-(1./q) * radius.^2);
end
transfer = transfer .* exp(-beam.delta*sigma*omega.^2);
p = real(ifft(spectrum .* transfer));
p = p(1:count, :);
end
