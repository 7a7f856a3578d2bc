function results = focused_transducer(varargin)
%FOCUSED_TRANSDUCER  A 1 MHz focused transducer in water, set up in SI units, at 0.5 and 2 MPa.
%   FOCUSED_TRANSDUCER sets up with BEAMSTEP_PROBLEM a circular transducer
%   of 15 mm radius focused at 60 mm, driven at 1 MHz by an 8-cycle burst,
%   in water, marches it with BEAMSTEP_MARCH to 90 mm and prints, through
%   BEAMSTEP_SI, the grid chosen and the focal values in MPa and mm: the
%   largest fundamental on the axis and where it is, the peak positive and
%   negative pressures and the fundamental's intensity there.
%
%   results = FOCUSED_TRANSDUCER(name, value, ...) with
%     'pressures'  source pressures in Pa ([0.5e6 2e6])
%   results is a struct array of the BEAMSTEP_SI read-backs, one per pressure.
%   Names in any case; a bad option raises beamstep:focused_transducer:badOption
%   or bad<Option> (BEAMSTEP_OPTIONS).
%
%   The modules and march/ must be on the path; scripts/example.sh builds
%   them and runs this example.
%
%   See also beamstep_problem, beamstep_si, beamstep_march, focused_beam.
optionTable = {'pressures', [0.5e6 2e6], 'vector'};
options = beamstep_options('focused_transducer', optionTable, varargin);
for k = 1:numel(options.pressures)
  problem = beamstep_problem('frequency', 1e6, 'radius', 0.015, 'focalLength', 0.06, ...
                             'pressure', options.pressures(k), 'medium', 'water');
  result = beamstep_march(problem.source, problem.medium, problem.grid, problem.options{:}, 'progress', false);
  si = beamstep_si(problem, result);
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
  results(k) = si; %#ok<AGROW>
end
end

function text = warned(result)
% The march's warnings, if any.
text = '';
if ~isempty(result.warnings)
  text = ['; warned: ' strjoin(result.warnings, ', ')];
end
end
