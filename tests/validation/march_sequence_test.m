function march_sequence_test()
%MARCH_SEQUENCE_TEST  The splitting table, its rules, and the march's bits against a plain loop.
%   1. The tables of BEAMSTEP_SPLITTING: each term's rows cover the step
%      once, in order (offsets the sum of the fractions before); Strang is
%      symmetric (a term and its interval mirrored about the middle of the
%      step), Lie runs each term once over the whole step.
%      'strang-nonlinear-outer' is symmetric too, with its nonlinear
%      halves outermost and joined.
%   2. The rules of BEAMSTEP_SUBSTEPS on tables made here: a start sequence
%      replaces the first steps only; a join runs the last sub-step of a
%      step and the first of the next as one call, in the later step (the
%      earlier one returns what its field owes), only where both steps
%      allow it, and never past the last step.
%   3. BEAMSTEP_MARCH gives, bit for bit, the field and the records of a
%      plain loop of module calls written out below for every frame, scheme
%      and splitting, with all three terms on: 7 steps to sigma = 0.9, so that the
%      sum of the steps (the sigma each step starts from) differs from n*ds.
%      The loop states the arithmetic: the spreading frame's nonlinear
%      coefficient N*(log1p(h/(1+s))/h) over each sub-step [s, s+h], the
%      second Strang half from s = start + ds/2; the fixed frame's
%      diffraction position -ds/2 (Orbetane) or -ds (Orberok).

% 1. The tables.
names = beamstep_splitting();
expected = {'strang', 2, {'absorption', 'relaxation', 'nonlinear', 'diffraction', 'nonlinear', 'relaxation', 'absorption'}, {}; ...
            'lie', 1, {'diffraction', 'nonlinear', 'absorption', 'relaxation'}, {}; ...
            'strang-nonlinear-outer', 2, {'nonlinear', 'absorption', 'relaxation', 'diffraction', ...
                                          'relaxation', 'absorption', 'nonlinear'}, {'nonlinear'}};
if ~isequal(names, expected(:, 1).')
  error('beamstep:validation', 'the splittings are %s', strjoin(names, ', '));
end
for k = 1:size(expected, 1)
  s = beamstep_splitting(expected{k, 1});
  terms = s.sequence(:, 1).';
  offsets = [s.sequence{:, 2}];
  fractions = [s.sequence{:, 3}];
  if ~strcmp(s.name, expected{k, 1}) || s.order ~= expected{k, 2} || ~isequal(terms, expected{k, 3}) || ...
     ~isempty(s.start) || ~isequal(s.join, expected{k, 4})
    error('beamstep:validation', 'the %s table is not A/2 R/2 N/2 D N/2 R/2 A/2, D N A R or N/2 A/2 R/2 D R/2 A/2 N/2', ...
          expected{k, 1});
  end
  for term = unique(terms)
    rows = strcmp(terms, term{1});
    if ~isequal(offsets(rows), [0 cumsum(fractions(find(rows, sum(rows) - 1)))]) || sum(fractions(rows)) ~= 1
      error('beamstep:validation', '%s: the %s sub-steps do not cover the step once, in order', s.name, term{1});
    end
  end
  if s.order == 2 && (~isequal(terms, fliplr(terms)) || ~isequal(offsets + fractions, 1 - fliplr(offsets)))
    error('beamstep:validation', 'the %s table is not symmetric', s.name);
  end
end
try
  beamstep_splitting('Strang');
  error('beamstep:validation', 'an unknown splitting was accepted');
catch caught
  if ~strcmp(caught.identifier, 'beamstep:splitting:badName')
    rethrow(caught);
  end
end
fprintf(['  tables: strang (A/2 R/2 N/2 D N/2 R/2 A/2, symmetric), lie (D N A R), strang-nonlinear-outer ' ...
         '(N/2 A/2 R/2 D R/2 A/2 N/2, symmetric, N joined); each term covers its step once\n']);

% 2. Start sequences and joins, on tables made here.
strang = beamstep_splitting('strang');
if ~isequal(beamstep_substeps(strang, 1, 3), strang.sequence) || ...
   ~isequal(beamstep_substeps(strang, 2, 3, [true true]), strang.sequence)
  error('beamstep:validation', 'a table without start or join rules is not run as it stands');
end
started = strang;
started.start = {{'diffraction', 0, 1}};
if ~isequal(beamstep_substeps(started, 1, 3), {'diffraction', 0, 1}) || ...
   ~isequal(beamstep_substeps(started, 2, 3), strang.sequence)
  error('beamstep:validation', 'the start sequence is not run in the first step alone');
end
joined = strang;
joined.join = {'absorption'};
owing = strang.sequence(1:end - 1, :);           % A/2 left to the next step, which runs
joining = strang.sequence;                       % it with its own A/2 as one call of A
joining(1, 2:3) = {-1/2, 1};                     % from half a step before its start
both = joining(1:end - 1, :);
half = strang.sequence(end, :);
none = cell(0, 3);
cases = {1, [false true], owing, half; 2, [true true], both, half; 3, [true true], joining, none; ...
         2, [false true], owing, half; 2, [true false], joining, none; 3, [false false], strang.sequence, none; ...
         1, [true false], strang.sequence, none};
for c = 1:size(cases, 1)
  [sequence, owed] = beamstep_substeps(joined, cases{c, 1}, 3, cases{c, 2});
  if ~isequal(sequence, cases{c, 3}) || ~isequal(owed, cases{c, 4})
    error('beamstep:validation', 'join rule: step %d of 3 with permission %s', cases{c, 1}, mat2str(cases{c, 2}));
  end
end
lie = beamstep_splitting('lie');
lie.join = {'absorption'};                       % D N A | D N A: nothing of one term meets
if ~isequal(beamstep_substeps(lie, 2, 3, [true true]), lie.sequence)
  error('beamstep:validation', 'a join was made between sub-steps of different terms');
end
fprintf('  rules: the start sequence in its steps alone; joins only where both steps allow and terms meet\n');

% 3. The march against a plain loop of module calls, bit for bit.
grid = beamstep_grid((0:299)'/40, (0:40)*0.2);
source = beamstep_gaussian(grid, @(tau) beamstep_burst(tau, 1, 3, 1, 1.5), 1);
medium = struct('K', 0.5, 'delta', 0.004, 'N', 1.5);
steps = 7;
ds = 0.9/steps;
frames = {'fixed', 'spreading'};
schemes = {'crank-nicolson', @Orbetane, @Mullotane, -ds/2; 'implicit', @Orberok, @Mullrok, -ds};
compared = 0;
% Seven steps are too few for the shock (the march says so); the bits are the point here.
shockWarning = warning('off', 'beamstep:march:sigmaStepShock');
restoreShock = onCleanup(@() warning(shockWarning));
for f = 1:numel(frames)
  for m = 1:size(schemes, 1)
    [scheme, diffract, absorb, fixedPosition] = schemes{m, :};
    for splitting = {'strang', 'lie'}
      result = beamstep_march(source, medium, grid, 'frame', frames{f}, 'scheme', scheme, ...
                              'splitting', splitting{1}, 'distance', 0.9, 'steps', steps, ...
                              'waveformsAt', 0.4, 'progress', false);
      p = source;
      p(1) = p(1);
      sigma = 0;
      sigmas = zeros(1, steps + 1);
      peaks = zeros(1, steps + 1);
      peaks(1) = max(p(:, 1));
      for n = 1:steps
        start = sigma;
        if strcmp(frames{f}, 'fixed')
          position = fixedPosition;
          halves = [medium.N, medium.N];
          whole = medium.N;
        else
          position = start;
          halves = medium.N*[log1p((ds/2)/(1 + start))/(ds/2), log1p((ds/2)/(1 + (start + ds/2)))/(ds/2)];
          whole = medium.N*(log1p(ds/(1 + start))/ds);
        end
        if strcmp(splitting{1}, 'strang')
          absorb(grid.rows, grid.cols, medium.delta, grid.dtau, ds/2, p);
          p = nonlinear_step(p, halves(1), grid.dtau, ds/2);
          diffract(grid.rows, grid.cols, position, ds, 4*medium.K*grid.dtau, grid.dr, p);
          p = nonlinear_step(p, halves(2), grid.dtau, ds/2);
          absorb(grid.rows, grid.cols, medium.delta, grid.dtau, ds/2, p);
        else
          diffract(grid.rows, grid.cols, position, ds, 4*medium.K*grid.dtau, grid.dr, p);
          p = nonlinear_step(p, whole, grid.dtau, ds);
          absorb(grid.rows, grid.cols, medium.delta, grid.dtau, ds, p);
        end
        sigma = start + ds;
        sigmas(n + 1) = sigma;
        peaks(n + 1) = max(p(:, 1));
        if n == 3
          waveform = p(:, 1) + 0;   % a copy: the modules write into p in place
        end
      end
      label = sprintf('%s frame, %s, %s', frames{f}, scheme, splitting{1});
      if ~isequal(typecast(result.field(:), 'uint64'), typecast(p(:), 'uint64')) || ...
         ~isequal(typecast(result.sigmas, 'uint64'), typecast(sigmas, 'uint64')) || ...
         ~isequal(typecast(result.peakPositive, 'uint64'), typecast(peaks, 'uint64')) || ...
         ~isequal(typecast(result.waveforms, 'uint64'), typecast(waveform, 'uint64'))
        error('beamstep:validation', '%s: the march does not give the bits of the plain loop', label);
      end
      compared = compared + 1;
    end
  end
end
if sigmas(end) == steps*ds
  error('beamstep:validation', 'the case does not tell the sum of the steps from n*ds');
end
fprintf('  %d marches (frames x schemes x splittings): the bits of the plain loop\n', compared);
end
