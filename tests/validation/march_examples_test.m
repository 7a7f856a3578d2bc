function march_examples_test()
%MARCH_EXAMPLES_TEST  The examples of examples/ run at small sizes; what they print is checked.
%   Each example runs with few steps (or samples) and no figure file; the
%   numbers it prints must be those it returns, and must hold what the
%   example shows: the beam and the plane wave close to their exact
%   solutions, the focused beam's peak near its focus at about its gain, the
%   transducer's paraxial gain k a^2/(2 d) of the 60 mm focus it names, and
%   the sweep's second harmonic growing as the square of a small amplitude.
state = warning('off', 'all');   % short marches: the step warnings are expected
restore = onCleanup(@() warning(state));
beam();
plane_wave();
focused();
transducer();
sweep();
fprintf('march_examples_test: passed\n');
end

function beam()
text = evalc('result = beam_march(''steps'', 20, ''figure'', '''');');
shown = numbers(text, 'on-axis error at sigma = (\S+): max\|numerical - analytic\| / max\|analytic\| = (\S+)');
check(isequal(size(shown), [3 2]) && all(abs(shown(:, 1).' - [0.25 0.5 1]) < 1e-12), text, 'beam_march: the distances printed');
check(all(abs(shown(:, 2).' - result.onAxisErrors) <= 0.005*result.onAxisErrors), text, 'beam_march: the errors printed');
check(all(result.onAxisErrors < 4e-3), text, 'beam_march: far from the exact beam');
end

function plane_wave()
text = evalc('result = plane_wave_burgers(''samples'', 64, ''steps'', 60, ''figure'', '''');');
rows = regexp(text, 'Gol''dberg number +(\d+): [^:]*: +([^\n]*)', 'tokens');
check(numel(rows) == 2, text, 'plane_wave_burgers: two lines of errors');
for g = 1:2
  check(str2double(rows{g}{1}) == result.goldberg(g), text, 'plane_wave_burgers: the Gol''dberg number printed');
  printed = sscanf(rows{g}{2}, '%f').';
  check(all(abs(printed - result.errors(g, :)) <= 0.005*result.errors(g, :)), text, 'plane_wave_burgers: the errors printed');
end
% 64 samples a period: the shock is resolved only at the lower Gol'dberg number.
check(all(result.errors(1, :) < 8e-3) && all(result.errors(2, :) < 0.1), text, 'plane_wave_burgers: far from Burgers'' solution');
end

function focused()
text = evalc('result = focused_beam(''steps'', 40, ''figure'', '''', ''progress'', false);');
shown = numbers(text, 'peak positive pressure on axis (\S+) at sigma = (\S+), peak negative (\S+)');
[peak, at] = max(result.peakPositive);
check(isequal(size(shown), [1 3]) && abs(shown(1) - peak) < 1e-3 && abs(shown(2) - result.sigmas(at)) < 1e-3 && ...
      abs(shown(3) - min(result.peakNegative)) < 1e-3, text, 'focused_beam: the peaks printed');
% Gain 5 at sigma = 1: the nonlinear peak p+ lies before the focus, at more than twice the gain.
check(shown(2) > 0.7 && shown(2) < 1 && shown(1) > 10 && shown(1) < 15 && shown(3) < -4, text, ...
      'focused_beam: the peak is not that of a gain-5 focus');
end

function transducer()
text = evalc('results = focused_transducer(''pressures'', 0.5e6, ''figure'', '''');');
shown = numbers(text, 'linear gain (\S+)\)');
k = 2*pi*1e6/1482;   % 1 MHz in water
check(numel(shown) == 1 && abs(shown - k*0.015^2/(2*0.06)) < 0.006, text, 'focused_transducer: the gain of its focus');
% The focal region crossed in at least 25 G steps a unit of sigma (1.5 d).
steps = numbers(text, '(\d+) steps to');
check(numel(steps) == 1 && steps >= 25*shown*1.5, text, 'focused_transducer: too few steps for its focal gain');
peaks = numbers(text, 'p\+ (\S+) MPa at (\S+) mm, p- (\S+) MPa at (\S+) mm');
f = results(1).focus;
check(isequal(size(peaks), [1 4]) && all(abs(peaks - [f.peakPositive f.peakPositiveZ f.peakNegative f.peakNegativeZ]) < 0.06), ...
      text, 'focused_transducer: the peaks printed');
check(peaks(2) > 45 && peaks(2) < 60 && peaks(1) > 4 && peaks(1) < 8, text, 'focused_transducer: no focus near 60 mm');
end

function sweep()
% No plain loop after the sweep: the sweep test holds parallel and serial bits.
text = evalc('result = amplitude_sweep(''amplitudes'', [0.25 0.5], ''workers'', 2, ''serial'', false);');
shown = numbers(text, 'amplitude (\S+): peak p\+ (\S+), p- (\S+), largest second harmonic (\S+)');
check(isequal(size(shown), [2 4]) && all(abs(shown(:, 1).' - [0.25 0.5]) < 1e-12) && ...
      all(abs(shown(:, 4).' - result.secondHarmonic) < 1e-3), text, 'amplitude_sweep: the lines printed');
check(~isempty(regexp(text, sprintf('amplitude_sweep: 2 amplitudes by %s on \\d+ workers', result.mode), 'once')), text, ...
      'amplitude_sweep: its first line');
% Quasi-linear: the second harmonic grows as the square of the amplitude.
ratio = result.secondHarmonic(2)/result.secondHarmonic(1);
check(ratio > 3.3 && ratio < 4.2, text, sprintf('amplitude_sweep: the second harmonic grows by %.3g for twice the amplitude', ratio));
end

function values = numbers(text, pattern)
% The numbers of every match of pattern's tokens: a row per match.
tokens = regexp(text, pattern, 'tokens');
values = zeros(numel(tokens), 0);
if ~isempty(tokens)
  values = cellfun(@str2double, vertcat(tokens{:}));
end
end

function check(good, text, what)
if ~good
  error('beamstep:validation', '%s; the example printed:\n%s', what, text);
end
end
