function results = focused_transducer(varargin)
%FOCUSED_TRANSDUCER  A 1 MHz focused transducer in water, set up in SI units, at 0.5 and 2 MPa.
%   FOCUSED_TRANSDUCER sets up with BEAMSTEP_PROBLEM a circular transducer
%   of 15 mm radius focused at 60 mm, driven at 1 MHz by an 8-cycle burst,
%   in water, marches it with BEAMSTEP_MARCH to 90 mm, recording r-z maps
%   of p+, p-, the intensity, the pulse-intensity integral and the heating
%   rate, and prints, through BEAMSTEP_SI, the grid chosen and the focal
%   values in MPa and mm (the largest fundamental on the axis and where it
%   is, the peak positive and negative pressures and the fundamental's
%   intensity there), then BEAMSTEP_EXPOSURE's figures: the focus of the
%   intensity and its shift from the geometric focus, the -6 dB length and
%   width, the spatial-peak intensities (SPTA at a 1 kHz repetition
%   frequency) and the mechanical index, derated too. It draws the last
%   pressure's march with BEAMSTEP_PLOT: the axis, waveforms near the focus
%   and the maps of p+, p-, the intensity and the heating rate.
%
%   results = FOCUSED_TRANSDUCER(name, value, ...) with
%     'pressures'  source pressures in Pa ([0.5e6 2e6])
%     'figure'     PNG file ('focused_transducer.png'; '' draws nothing)
%   results is a struct array of the BEAMSTEP_SI read-backs, one per
%   pressure, each with the field exposure (BEAMSTEP_EXPOSURE).
%   Names in any case; a bad option raises beamstep:focused_transducer:badOption
%   or bad<Option> (BEAMSTEP_OPTIONS).
%
%   The modules and march/ must be on the path; scripts/example.sh builds
%   them and runs this example.
%
%   See also beamstep_problem, beamstep_si, beamstep_march, focused_beam.
optionTable = {'pressures', [0.5e6 2e6],               'vector'
               'figure',    'focused_transducer.png', 'text'};
maps = {'peakPositive', 'peakNegative', 'intensity', 'pulseIntensity', 'heatingRate'};
options = beamstep_options('focused_transducer', optionTable, varargin);
for k = 1:numel(options.pressures)
  problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, ...
                             'pressure', options.pressures(k), 'medium', 'water');
  result = beamstep_march(problem.source, problem.medium, problem.grid, problem.options{:}, 'progress', false, ...
                          'waveformsAt', [0.8 1 1.2], 'maps', maps);
  si = beamstep_si(problem, result);
  si.exposure = beamstep_exposure(problem, result, 'repetitionFrequency', 1e3);
  if k == 1
    fprintf(['focused_transducer: 1 MHz, radius 15 mm, focus 60 mm, water; grid %d x %d, dr = %.3g a, ' ...
             '%d samples a period, %d steps to %.0f mm (linear gain %.2f)\n'], problem.choice.rows, ...
            problem.choice.cols, problem.choice.dr, problem.choice.samplesPerPeriod, problem.choice.steps, ...
            si.z(end), problem.gain);
  end
  f = si.focus;
  fprintf(['  %.2f MPa: fundamental %.3f MPa at %.1f mm (%.1f W/cm^2), p+ %.3f MPa at %.1f mm, ' ...
           'p- %.3f MPa at %.1f mm%s\n'], options.pressures(k)/1e6, f.fundamental, f.fundamentalZ, ...
          f.intensity, f.peakPositive, f.peakPositiveZ, f.peakNegative, f.peakNegativeZ, warned(result));
  e = si.exposure;
  fprintf(['           focus %.1f mm (%.1f from the geometric), -6 dB %.1f x %.2f mm; I %.0f W/cm^2, ' ...
           'SPPA %.0f W/cm^2, SPTA %.2f W/cm^2 at 1 kHz, heating %.3g W/cm^3; MI %.2f, derated %.2f\n'], ...
          e.intensityZ, e.focalShift, e.axialWidth, e.lateralWidth, e.intensity, e.sppa, e.spta, ...
          max(si.maps.heatingRate(:)), e.mechanicalIndex, e.mechanicalIndexDerated);
  results(k) = si; %#ok<AGROW>
end
if ~isempty(options.figure)
  beamstep_plot(result, problem, 'figure', options.figure, 'maps', {'peakPositive', 'peakNegative', ...
                'intensity', 'heatingRate'}, 'radius', 15, 'size', [11 10], ...
                'title', sprintf('%.1f MPa:', options.pressures(end)/1e6));
  fprintf('  figure: %s\n', options.figure);
end
end

function text = warned(result)
% The march's warnings, if any.
text = '';
if ~isempty(result.warnings)
  text = ['; warned: ' strjoin(result.warnings, ', ')];
end
end
