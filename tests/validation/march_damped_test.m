function march_damped_test()
%MARCH_DAMPED_TEST  'dampEvery': implicit quarter steps of diffraction, bit for bit where they are not asked.
%   1. 'dampEvery', 0 has the bits of a march without the option (field
%      and every record), for every splitting and both frames; so has any
%      'dampEvery' with the implicit scheme, which damps at every step.
%   2. Against a plain loop of module calls (diffraction alone, Lie, both
%      frames, with and without the graded near field): step n, a multiple
%      of m, runs every diffraction row of fraction f as four Orberok calls
%      of f/4 (fixed frame: at the position -f ds/4 that makes the geometry
%      factor 1; spreading: at the quarters' own starts), the other steps
%      Orbetane as ever. A step that starts inside the near field's reach
%      keeps its graded Crank-Nicolson rows, a multiple of m or not.
%   3. A march split in two and continued with the option has the bits of
%      the whole (global step numbers: the same steps are damped), for
%      every splitting and both frames, all terms on; with checkpoints
%      every 2 steps it is unchanged, its last checkpoint continued and the
%      same command with 'resume' give the whole's bits, and a resume with
%      another 'dampEvery' is refused (badResume).
%   4. Bad values are refused with beamstep:march:badDampEvery.
%   Under valgrind parts 1 and 3 take the joined splitting in the
%   spreading frame only.
grid = beamstep_grid((0:299)'/40, (0:40)*0.2);
source = beamstep_gaussian(grid, @(tau) beamstep_burst(tau, 1, 3, 1, 1.5), 1);
medium = struct('K', 0.5, 'delta', 0.004, 'N', 1.5, 'theta', 0.05, 'C', 0.002);
steps = 7;
distance = 0.9;
ds = distance/steps;
shockWarning = warning('off', 'beamstep:march:sigmaStepShock');   % 7 steps are few: the bits are the point
restoreShock = onCleanup(@() warning(shockWarning));
records = {'harmonics', 2, 'analysis', [0.5 7], 'progress', false, 'waveformsAt', ds*[1.8 4], 'fieldsAt', ds*2.6};
plain = [{'distance', distance, 'steps', steps}, records];
frames = {'fixed', 'spreading'};
splittings = beamstep_splitting();
if under_valgrind()   % each call 20-150 times slower: the joined splitting in the spreading frame
  [splittings, frames] = deal({'strang-nonlinear-outer'}, {'spreading'});
end

% 1. Off: 0, and the implicit scheme.
for splitting = splittings
  for frame = frames
    common = [plain, {'splitting', splitting{1}, 'frame', frame{1}}];
    label = sprintf('%s, %s', splitting{1}, frame{1});
    expect_same(beamstep_march(source, medium, grid, common{:}, 'dampEvery', 0), ...
                beamstep_march(source, medium, grid, common{:}), [label ', dampEvery 0']);
    implicit = [common, {'scheme', 'implicit'}];
    expect_same(beamstep_march(source, medium, grid, implicit{:}, 'dampEvery', 2), ...
                beamstep_march(source, medium, grid, implicit{:}), [label ', implicit, dampEvery 2']);
    damped = beamstep_march(source, medium, grid, common{:}, 'dampEvery', 3);
    if same_bits(damped.field, beamstep_march(source, medium, grid, common{:}).field)
      error('beamstep:validation', '%s: dampEvery 3 changed nothing', label);
    end
  end
end
fprintf(['  dampEvery 0, and any with the implicit scheme: the bits of no option (%d splittings x %d frames); ' ...
         'dampEvery 3 with Crank-Nicolson differs\n'], numel(splittings), numel(frames));

% 2. A plain loop of module calls.
diffractionOnly = struct('K', 0.5, 'delta', 0, 'N', 0);
coefficient = 4*diffractionOnly.K*grid.dtau;
cases = {3, 'fixed', 0; 3, 'spreading', 0; 2, 'fixed', 0.5; 2, 'spreading', 0.5; 1, 'fixed', 0};
for c = 1:size(cases, 1)
  [every, frame, reach] = cases{c, :};
  marched = beamstep_march(source, diffractionOnly, grid, 'distance', distance, 'steps', steps, ...
                           'splitting', 'lie', 'frame', frame, 'nearField', reach, 'dampEvery', every, 'progress', false);
  p = source;
  p(1) = p(1);   % a copy of its own: the modules write in place
  sigma = 0;
  for n = 1:steps
    start = sigma;
    m = 1;
    if reach > 0 && start < reach
      m = max(1, min(4, ceil((reach/(start + ds/2))^2)));
    end
    for j = 1:m   % the graded rows of fraction 1/m, offsets (j - 1)/m
      offset = (j - 1)*(1/m);
      if mod(n, every) == 0 && ~(reach > 0 && start < reach)
        quarter = (1/m)/4;
        for q = 0:3
          step = quarter*ds;
          position = -step;
          if strcmp(frame, 'spreading')
            position = start + (offset + q*quarter)*ds;
          end
          Orberok(int32(grid.rows), int32(grid.cols), position, step, coefficient, grid.dr, p);
        end
      else
        step = (1/m)*ds;
        position = -step/2;
        if strcmp(frame, 'spreading')
          position = start + offset*ds;
        end
        Orbetane(int32(grid.rows), int32(grid.cols), position, step, coefficient, grid.dr, p);
      end
    end
    sigma = start + ds;
  end
  if ~same_bits(marched.field, p)
    error('beamstep:validation', 'dampEvery %d, %s frame, nearField %g: the march differs from the plain loop', ...
          every, frame, reach);
  end
end
fprintf('  against a plain loop of Orbetane/Orberok calls (%d cases: both frames, near field graded, not damped): bit for bit\n', ...
        size(cases, 1));

% 3. Continued, checkpointed, resumed.
scratch = tempname();
mkdir(scratch);
removeScratch = onCleanup(@() remove_folder(scratch));
file = fullfile(scratch, 'damped.checkpoint');
compared = 0;
for splitting = splittings
  for frame = frames
    common = [records, {'splitting', splitting{1}, 'frame', frame{1}, 'dampEvery', 3}];
    label = sprintf('%s, %s, dampEvery 3', splitting{1}, frame{1});
    whole = beamstep_march(source, medium, grid, common{:}, 'distance', distance, 'steps', steps);
    for k = [2 3 4]
      first = beamstep_march(source, medium, grid, common{:}, 'distance', distance_of(k, ds), 'steps', k, ...
                             'continuable', true, 'waveformsAt', upto(ds*[1.8 4], k, ds, true), ...
                             'fieldsAt', upto(ds*2.6, k, ds, true));
      rest = beamstep_march(first, medium, grid, common{:}, 'steps', steps - k, ...
                            'waveformsAt', upto(ds*[1.8 4], k, ds, false), 'fieldsAt', upto(ds*2.6, k, ds, false));
      expect_same(rest, whole, sprintf('%s, split after step %d', label, k));
      compared = compared + 1;
    end
    checkpointed = [common, {'distance', distance, 'steps', steps, 'checkpoint', file, 'checkpointEvery', 2}];
    expect_same(beamstep_march(source, medium, grid, checkpointed{:}), whole, [label ', with checkpoints']);
    state = beamstep_checkpoint(file);   % the last one, at step 6
    continued = beamstep_march(state, medium, grid, common{:}, 'steps', steps - state.steps, 'waveformsAt', [], ...
                               'fieldsAt', []);
    for name = {'field', 'sigmas', 'peakPositive', 'peakNegative', 'harmonics'}
      if ~same_bits(real(continued.(name{1})), real(whole.(name{1}))) || ...
         ~same_bits(imag(continued.(name{1})), imag(whole.(name{1})))
        error('beamstep:validation', '%s: the checkpoint at step %d continued: %s differs', label, state.steps, name{1});
      end
    end
    expect_same(beamstep_march(source, medium, grid, checkpointed{:}, 'resume', true), whole, [label ', resumed']);
    other = checkpointed;
    other{find(strcmp(other, 'dampEvery')) + 1} = 2;
    expect_refused('badResume', @() beamstep_march(source, medium, grid, other{:}, 'resume', true), ...
                   [label ', resumed with dampEvery 2'], 'dampEvery');
    other{find(strcmp(other, 'dampEvery')) + 1} = 0;   % a setting the checkpoint holds and the march not
    expect_refused('badResume', @() beamstep_march(source, medium, grid, other{:}, 'resume', true), ...
                   [label ', resumed with dampEvery 0'], 'dampEvery');
    delete(file);
  end
end
% With the implicit scheme the option does nothing: its checkpoint resumes
% without it, to the same bits.
implicit = [records, {'scheme', 'implicit', 'distance', distance, 'steps', steps}];
whole = beamstep_march(source, medium, grid, implicit{:});
beamstep_march(source, medium, grid, implicit{:}, 'dampEvery', 3, 'checkpoint', file, 'checkpointEvery', 2);
expect_same(beamstep_march(source, medium, grid, implicit{:}, 'checkpoint', file, 'checkpointEvery', 2, ...
                           'resume', true), whole, 'implicit, a checkpoint with dampEvery 3 resumed without it');
delete(file);
fprintf(['  split and continued (%d marches), checkpointed every 2 steps, continued from the last checkpoint ' ...
         'and resumed, dampEvery 3: the bits of the whole; a resume with another dampEvery (2 or 0) refused, ' ...
         'naming it; implicit: resumed without it\n'], compared);

% 4. Refused values.
bad = {-1, 1.5, NaN, Inf, [1 2], 'x', true, 1i};
shown = {'-1', '1.5', 'NaN', 'Inf', '[1 2]', '''x''', 'true', '1i'};
for k = 1:numel(bad)
  expect_refused('badDampEvery', @() beamstep_march(source, medium, grid, plain{:}, 'dampEvery', bad{k}), ...
                 ['dampEvery ' shown{k}]);
end
fprintf('  refused: negative, fractional, NaN, Inf, a vector, text, logical, complex\n');
end

function sigmas = upto(sigmas, k, ds, firstPart)
% The record sigmas whose nearest step end is one of the first k steps (or, not firstPart, after them).
if firstPart
  sigmas = sigmas(round(sigmas/ds) <= k);
else
  sigmas = sigmas(round(sigmas/ds) > k);
end
end

function d = distance_of(k, ds)
% A distance whose k steps are ds to the bit.
d = k*ds;
for nudge = [0 1 -1 2 -2]
  if (d + nudge*eps(d))/k == ds
    d = d + nudge*eps(d);
    return;
  end
end
error('beamstep:validation', 'no distance of %d steps of %.17g', k, ds);
end

function expect_refused(what, call, label, named)
% The call raises beamstep:march:<what>, its message naming `named` if given.
identifier = '';
message = '';
try
  call();
catch caught
  identifier = caught.identifier;
  message = caught.message;
end
if ~strcmp(identifier, ['beamstep:march:' what])
  error('beamstep:validation', '%s: expected beamstep:march:%s, got "%s"', label, what, identifier);
end
if nargin > 3 && isempty(strfind(message, named))
  error('beamstep:validation', '%s: the message does not name %s: %s', label, named, message);
end
end

function expect_same(a, b, label)
% The field and every record, bit for bit, naming what differs.
names = {'field', 'sigma', 'steps', 'stepSize', 'sigmas', 'peakPositive', 'peakNegative', 'harmonics', ...
         'waveforms', 'waveformSigmas', 'fields', 'fieldSigmas'};
for k = 1:numel(names)
  x = a.(names{k});
  y = b.(names{k});
  if ~(isequal(size(x), size(y)) && same_bits(real(x), real(y)) && same_bits(imag(x), imag(y)))
    error('beamstep:validation', '%s: %s differs', label, names{k});
  end
end
end

function same = same_bits(a, b)
% The same doubles, bit for bit, in the same shape.
same = isequal(size(a), size(b)) && isequal(typecast(double(a(:)), 'uint64'), typecast(double(b(:)), 'uint64'));
end

function remove_folder(folder)
% The scratch folder and its files.
if exist('confirm_recursive_rmdir', 'builtin') || exist('confirm_recursive_rmdir', 'file')
  confirm_recursive_rmdir(false, 'local');   % Octave asks before a recursive rmdir
end
rmdir(folder, 's');
end
