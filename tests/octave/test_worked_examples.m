% The worked examples of the four steps, called as a user writes them.
% Each field is a matrix whose columns are radial positions.

%% Mullrok, c = 1: the boundary rows take no part; the last column is untouched
p = [9 5; 1 5; 1 5; 1 5; 9 5];
Mullrok(int32(5), int32(2), 1, 1, 1, p);
assert(beamstep_close(p, [9 5; 4/7 5; 5/7 5; 4/7 5; 9 5]), 'beamstep:test:value', mat2str(p));

%% Mullrok, c = 4
p = [0 0; 1 0; 1 0; 1 0; 0 0];
Mullrok(int32(5), int32(2), 2, 1, 2, p);
assert(beamstep_close(p(:, 1), [0; 13/49; 17/49; 13/49; 0]), 'beamstep:test:value', mat2str(p));

%% Mullrok, rowCount = 3: row 2 becomes F/(1 + 2c)
p = [4 8; 3 8; 4 8];
Mullrok(int32(3), int32(2), 0.5, 1, 2, p);
assert(beamstep_close(p, [4 8; 1 8; 4 8]), 'beamstep:test:value', mat2str(p));

%% Mullotane, rowCount = 3, c = 1: the row's own value does not enter
p = [2 0; 3 0; 5 0];
Mullotane(int32(3), int32(2), 1, 1, 1, p);
assert(beamstep_close(p(:, 1), [2; 1.75; 5]), 'beamstep:test:value', mat2str(p));

%% Mullotane, c = 1: the boundary rows feed the right-hand side
p = [0 9; 1 1; 1 1; 1 1; 0 9];
Mullotane(int32(5), int32(2), 1, 1, 1, p);
assert(beamstep_close(p(:, 1), [0; 3/7; 5/7; 3/7; 0]), 'beamstep:test:value', mat2str(p));
assert(isequal(p(:, 2), [9; 1; 1; 1; 9]), 'beamstep:test:value', 'the last column changed');
p = [9 0; 1 0; 1 0; 1 0; 9 0];
Mullotane(int32(5), int32(2), 1, 1, 1, p);
assert(beamstep_close(p(:, 1), [9; 3; 2; 3; 9]), 'beamstep:test:value', mat2str(p));

%% Mullotane, c = 1: a zero interior under a non-zero boundary row
p = [1 0; 0 0; 0 0; 0 0; 0 0];
Mullotane(int32(5), int32(2), 1, 1, 1, p);
assert(beamstep_close(p(:, 1), [1; 15/56; 1/14; 1/56; 0]), 'beamstep:test:value', mat2str(p));

%% Mullotane, c = 4: the negative centre weight changes the sign along the column
p = [0 0; 1 0; 1 0; 1 0; 0 0];
Mullotane(int32(5), int32(2), 4, 1, 1, p);
assert(beamstep_close(p(:, 1), [0; -3/17; 1/17; -3/17; 0]), 'beamstep:test:value', mat2str(p));

%% Orberok: rowCount = 4, colCount = 3, h = 1
p = [7 7 7; 1 0 5; 0 2 5; 9 9 9];
Orberok(int32(4), int32(3), 0.5, 1, 6.25, 1, p);
expected = [7 7 7; 40/59 2/59 5; 432/3481 5780/3481 5; 9 9 9];
assert(beamstep_close(p, expected), 'beamstep:test:value', mat2str(p));

%% Orbetane: rowCount = 4, colCount = 3, h = 1
p = [7 7 7; 1 0 5; 0 2 5; 9 9 9];
Orbetane(int32(4), int32(3), 0.5, 1, 4, 1, p);
expected = [7 7 7; 109/179 8/179 5; 3264/32041 52478/32041 5; 9 9 9];
assert(beamstep_close(p, expected), 'beamstep:test:value', mat2str(p));
