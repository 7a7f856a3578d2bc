function beam = validation_beam(delta)
%VALIDATION_BEAM  The pulsed Gaussian beam of the validation tests.
%   beam = VALIDATION_BEAM(delta): beam radius a = 1, diffraction constant
%   K = pi (so 4 K zeta/(omega0 a^2) = 1 at sigma = 1 for the centre
%   frequency omega0 = 2 pi), a one-period tone burst of envelope width 1
%   centred at tau = 5 (beam.waveform, BEAMSTEP_PULSE), and absorption
%   diffusivity delta. At the window start the envelope is exp(-25), so the
%   boundary row that the modules hold costs nothing.
beam = struct('radius', 1, 'K', pi, 'delta', delta, ...
              'centre', 5, 'period', 1, 'width', 1);
beam.waveform = @(tau) beamstep_pulse(tau, beam.period, beam.centre, beam.width);
end
