function march_records_test()
%MARCH_RECORDS_TEST  Every record of a march holds the field of its sigma, and owns its storage.
%   The modules overwrite the marched field in place, so a record that
%   shared the field's storage would end up holding a later field. For one
%   record and for several, of waveforms and of fields, with and without
%   nonlinearity, each record is compared bit for bit with an independent
%   march stopped at its sigma (the same step size, so the same bits).
%   Then the final field is stepped in place, as a user may do with it:
%   no record may change.
grid = beamstep_grid((0:79).' / 8, (0:9) * 0.2);
source = beamstep_gaussian(grid, @(tau) beamstep_burst(tau, 1, 4, 1, 2), 0.6);
nonlinear = struct('K', 1, 'delta', 0.01, 'N', 0.5);
linear = struct('K', 1, 'delta', 0.01, 'N', 0);
quiet = {'progress', false};
state = warning('off', 'beamstep:march:outerRadius');   % a 10-column grid is narrow on purpose
cleanup = onCleanup(@() warning(state));
shock = warning('off', 'beamstep:march:sigmaStepShock');   % and its few steps coarse: the records are the point
shockCleanup = onCleanup(@() warning(shock));
steps = 4;                                                % step 1/4: exact sums, so a march
                                                          % to k/4 in k steps has the same bits
% medium, waveformsAt, fieldsAt
cases = {
  nonlinear, 0,         0
  nonlinear, [0 0],     [0 0]
  nonlinear, 0.5,       []
  nonlinear, [0.5 1],   []
  nonlinear, [],        1
  nonlinear, [],        0.25
  nonlinear, [0 0.5 1], [0.25 0.75 1]
  linear,    0,         0
  linear,    1,         1
  linear,    0.75,      []
};
for c = 1:size(cases, 1)
  [medium, waveformsAt, fieldsAt] = cases{c, :};
  result = beamstep_march(source, medium, grid, 'steps', steps, 'waveformsAt', waveformsAt, ...
                          'fieldsAt', fieldsAt, quiet{:});
  check_records(result, source, medium, grid, steps, waveformsAt, fieldsAt, c, 'after the march');
  % The user steps the final field in place: the records must stay as they were.
  stepped = result.field;
  Mullrok(grid.rows, grid.cols, 0.5, grid.dtau, 0.25, stepped);
  Orberok(grid.rows, grid.cols, 0, 0.25, 4*grid.dtau, grid.dr, stepped);
  check_records(result, source, medium, grid, steps, waveformsAt, fieldsAt, c, 'after the final field was stepped');
end
fprintf('march records: %d cases, each record the bits of a march stopped at its sigma, kept when the field is stepped\n', ...
        size(cases, 1));
end

function check_records(result, source, medium, grid, steps, waveformsAt, fieldsAt, c, when)
% Each record against a fresh march to its sigma (the source itself at 0).
for j = 1:numel(waveformsAt)
  expected = field_at(source, medium, grid, steps, waveformsAt(j));
  if ~same_bits(result.waveforms(:, j), expected(:, 1))
    error('beamstep:validation', 'case %d, waveform %d of %d (sigma %g): not the on-axis waveform of its sigma %s', ...
          c, j, numel(waveformsAt), waveformsAt(j), when);
  end
end
for j = 1:numel(fieldsAt)
  expected = field_at(source, medium, grid, steps, fieldsAt(j));
  if ~same_bits(result.fields(:, :, j), expected)
    error('beamstep:validation', 'case %d, field %d of %d (sigma %g): not the field of its sigma %s', ...
          c, j, numel(fieldsAt), fieldsAt(j), when);
  end
end
end

function field = field_at(source, medium, grid, steps, sigma)
% The field of an independent march stopped at sigma, with the same step.
taken = round(sigma*steps);
if taken == 0
  field = source;
  return;
end
stopped = beamstep_march(source, medium, grid, 'distance', taken/steps, 'steps', taken, 'progress', false);
field = stopped.field;
end

function same = same_bits(a, b)
same = isequal(size(a), size(b)) && isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
end
