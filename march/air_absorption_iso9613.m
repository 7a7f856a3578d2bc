function [alpha, air] = air_absorption_iso9613(frequency, temperature, humidity, pressure)
%AIR_ABSORPTION_ISO9613  Atmospheric absorption of sound by ISO 9613-1, and its two relaxation processes.
%   alpha = AIR_ABSORPTION_ISO9613(frequency, temperature, humidity, pressure)
%   [alpha, air] = AIR_ABSORPTION_ISO9613(...)
%   gives the pure-tone absorption coefficient of air in Np/m (multiply by
%   20/log(10) for dB/m) at each frequency (Hz, a vector), for
%   temperature in degrees Celsius, relative humidity in per cent and
%   atmospheric pressure in Pa (101325 if omitted), by the formula of
%   ISO 9613-1:1993, valid for about -20 to 50 degrees C, 10 to 100 %
%   humidity, pressures below 200 kPa and 50 Hz to 10 MHz (within 10 %
%   below 1 MHz). Inputs outside -100 to 100 degrees C, 0 to 100 %, 1 Pa
%   to 10 MPa or 0 to 1 GHz are refused (beamstep:air_absorption_iso9613:
%   badFrequency, badTemperature, badHumidity, badPressure).
%
%   air describes the same air as a march medium sees it: the classical
%   (thermoviscous) part and two relaxation processes, oxygen and nitrogen,
%   each of the form alpha_nu(f) = f^2 B_nu / (f_nu (1 + f^2/f_nu^2)):
%     soundSpeed          c0 = 343.2 sqrt(T/293.15) m/s
%     classical           alpha_cl / f^2, Np/(m Hz^2): alpha_cl(f) = classical*f^2
%     relaxationFrequency [f_O f_N], Hz
%     relaxationTime      1./(2 pi [f_O f_N]), s
%     strength            [B_O B_N], s/m
%     soundSpeedIncrement [dc_O dc_N] = B c0^2/(2 pi), m/s: the dispersion
%                         that each process's attenuation implies
%   docs/physics.md (section 9) derives the mapping to the march's theta
%   and C.
%
%   Example (20 degrees C, 50 %, 1 atm):
%       a = air_absorption_iso9613([1e3 10e3 40e3], 20, 50) * 20/log(10);
%       % about [0.0047 0.16 1.3] dB/m
%
%   See also PHYSICAL_COEFFICIENTS, BEAMSTEP_MARCH.
if nargin < 3
  error('beamstep:air_absorption_iso9613:tooFewInputs', ...
        'usage: alpha = air_absorption_iso9613(frequency, temperature, humidity, pressure)');
end
if nargin < 4
  pressure = 101325;
end
frequency = beamstep_options(mfilename, 'frequency', frequency, 'vector in [0, 1e9]');
temperature = beamstep_options(mfilename, 'temperature', temperature, 'scalar in [-100, 100]');
humidity = beamstep_options(mfilename, 'humidity', humidity, 'scalar in [0, 100]');
pressure = beamstep_options(mfilename, 'pressure', pressure, 'scalar in [1, 1e7]');

referencePressure = 101325;
T = temperature + 273.15;
T0 = 293.15;
tripleTemperature = 273.16;
relativePressure = pressure/referencePressure;
saturation = 10^(-6.8346*(tripleTemperature/T)^1.261 + 4.6151);   % saturation vapour pressure / p_r
h = humidity*saturation/relativePressure;                            % molar concentration of water vapour, %
fO = relativePressure*(24 + 4.04e4*h*(0.02 + h)/(0.391 + h));
fN = relativePressure*(T/T0)^(-1/2)*(9 + 280*h*exp(-4.170*((T/T0)^(-1/3) - 1)));
classical = 1.84e-11/relativePressure*(T/T0)^(1/2);
B = (T/T0)^(-5/2)*[0.01275*exp(-2239.1/T), 0.1068*exp(-3352.0/T)];
fr = [fO fN];
f2 = frequency.^2;
alpha = f2.*(classical + B(1)./(fr(1) + f2/fr(1)) + B(2)./(fr(2) + f2/fr(2)));

if nargout > 1
  c0 = 343.2*sqrt(T/T0);
  air = struct('soundSpeed', c0, 'classical', classical, 'relaxationFrequency', fr, ...
               'relaxationTime', 1./(2*pi*fr), 'strength', B, 'soundSpeedIncrement', B*c0^2/(2*pi));
end
end
