function presets_test()
%PRESETS_TEST  The medium presets against published formulas and tables, through PHYSICAL_COEFFICIENTS, and their refusals.
%   Tolerances, fixed before the run:
%     water: sound speed within 0.1 m/s of Del Grosso and Mader (1972) at
%       0, 20 and 40 C (1402.39, 1482.35, 1528.89 m/s); density within 0.02
%       kg/m^3 of the standard table (999.84, 998.21, 992.22); alpha/f^2
%       within 3 % of Pinkerton (1949) (56.9, 25.3, 14.6 fs^2/m); B/A 5.0 at 20 C
%     air: density at 20 C and 1 atm within 0.001 kg/m^3 of the moist-air
%       rule (p - 0.378 e)/(R_d T), e the vapour pressure (2339 Pa saturated); the attenuation a march sees (delta, theta and C of
%       PHYSICAL_COEFFICIENTS) within 1e-9 relative of ISO 9613-1
%       (AIR_ABSORPTION_ISO9613) at 1, 10, 40 kHz; 20 C, 50 %, 1 kHz within
%       2 % of ISO 9613-1's table value 4.66 dB/km
%     seawater: density at 5 C, 35 within 0.01 of EOS-80's 1027.675;
%       sound speed within 0.5 m/s of Medwin (1975) to 1 km deep (its
%       range); the attenuation a
%       march sees within 10 % of Ainslie and McColm (1998) (their stated
%       agreement with Francois and Garrison) from 1 to 300 kHz
%     tissue: the tabulated values exactly; the attenuation a march sees
%       within 1.05 times the fit's error (<= 5 % at its 200 points) of
%       alpha0 f^y at the drive and its
%       harmonics inside the band
%     every out-of-range input refused with beamstep:<preset>:<what>
fprintf('medium presets:\n');
decibels = 20*log10(exp(1));

% Water.
temperatures = [0 20 40];
speeds = [1402.39 1482.35 1528.89];
densities = [999.84 998.21 992.22];
pinkerton = [56.9 25.3 14.6]*1e-15;
for k = 1:3
  w = beamstep_water(temperatures(k));
  expect_near(sprintf('water %g C: c0 - Del Grosso and Mader (m/s)', temperatures(k)), w.soundSpeed - speeds(k), 0, 0.1);
  expect_near(sprintf('water %g C: rho0 - table (kg/m^3)', temperatures(k)), w.density - densities(k), 0, 0.02);
  expect_near(sprintf('water %g C: alpha/f^2 / Pinkerton - 1', temperatures(k)), ...
              w.absorptionPerSquaredHertz/pinkerton(k) - 1, 0, 0.03);
  expect_near(sprintf('water %g C: march attenuation / preset - 1', temperatures(k)), ...
              march_attenuation(w, 3e6)/(w.absorptionPerSquaredHertz*9e12) - 1, 0, 1e-12);
end
w = beamstep_water(20);
expect_near('water 20 C: B/A', w.BoverA, 5.0, 1e-12);

% Air.
for humidity = [10 50 100]
  moist = beamstep_air(20, humidity);
  vapour = humidity/100*2339;   % Pa, water's saturation vapour pressure at 20 C
  expect_near(sprintf('air 20 C, %g %%, 1 atm: rho0 - (p - 0.378 e)/(R_d T)', humidity), ...
              moist.density - (101325 - 0.378*vapour)/(287.05*293.15), 0, 0.001);
end
frequencies = [1e3 10e3 40e3];
a = beamstep_air(20, 50);
iso = air_absorption_iso9613(frequencies, 20, 50);
for k = 1:3
  expect_near(sprintf('air %g kHz: march attenuation / ISO 9613-1 - 1', frequencies(k)/1e3), ...
              march_attenuation(a, frequencies(k))/iso(k) - 1, 0, 1e-9);
end
expect_near('air 20 C, 50 %, 1 kHz: dB/km / table 4.66 - 1', march_attenuation(a, 1e3)*decibels*1e3/4.66 - 1, 0, 0.02);

% Seawater.
s = beamstep_seawater(5, 35, 0);
expect_near('seawater 5 C, 35: density - EOS-80 (kg/m^3)', s.density - 1027.675, 0, 0.01);
cases = [4 35 0 8; 10 35 1000 8; 20 30 0 7.8; 15 33 3000 8.2];
for k = 1:size(cases, 1)
  [T, S, D, pH] = deal(cases(k, 1), cases(k, 2), cases(k, 3), cases(k, 4));
  s = beamstep_seawater(T, S, D, pH);
  medwin = 1449.2 + 4.6*T - 0.055*T^2 + 0.00029*T^3 + (1.34 - 0.010*T)*(S - 35) + 0.016*D;
  if D <= 1000
    expect_near(sprintf('seawater %s: c0 - Medwin (m/s)', mat2str(cases(k, :))), s.soundSpeed - medwin, 0, 0.5);
  end
  f = [1e3 10e3 100e3 300e3];
  ratio = zeros(size(f));
  for j = 1:numel(f)
    ratio(j) = march_attenuation(s, f(j))*decibels*1e3/ainslie_mccolm(f(j)/1e3, T, S, D/1e3, pH) - 1;
  end
  expect_near(sprintf('seawater %s: 1 - 300 kHz / Ainslie-McColm - 1', mat2str(cases(k, :))), ratio, 0, 0.10);
end

% Tissue.
table = {'soft', 1540, 1050, 6.8, 0.5, 1.1; 'liver', 1578, 1050, 6.8, 0.45, 1.05; 'muscle', 1580, 1050, 7.4, 0.57, 1.0
         'fat', 1478, 950, 10.0, 0.48, 1.5; 'brain', 1562, 1035, 6.6, 0.58, 1.3};
state = warning('off', 'all');   % lsqnonneg may note a non-unique solution
cleanup = onCleanup(@() warning(state));
for k = 1:size(table, 1)
  t = beamstep_tissue(table{k, 1}, [], 'frequency', 1e6, 'harmonics', 8);
  tabulated = [t.soundSpeed t.density t.BoverA t.alpha0 t.y];
  assert(isequal(tabulated, [table{k, 2:6}]), 'beamstep:validation', '%s: the tabulated values changed', table{k, 1});
  assert(isequal(t.band, [0.5e6 8e6]) && t.fitError <= 0.05, 'beamstep:validation', '%s: band or fit error', table{k, 1});
  f = (1:8)*1e6;
  ratio = zeros(size(f));
  for j = 1:numel(f)
    ratio(j) = march_attenuation(t, f(j))/(t.alpha0SI*f(j)^t.y) - 1;
  end
  expect_below(sprintf('tissue %s: |march attenuation / alpha0 f^y - 1|, 1 - 8 MHz', table{k, 1}), max(abs(ratio)), 1.05*t.fitError);
end
expect_near('tissue soft: alpha0 in Np/m/MHz^1.1 (0.5 dB/cm/MHz)', beamstep_tissue('soft', [1e6 2e6]).alpha0SI*1e6^1.1, ...
            0.5*100/decibels, 1e-9);

% Refusals.
grid = beamstep_grid((0:99).'*(2*pi/40), 0:0.1:1);
refusals = {
  'water:badTemperature',    @() beamstep_water(-1)
  'water:badTemperature',    @() beamstep_water(41)
  'air:badTemperature',      @() beamstep_air(-21, 50)
  'air:badHumidity',         @() beamstep_air(20, 5)
  'air:badPressure',         @() beamstep_air(20, 50, 3e5)
  'seawater:badTemperature', @() beamstep_seawater(25, 35, 0)
  'seawater:badSalinity',    @() beamstep_seawater(10, 38, 0)
  'seawater:badDepth',       @() beamstep_seawater(10, 35, 7000)
  'seawater:badPH',          @() beamstep_seawater(10, 35, 0, 9)
  'tissue:badType',          @() beamstep_tissue('bone', [1e6 2e6])
  'tissue:badBand',          @() beamstep_tissue('liver', [1e6 100e6])
  'tissue:badBand',          @() beamstep_tissue('liver', [])
  'tissue:cannotFit',        @() beamstep_tissue('fat', [0.1e6 50e6], 'processes', 1)
  'tissue:badBand',          @() beamstep_tissue('liver', [], 'frequency', 1e6, 'grid', grid, 'harmonics', 3)
  'tissue:badBand',          @() beamstep_tissue('liver', [], 'frequency', 1e6, 'grid', beamstep_grid((0:9).', 0:0.1:1))};
expect_refused(refusals, 'beamstep:');
fprintf('  %d out-of-range inputs refused with their identifiers\n', size(refusals, 1));
end

function alpha = march_attenuation(preset, f)
% The small-signal attenuation (Np/m) at f that a march sees of the preset: delta, theta and C of
% PHYSICAL_COEFFICIENTS at the drive f, over the range scale z_s (docs/physics.md, section 9).
s = preset;
s.radius = 0.01;
s.frequency = f;
s.pressure = 1;
c = physical_coefficients(s, 'fixed');
alpha = (c.delta + sum(c.C./(1 + c.theta.^2)))/c.rangeScale;
end

function a = ainslie_mccolm(f, T, S, z, pH)
% Ainslie and McColm (1998), dB/km: f in kHz, depth z in km.
f1 = 0.78*sqrt(S/35)*exp(T/26);
f2 = 42*exp(T/17);
a = 0.106*f1*f^2/(f1^2 + f^2)*exp((pH - 8)/0.56) + 0.52*(1 + T/43)*(S/35)*f2*f^2/(f2^2 + f^2)*exp(-z/6) ...
    + 0.00049*f^2*exp(-(T/27 + z/17));
end
