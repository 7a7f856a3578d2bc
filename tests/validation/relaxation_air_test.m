function relaxation_air_test()
%RELAXATION_AIR_TEST  A march through air against ISO 9613-1 at 1, 10, 40 and 100 kHz.
%   Air at 20 degrees C, 50 % relative humidity and 101.325 kPa, through
%   PHYSICAL_COEFFICIENTS and BEAMSTEP_MARCH: the classical part as
%   absorption and oxygen and nitrogen as two relaxation processes, their
%   relaxation frequencies and sound-speed increments those of the formula
%   itself (docs/physics.md, section 9). At each frequency the range scale is the distance over
%   which ISO 9613-1's amplitude falls to 50 %, and a plane burst marched
%   over it must lose, at its drive frequency, what ISO 9613-1 says within
%   2 % of the attenuation (fixed before the run). 40 samples a period.
frequencies = [1e3 10e3 40e3 100e3];
[alphaIso, air] = air_absorption_iso9613(frequencies, 20, 50, 101325);
dtau = 2*pi/40;
fprintf('relaxation in air (20 C, 50 %%, 101.325 kPa) against ISO 9613-1:\n');
for k = 1:numel(frequencies)
  f = frequencies(k);
  physical = struct('radius', 0.01, 'frequency', f, 'soundSpeed', air.soundSpeed, 'density', 1.2, ...
                    'beta', 1.2, 'pressure', 1, 'absorption', air.classical*f^2, ...
                    'rangeScale', log(2)/alphaIso(k), 'relaxationFrequency', air.relaxationFrequency, ...
                    'soundSpeedIncrement', air.soundSpeedIncrement);
  c = physical_coefficients(physical, 'fixed');
  rangeScale = c.rangeScale;
  theta = c.theta;
  ratio = relaxation_burst_ratio([c.C(:) c.theta(:)], c.delta, dtau, 1, 100, 'crank-nicolson', 1);
  alpha = -log(abs(ratio))/rangeScale;
  fprintf('  %6.0f Hz: %.5g dB/m, ISO %.5g dB/m (%+.2f %%), path %.4g m, amplitude %.3f, theta/dtau %s\n', ...
          f, alpha*20/log(10), alphaIso(k)*20/log(10), 100*(alpha/alphaIso(k) - 1), rangeScale, abs(ratio), ...
          mat2str(theta/dtau, 3));
  if abs(alpha/alphaIso(k) - 1) > 0.02
    error('beamstep:validation', '%g Hz: attenuation %.5g Np/m, ISO 9613-1 %.5g Np/m: more than 2 %% apart', ...
          f, alpha, alphaIso(k));
  end
end
end
