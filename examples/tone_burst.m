function f = tone_burst(tau, beam)
%TONE_BURST  Source waveform of the example beam: a Gaussian-modulated tone burst.
%   f = TONE_BURST(tau, beam) samples
%       f(tau) = sin(2*pi*(tau - beam.centre)/beam.period) .* exp(-((tau - beam.centre)/beam.width).^2)
%   at the times tau. In sine phase the burst is odd about its centre, so it
%   carries no zero-frequency content; a diffraction step integrates the
%   waveform over time, and a DC part would leave a step behind the pulse.
s = tau - beam.centre;
f = sin(2*pi*s/beam.period) .* exp(-(s/beam.width).^2);
end
