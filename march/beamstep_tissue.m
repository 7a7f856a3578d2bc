function tissue = beamstep_tissue(type, band, varargin)
%BEAMSTEP_TISSUE  A soft tissue: sound speed, density, B/A and its power-law absorption fitted by relaxation processes.
%   tissue = BEAMSTEP_TISSUE(type, band) gives the tissue type (one of
%   'soft', 'liver', 'muscle', 'fat', 'brain') with its power-law
%   attenuation alpha0 f^y refitted over band = [f1 f2] (Hz) by
%   BEAMSTEP_POWER_LAW_FIT, as the physical source fields that
%   PHYSICAL_COEFFICIENTS and BEAMSTEP_MARCH take (add radius, frequency
%   and pressure).
%   tissue = BEAMSTEP_TISSUE(type, [], 'frequency', f, 'harmonics', n) fits
%   over [f/2, n f]: a drive of f Hz and its harmonics up to the n-th.
%   tissue = BEAMSTEP_TISSUE(type, [], 'frequency', f, 'grid', grid) fits up
%   to the highest harmonic the grid resolves at 8 samples a period (the
%   rule of BEAMSTEP_MARCH's warning bandBelowGrid).
%   'tolerance' (0.05) and 'processes' ([]) are passed to the fit; a band
%   the fit cannot reach within the tolerance is refused
%   (beamstep:tissue:cannotFit), and so is one outside 0.1 - 50 MHz
%   (beamstep:tissue:badBand): the power laws below rest on measurements
%   over about 1 - 10 MHz, and would be extrapolated by more than a decade.
%
%   The table: representative values of adult human (brain, fat, liver) and
%   mammalian (muscle) tissue at body temperature, as compiled by Duck (1990,
%   Physical Properties of Tissue, chapters 4 and 5) and gathered in Szabo
%   (2004, Diagnostic Ultrasound Imaging, appendix B); the generic soft
%   tissue is the conventional c0 = 1540 m/s of scanner calibration with
%   0.5 dB/cm/MHz^1.1. Measured values scatter between specimens by a few
%   per cent in c0, 10 - 20 % in B/A and up to a factor of two in alpha0:
%   the table is a starting point, not a measurement of one tissue.
%       type     c0 m/s   rho0 kg/m^3   B/A    alpha0 dB/cm/MHz^y   y
%       soft     1540     1050          6.8    0.5                  1.1
%       liver    1578     1050          6.8    0.45                 1.05
%       muscle   1580     1050          7.4    0.57                 1.0
%       fat      1478     950           10.0   0.48                 1.5
%       brain    1562     1035          6.6    0.58                 1.3
%
%   tissue has the fields
%     soundSpeed, density, BoverA, beta (1 + B/(2A))
%     alpha0 (dB/cm/MHz^y, as tabulated), y, alpha0SI (Np/m/Hz^y)
%     relaxationFrequency, soundSpeedIncrement, diffusivity, band   the fit
%                  (BEAMSTEP_POWER_LAW_FIT), as PHYSICAL_COEFFICIENTS takes it;
%                  c0 is the fitted medium's low-frequency sound speed
%     fitError     the fit's largest relative attenuation error over the band
%     processes    the number of relaxation processes; name, sources
%
%   Example (liver, a 1 MHz drive and its first 10 harmonics):
%       s = beamstep_tissue('liver', [], 'frequency', 1e6, 'harmonics', 10);
%       s.radius = 0.01; s.frequency = 1e6; s.pressure = 1e6;
%       c = physical_coefficients(s, 'fixed');
%
%   See also BEAMSTEP_POWER_LAW_FIT, BEAMSTEP_WATER, BEAMSTEP_LAYERS, PHYSICAL_COEFFICIENTS.
if nargin < 2
  error('beamstep:tissue:tooFewInputs', ['usage: tissue = beamstep_tissue(type, band) or ' ...
        'beamstep_tissue(type, [], ''frequency'', f, ''harmonics'', n)']);
end
table = {'soft',   1540, 1050,  6.8, 0.5,  1.1
         'liver',  1578, 1050,  6.8, 0.45, 1.05
         'muscle', 1580, 1050,  7.4, 0.57, 1.0
         'fat',    1478,  950, 10.0, 0.48, 1.5
         'brain',  1562, 1035,  6.6, 0.58, 1.3};
type = beamstep_options(mfilename, 'type', type, table(:, 1).', 'badType');
band = beamstep_options(mfilename, 'band', band, 'increasing pair or empty', 'badBand');
optionTable = {'frequency', [], 'scalar in (0, Inf) or empty'
               'harmonics', [], 'whole number in [1, 1000] or empty'
               'grid',      [], 'grid or empty'
               'tolerance', 0.05, 'scalar in (0, 1)'
               'processes', [], 'whole number in [1, 4] or empty'};
options = beamstep_options(mfilename, optionTable, varargin);
if isempty(band)
  if isempty(options.frequency) || isempty(options.harmonics) == isempty(options.grid)
    error('beamstep:tissue:badBand', ['give the band [f1 f2] in Hz, or band = [] with ''frequency'' and one of ' ...
          '''harmonics'' and ''grid''']);
  end
  if isempty(options.grid)
    highest = options.harmonics;
  else
    highest = floor(options.grid.period/(8*options.grid.dtau));
    if highest < 1   % not even the drive at 8 samples a period: no band to fit
      error('beamstep:tissue:badBand', ['the grid resolves no harmonic of the drive at 8 samples a period ' ...
            '(period/dtau = %g)'], options.grid.period/options.grid.dtau);
    end
  end
  band = options.frequency*[0.5 highest];
end
if band(1) < 0.1e6 || band(2) > 50e6
  error('beamstep:tissue:badBand', ['the band [%g %g] Hz reaches beyond 0.1 - 50 MHz, more than a decade outside ' ...
        'the 1 - 10 MHz over which the tabulated power laws were measured'], band(1), band(2));
end
row = table(strcmp(table(:, 1), type), :);
[~, c0, rho0, BoverA, alpha0, y] = row{:};
alpha0SI = alpha0*100/(20*log10(exp(1)))/1e6^y;   % dB/cm/MHz^y to Np/m/Hz^y
try
  fit = beamstep_power_law_fit(alpha0SI, y, band, c0, 'tolerance', options.tolerance, 'processes', options.processes);
catch err
  if ~isempty(regexp(err.identifier, '^beamstep:power_law_fit:cannotFit$', 'once'))   % the fit's refusal, as this function's
    error('beamstep:tissue:cannotFit', 'beamstep_tissue(''%s''): %s', type, err.message);
  end
  rethrow(err);
end
tissue = struct('name', type, 'soundSpeed', c0, 'density', rho0, 'BoverA', BoverA, 'beta', 1 + BoverA/2, ...
                'alpha0', alpha0, 'y', y, 'alpha0SI', alpha0SI, ...
                'relaxationFrequency', fit.relaxationFrequency, 'soundSpeedIncrement', fit.soundSpeedIncrement, ...
                'diffusivity', fit.diffusivity, 'band', fit.band, 'fitError', fit.error, 'processes', fit.processes);
tissue.sources = {'soundSpeed, density, BoverA, alpha0, y: Duck (1990), as gathered in Szabo (2004), appendix B'
                  'relaxation: beamstep_power_law_fit over the band'};
end
