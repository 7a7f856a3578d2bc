function water = beamstep_water(temperature)
%BEAMSTEP_WATER  Pure water at a temperature: sound speed, density, B/A and thermoviscous absorption.
%   water = BEAMSTEP_WATER(temperature) gives the properties of pure water
%   at atmospheric pressure and temperature in degrees Celsius, 0 to 40
%   (outside it: beamstep:water:badTemperature), as the physical source
%   fields that PHYSICAL_COEFFICIENTS and BEAMSTEP_MARCH take (add radius,
%   frequency and pressure):
%     soundSpeed   c0, m/s: Marczak (1997), the fifth-order polynomial in T
%                  fitted to the measurements of Del Grosso and Mader,
%                  Kroebel and Mahrt and Fujii and Masui (0 - 95 C, within
%                  0.02 m/s); 1482.38 m/s at 20 C
%     density      rho0, kg/m^3: Kell (1975), the rational function of T
%                  on IPTS-68 (0 - 150 C); 998.20 kg/m^3 at 20 C
%     BoverA       B/A, linear between the points 0, 20 and 40 C of the
%                  table of Beyer (1960; 1998, Nonlinear Acoustics, ed.
%                  Hamilton and Blackstock, ch. 2): 4.2, 5.0 and 5.4
%     beta         1 + B/(2A)
%     absorptionPerSquaredHertz   alpha/f^2, Np/(m Hz^2): the pure-water
%                  term of Francois and Garrison (1982) at atmospheric
%                  pressure (their fit to Fisher and Simmons (1977) and
%                  Pinkerton (1949); two cubics in T, joined at 20 C);
%                  25.3e-15 at 20 C, i.e. 0.0253 Np/m at 1 MHz
%     diffusivity  the sound diffusivity b = 2 c0^3 (alpha/f^2)/(2 pi)^2,
%                  m^2/s: alpha = b omega^2/(2 c0^3) at every frequency
%     temperature, name ('water'), sources (one line a property)
%   The absorption grows as f^2 up to well above 100 MHz (water's
%   structural relaxation lies near 1e12 Hz), so no band is recorded.
%
%   Example (a 1 MHz, 10 mm Gaussian source at 0.5 MPa in water at 37 C):
%       s = beamstep_water(37);
%       s.radius = 0.01; s.frequency = 1e6; s.pressure = 0.5e6;
%       c = physical_coefficients(s, 'fixed');
%
%   See also BEAMSTEP_TISSUE, BEAMSTEP_SEAWATER, BEAMSTEP_AIR, BEAMSTEP_LAYERS, PHYSICAL_COEFFICIENTS.
if nargin < 1
  error('beamstep:water:tooFewInputs', 'usage: water = beamstep_water(temperature)   (degrees C, 0 to 40)');
end
T = beamstep_options(mfilename, 'temperature', temperature, 'scalar in [0, 40]');

speed = 1.402385e3 + T*(5.038813 + T*(-5.799136e-2 + T*(3.287156e-4 + T*(-1.398845e-6 + T*2.787860e-9))));
density = (999.83952 + T*(16.945176 + T*(-7.9870401e-3 + T*(-46.170461e-6 + T*(105.56302e-9 ...
          - T*280.54253e-12)))))/(1 + 16.879850e-3*T);
BoverA = interp1([0 20 40], [4.2 5.0 5.4], T);
if T <= 20
  perSquaredKilohertz = 4.937e-4 + T*(-2.59e-5 + T*(9.11e-7 - T*1.50e-8));    % dB/(km kHz^2)
else
  perSquaredKilohertz = 3.964e-4 + T*(-1.146e-5 + T*(1.45e-7 - T*6.5e-10));
end
perSquaredHertz = perSquaredKilohertz/(20*log10(exp(1)))/1e3/1e6;                % Np/(m Hz^2)

water = struct('name', 'water', 'temperature', T, 'soundSpeed', speed, 'density', density, ...
               'BoverA', BoverA, 'beta', 1 + BoverA/2, 'absorptionPerSquaredHertz', perSquaredHertz, ...
               'diffusivity', 2*speed^3*perSquaredHertz/(2*pi)^2);
water.sources = {'soundSpeed: Marczak (1997), 0 - 95 C'
                 'density: Kell (1975), 0 - 150 C'
                 'BoverA: Beyer (1960), table at 0, 20 and 40 C, linear between'
                 'absorptionPerSquaredHertz: Francois and Garrison (1982), pure water at 1 atm'};
end
