function sea = beamstep_seawater(temperature, salinity, depth, pH)
%BEAMSTEP_SEAWATER  Seawater: boric acid and magnesium sulphate relaxation and the viscous term (Francois and Garrison 1982).
%   sea = BEAMSTEP_SEAWATER(temperature, salinity, depth, pH) gives seawater
%   at temperature in degrees C (2 to 22), salinity in practical salinity
%   units (30 to 35), depth in m (0 to 6000) and pH (7.7 to 8.3; 8 if
%   omitted), the ranges of the data the formulas below were fitted to
%   (outside: beamstep:seawater:badTemperature, badSalinity, badDepth,
%   badPH), as the physical source fields that PHYSICAL_COEFFICIENTS and
%   BEAMSTEP_MARCH take (add radius, frequency and pressure):
%     soundSpeed   c0, m/s: Mackenzie (1981), nine terms in T, S and depth
%                  (2 - 30 C, 25 - 40, 0 - 8000 m); 1550.744 m/s at 25 C,
%                  35, 1000 m
%     density      rho0, kg/m^3: the one-atmosphere equation of state of
%                  Millero and Poisson (1981) (UNESCO 1981, EOS-80) at the
%                  surface; the compression at depth (about 0.45 % a km)
%                  is left out
%     beta         1 + B/(2A) with B/A = 5.25, seawater at 20 C in the
%                  table of Beyer (1960; 1998, Nonlinear Acoustics, ch. 2)
%     relaxationFrequency, soundSpeedIncrement   boric acid and magnesium
%                  sulphate, Hz and m/s: the two relaxation terms of
%                  Francois and Garrison (1982), each A P f_nu f^2/(f_nu^2 +
%                  f^2) dB/km (f in kHz), written as B f^2/(f_nu (1 +
%                  f^2/f_nu^2)) Np/m, B = A P/8.686e6 s/m, and its increment
%                  dc = B c0^2/(2 pi) (docs/physics.md, section 9);
%                  A1 = 8.86/c 10^(0.78 pH - 5), f1 = 2.8 sqrt(S/35)
%                  10^(4 - 1245/(273 + T)) kHz; A2 = 21.44 S/c (1 + 0.025 T),
%                  P2 = 1 - 1.37e-4 D + 6.2e-9 D^2, f2 = 8.17 10^(8 - 1990/(273
%                  + T))/(1 + 0.0018 (S - 35)) kHz, with their c = 1412 + 3.21 T
%                  + 1.19 S + 0.0167 D
%     diffusivity  of their pure-water term A3 P3 f^2 (P3 = 1 - 3.83e-5 D
%                  + 4.9e-10 D^2), m^2/s: 2 c0^3 alpha/(2 pi f)^2
%     band         [200 1e6] Hz, the frequencies of the formula's data
%     temperature, salinity, depth, pH, name ('seawater'), sources
%
%   Example (10 kHz at 10 C, 35, 100 m):
%       s = beamstep_seawater(10, 35, 100);
%       s.radius = 0.2; s.frequency = 10e3; s.pressure = 1e5;
%       c = physical_coefficients(s, 'fixed');
%
%   See also BEAMSTEP_WATER, BEAMSTEP_AIR, BEAMSTEP_TISSUE, PHYSICAL_COEFFICIENTS.
if nargin < 3
  error('beamstep:seawater:tooFewInputs', 'usage: sea = beamstep_seawater(temperature, salinity, depth, pH)   (C, psu, m)');
end
if nargin < 4
  pH = 8;
end
T = beamstep_options(mfilename, 'temperature', temperature, 'scalar in [2, 22]');
S = beamstep_options(mfilename, 'salinity', salinity, 'scalar in [30, 35]');
D = beamstep_options(mfilename, 'depth', depth, 'scalar in [0, 6000]');
pH = beamstep_options(mfilename, 'pH', pH, 'scalar in [7.7, 8.3]', 'badPH');

speed = 1448.96 + 4.591*T - 5.304e-2*T^2 + 2.374e-4*T^3 + 1.340*(S - 35) + 1.630e-2*D + 1.675e-7*D^2 ...
        - 1.025e-2*T*(S - 35) - 7.139e-13*T*D^3;
pure = 999.842594 + T*(6.793952e-2 + T*(-9.095290e-3 + T*(1.001685e-4 + T*(-1.120083e-6 + T*6.536332e-9))));
density = pure + S*(0.824493 + T*(-4.0899e-3 + T*(7.6438e-5 + T*(-8.2467e-7 + T*5.3875e-9)))) ...
          + S^1.5*(-5.72466e-3 + T*(1.0227e-4 - T*1.6546e-6)) + 4.8314e-4*S^2;

% Francois and Garrison (1982): A in dB/(km kHz), f in kHz, their own sound speed.
c = 1412 + 3.21*T + 1.19*S + 0.0167*D;
A1 = 8.86/c*10^(0.78*pH - 5);
f1 = 2.8*sqrt(S/35)*10^(4 - 1245/(273 + T));
A2 = 21.44*S/c*(1 + 0.025*T);
P2 = 1 - 1.37e-4*D + 6.2e-9*D^2;
f2 = 8.17*10^(8 - 1990/(273 + T))/(1 + 0.0018*(S - 35));
if T <= 20
  A3 = 4.937e-4 - 2.59e-5*T + 9.11e-7*T^2 - 1.50e-8*T^3;
else
  A3 = 3.964e-4 - 1.146e-5*T + 1.45e-7*T^2 - 6.5e-10*T^3;
end
P3 = 1 - 3.83e-5*D + 4.9e-10*D^2;
decibels = 20*log10(exp(1));
strength = [A1, A2*P2]/decibels/1e6;         % B, s/m: alpha = B f^2/(f_nu (1 + f^2/f_nu^2)), f in Hz
viscous = A3*P3/decibels/1e9;                % alpha/f^2, Np/(m Hz^2)

sea = struct('name', 'seawater', 'temperature', T, 'salinity', S, 'depth', D, 'pH', pH, ...
             'soundSpeed', speed, 'density', density, 'beta', 1 + 5.25/2, ...
             'diffusivity', 2*speed^3*viscous/(2*pi)^2, 'relaxationFrequency', 1e3*[f1 f2], ...
             'soundSpeedIncrement', strength*speed^2/(2*pi), 'band', [200 1e6]);
sea.sources = {'soundSpeed: Mackenzie (1981)'
               'density: Millero and Poisson (1981), one atmosphere (EOS-80)'
               'beta: Beyer (1960), seawater at 20 C, B/A = 5.25'
               'relaxation, diffusivity: Francois and Garrison (1982)'};
end
