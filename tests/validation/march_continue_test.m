function march_continue_test()
%MARCH_CONTINUE_TEST  A march split in two and continued has the bits of the whole march.
%   1. For every splitting of BEAMSTEP_SPLITTING, both frames and both
%      schemes, with all terms on (relaxation too): a march of 7 steps to
%      sigma = 0.9 against its first k steps continued by the other 7 - k,
%      for every k = 1 ... 6, and against three parts (2 + 3 + 2 steps)
%      (under valgrind one frame and scheme, k = 4).
%      The field, sigma, the step size and every record (sigmas, peaks,
%      harmonics, waveforms and fields asked on either side of the split)
%      must have the bits of the whole. The first part is a march of k
%      steps whose step, distance/k, is the whole's 0.9/7 to the bit; the
%      continuation carries it. A splitting that joins sub-steps across
%      steps keeps the pending part ('continuable'), and the split then
%      joins as the whole march does.
%   2. The step carried, not recomputed: continuing with 'distance' 0.9
%      (the step (0.9 - sigma_k)/(7 - k)) misses the whole's bits at some
%      split; the count is printed.
%   3. The previous result is left as it was; a struct that is not a
%      result, records at or before the start, another harmonic count and
%      a distance short of the start are refused with their identifiers.
grid = beamstep_grid((0:299)'/40, (0:40)*0.2);
source = beamstep_gaussian(grid, @(tau) beamstep_burst(tau, 1, 3, 1, 1.5), 1);
medium = struct('K', 0.5, 'delta', 0.004, 'N', 1.5, 'theta', 0.05, 'C', 0.002);
steps = 7;
distance = 0.9;
ds = distance/steps;
% Seven steps are too few for the shock (the march says so); the bits are the point here.
shockWarning = warning('off', 'beamstep:march:sigmaStepShock');
restoreShock = onCleanup(@() warning(shockWarning));
records = {'harmonics', 2, 'analysis', [0.5 7], 'progress', false};
waveformsAt = ds*[1.8 4 7];   % each at or before its nearest step end, so that
fieldsAt = ds*[2.6 6];         % a part that ends there may take it

% 1. Split in two (and in three), every splitting, frame and scheme
% (under valgrind, where each call is 20-150 times slower: the spreading
% frame and Crank-Nicolson, split after step 4, the maps after step 4).
frames = {'fixed', 'spreading'};
schemes = {'crank-nicolson', 'implicit'};
splits = 1:steps - 1;
if under_valgrind()
  [frames, schemes, splits] = deal({'spreading'}, {'crank-nicolson'}, 4);
end
compared = 0;
recomputedMissed = 0;
for splitting = beamstep_splitting()
  for frame = frames
    for scheme = schemes
      common = [records, {'splitting', splitting{1}, 'frame', frame{1}, 'scheme', scheme{1}}];
      label = sprintf('%s, %s, %s', splitting{1}, frame{1}, scheme{1});
      whole = beamstep_march(source, medium, grid, common{:}, 'distance', distance, 'steps', steps, ...
                             'waveformsAt', waveformsAt, 'fieldsAt', fieldsAt);
      for k = splits
        first = first_part(source, medium, grid, common, k, ds, waveformsAt, fieldsAt);
        before = first.field;
        rest = beamstep_march(first, medium, grid, common{:}, 'steps', steps - k, ...
                              'waveformsAt', after(waveformsAt, k, ds), 'fieldsAt', after(fieldsAt, k, ds));
        expect_same(rest, whole, sprintf('%s, split after step %d', label, k));
        if ~same_bits(first.field, before)
          error('beamstep:validation', '%s: continuing wrote the previous result''s field', label);
        end
        compared = compared + 1;
        recomputed = beamstep_march(first, medium, grid, common{:}, 'distance', distance, 'steps', steps - k, ...
                                    'waveformsAt', after(waveformsAt, k, ds), 'fieldsAt', after(fieldsAt, k, ds));
        recomputedMissed = recomputedMissed + ~same_result(recomputed, whole);
      end
      one = first_part(source, medium, grid, common, 2, ds, waveformsAt, fieldsAt);
      two = beamstep_march(one, medium, grid, common{:}, 'steps', 3, 'continuable', true, ...
                           'waveformsAt', between(waveformsAt, 2, 5, ds), 'fieldsAt', between(fieldsAt, 2, 5, ds));
      three = beamstep_march(two, medium, grid, common{:}, 'steps', 2, ...
                             'waveformsAt', after(waveformsAt, 5, ds), 'fieldsAt', after(fieldsAt, 5, ds));
      expect_same(three, whole, sprintf('%s, in three parts', label));
      compared = compared + 1;
    end
  end
end
fprintf(['  split and continued: %d marches (%d splittings x %d frames x %d schemes, splits after steps %s ' ...
         'of 7 and one in three), field and every record bit for bit\n'], compared, numel(beamstep_splitting()), ...
        numel(frames), numel(schemes), mat2str(splits));
fprintf(['  the step recomputed from ''distance'' instead of carried: %d of %d continuations miss the ' ...
         'whole''s bits\n'], recomputedMissed, compared - numel(frames)*numel(schemes)*numel(beamstep_splitting()));
if recomputedMissed == 0
  error('beamstep:validation', 'no split shows why the step is carried: the negative control has no power');
end

% 1b. Map records follow on too: every 2 steps, split at a mapped step.
maps = {'maps', {'peakPositive', 'intensity', 'harmonics'}, 'mapEvery', 2, 'mapHarmonics', 2};
common = [records, maps];
whole = beamstep_march(source, medium, grid, common{:}, 'distance', distance, 'steps', steps);
mappedSplits = [2 4 6];
if under_valgrind()
  mappedSplits = 4;
end
for k = mappedSplits
  first = first_part(source, medium, grid, common, k, ds, [], []);
  rest = beamstep_march(first, medium, grid, common{:}, 'steps', steps - k);
  expect_same(rest, whole, sprintf('maps, split after step %d', k));
  for name = {'sigmas', 'steps', 'peakPositive', 'intensity', 'harmonics'}
    x = rest.maps.(name{1});
    y = whole.maps.(name{1});
    if ~(same_bits(real(x), real(y)) && same_bits(imag(x), imag(y)))
      error('beamstep:validation', 'maps, split after step %d: maps.%s differs from the whole march''s', k, name{1});
    end
  end
end
fprintf('  maps every 2 steps, split after steps %s: the maps of the whole, bit for bit\n', mat2str(mappedSplits));

% 3. What a continuation leaves alone, and what it refuses.
first = first_part(source, medium, grid, records, 3, ds, [], []);
noHarmonics = {'progress', false};
mapped = first_part(source, medium, grid, [records, maps], 2, ds, [], []);
refused = {
  'badContinue', @() beamstep_march(struct('field', source), medium, grid, records{:})
  'badContinue', @() beamstep_march(first, medium, grid, noHarmonics{:})
  'badRecord',   @() beamstep_march(first, medium, grid, records{:}, 'waveformsAt', first.sigma)
  'badRecord',   @() beamstep_march(first, medium, grid, records{:}, 'fieldsAt', 0.1)
  'badDistance', @() beamstep_march(first, medium, grid, records{:}, 'distance', first.sigma)
  'badContinue', @() beamstep_march(mapped, medium, grid, records{:}, 'maps', 'intensity')
};
for c = 1:size(refused, 1)
  identifier = '';
  try
    refused{c, 2}();
  catch caught
    identifier = caught.identifier;
  end
  if ~strcmp(identifier, ['beamstep:march:' refused{c, 1}])
    error('beamstep:validation', 'case %d: expected beamstep:march:%s, got "%s"', c, refused{c, 1}, identifier);
  end
end
fprintf(['  refused: a struct that is not a result, another harmonic count, records at or before the start, ' ...
         'a distance short of it, other maps\n']);
end

function first = first_part(source, medium, grid, common, k, ds, waveformsAt, fieldsAt)
% The first k steps of the whole march: a march of k steps whose step
% distance/k is ds to the bit (the nearest double to k*ds, or a neighbour).
d = k*ds;
for nudge = [0 1 -1 2 -2]
  candidate = d + nudge*eps(d);
  if candidate/k == ds
    d = candidate;
    break;
  end
end
if d/k ~= ds
  error('beamstep:validation', 'no distance of %d steps of %.17g', k, ds);
end
first = beamstep_march(source, medium, grid, common{:}, 'distance', d, 'steps', k, 'continuable', true, ...
                       'waveformsAt', before_end(waveformsAt, k, ds), 'fieldsAt', before_end(fieldsAt, k, ds));
end

function sigmas = before_end(sigmas, k, ds)
% The record sigmas whose nearest step end is one of the first k.
sigmas = sigmas(round(sigmas/ds) <= k);
end

function sigmas = after(sigmas, k, ds)
% The record sigmas whose nearest step end lies after step k.
sigmas = sigmas(round(sigmas/ds) > k);
end

function sigmas = between(sigmas, k, m, ds)
% The record sigmas whose nearest step end is one of steps k+1 ... m.
sigmas = sigmas(round(sigmas/ds) > k & round(sigmas/ds) <= m);
end

function same = same_result(a, b)
% The field and every record, bit for bit.
names = {'field', 'sigma', 'steps', 'stepSize', 'sigmas', 'peakPositive', 'peakNegative', 'harmonics', ...
         'waveforms', 'waveformSigmas', 'fields', 'fieldSigmas'};
same = true;
for k = 1:numel(names)
  x = a.(names{k});
  y = b.(names{k});
  same = same && isequal(size(x), size(y)) && same_bits(real(x), real(y)) && ...
         same_bits(imag(x), imag(y));
end
end

function expect_same(a, b, label)
% The continued march against the whole, naming what differs.
names = {'field', 'sigma', 'steps', 'stepSize', 'sigmas', 'peakPositive', 'peakNegative', 'harmonics', ...
         'waveforms', 'waveformSigmas', 'fields', 'fieldSigmas'};
for k = 1:numel(names)
  x = a.(names{k});
  y = b.(names{k});
  if ~(isequal(size(x), size(y)) && same_bits(real(x), real(y)) && same_bits(imag(x), imag(y)))
    error('beamstep:validation', '%s: %s differs from the whole march''s', label, names{k});
  end
end
end

function same = same_bits(a, b)
% The same doubles, bit for bit, in the same shape.
same = isequal(size(a), size(b)) && isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
end
