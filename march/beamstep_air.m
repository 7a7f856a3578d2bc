function air = beamstep_air(temperature, humidity, pressure)
%BEAMSTEP_AIR  Air at a temperature, humidity and pressure: ISO 9613-1 relaxation and the classical term.
%   air = BEAMSTEP_AIR(temperature, humidity, pressure) gives still air at
%   temperature in degrees C (-20 to 50), relative humidity in per cent
%   (10 to 100) and pressure in Pa (5e4 to 2e5; 101325 if omitted), the
%   range over which ISO 9613-1:1993 states its formula (outside:
%   beamstep:air:badTemperature, badHumidity, badPressure), as the physical
%   source fields that PHYSICAL_COEFFICIENTS and BEAMSTEP_MARCH take (add
%   radius, frequency and pressure):
%     soundSpeed   c0 = 343.2 sqrt(T/293.15) m/s (ISO 9613-1)
%     density      rho0 = p (M_d (1 - x) + M_w x)/(R T), kg/m^3: the ideal
%                  gas of dry air (M_d = 28.9647 g/mol) and water vapour
%                  (M_w = 18.015 g/mol) at the vapour's molar fraction x of
%                  ISO 9613-1 (its saturation pressure formula); R =
%                  8.314462 J/(mol K). 1.204 kg/m^3 dry at 20 C, 1 atm
%     beta         1 + B/(2A) = (gamma + 1)/2 = 1.2, the ideal diatomic
%                  gas, gamma = 1.4 (Beyer 1998, Nonlinear Acoustics, ch. 2)
%     relaxationFrequency, soundSpeedIncrement   oxygen and nitrogen, Hz
%                  and m/s, from AIR_ABSORPTION_ISO9613 (ISO 9613-1's
%                  relaxation frequencies and strengths, the increments the
%                  strengths imply: docs/physics.md, section 9)
%     diffusivity  of ISO 9613-1's classical term 1.84e-11 (p_r/p)
%                  (T/T0)^(1/2) f^2 Np/m: 2 c0^3 alpha_cl/(2 pi f)^2, m^2/s
%     band         [50 10e6] Hz, the formula's stated frequency range
%                  (BEAMSTEP_MARCH warns when the grid carries energy above)
%     temperature, humidity, staticPressure (Pa; the field pressure is the
%                  source's amplitude, which the caller adds), name ('air'), sources
%
%   Example (40 kHz in air at 20 C, 50 %, 1 atm):
%       s = beamstep_air(20, 50);
%       s.radius = 0.01; s.frequency = 40e3; s.pressure = 100;
%       c = physical_coefficients(s, 'fixed');
%
%   See also AIR_ABSORPTION_ISO9613, BEAMSTEP_WATER, BEAMSTEP_SEAWATER, BEAMSTEP_TISSUE, PHYSICAL_COEFFICIENTS.
if nargin < 2
  error('beamstep:air:tooFewInputs', 'usage: air = beamstep_air(temperature, humidity, pressure)   (C, %%, Pa)');
end
if nargin < 3
  pressure = 101325;
end
T = beamstep_options(mfilename, 'temperature', temperature, 'scalar in [-20, 50]');
humidity = beamstep_options(mfilename, 'humidity', humidity, 'scalar in [10, 100]');
pressure = beamstep_options(mfilename, 'pressure', pressure, 'scalar in [5e4, 2e5]');

[~, iso] = air_absorption_iso9613(1, T, humidity, pressure);
kelvin = T + 273.15;
saturation = 10^(-6.8346*(273.16/kelvin)^1.261 + 4.6151);   % saturation vapour pressure / 101325 Pa
fraction = humidity/100*saturation*101325/pressure;         % molar fraction of water vapour
density = pressure*(28.9647e-3*(1 - fraction) + 18.015e-3*fraction)/(8.314462*kelvin);
c0 = iso.soundSpeed;
air = struct('name', 'air', 'temperature', T, 'humidity', humidity, 'staticPressure', pressure, ...
             'soundSpeed', c0, 'density', density, 'beta', 1.2, ...
             'diffusivity', 2*c0^3*iso.classical/(2*pi)^2, ...
             'relaxationFrequency', iso.relaxationFrequency, 'soundSpeedIncrement', iso.soundSpeedIncrement, ...
             'band', [50 10e6]);
air.sources = {'soundSpeed, relaxation, diffusivity: ISO 9613-1:1993'
               'density: ideal gas of dry air and water vapour (molar fraction of ISO 9613-1)'
               'beta: (gamma + 1)/2 of an ideal diatomic gas, Beyer (1998)'};
end
