%beamstep_in_place  How the in-place modules update their field in place.
%
%   help beamstep_in_place
%
%   The in-place modules (Orberok, Orbetane, Mullotane, Mullrok,
%   relaxation_step and nonlinear_step_in_place) update the caller's field
%   in place, with no copy, and return nothing. This page says what that asks of the caller:
%   a field that no other variable shares, a field that is a stored matrix,
%   and a field in the shape the sizes say. (nonlinear_step returns a new
%   array and leaves its input alone.)
%
%   Aliasing. In MATLAB and Octave an assignment q = p shares storage until
%   one of the two is written, so a step on q in place changes p as well.
%   Each pattern below was seen in GNU Octave 7.3 and is tested there
%   (tests/octave/test_aliasing.m); MATLAB is expected to behave alike.
%
%     pattern                        a step on the field also changes
%     q = p                          p (and q when p is stepped)
%     q = s.f,  q = c{1}             the struct field, the cell element
%     snapshots kept as snaps{n} = p every snapshot that still shares p
%     s = p(:, 1); in Octave every   s
%       contiguous slice, such as
%       p(:, 1:2) or p(2:4, 1)
%     a wrapper p = step(p),         the caller's p
%       called as q = step(p)
%     a constant matrix in a         the constant: the next call of the
%       function's code,             function starts from the stepped
%       p = [0 1 2 1 0]';            values
%
%   Give the module a field of its own by writing one element just before
%   the call (inside the wrapper, for a wrapper):
%
%       p(1) = p(1);          % p no longer shares its storage
%
%   Keep snapshots in a preallocated array of two or more pages,
%   snaps(:, :, n) = p;, which copies the values (a single page is the whole
%   array, which the assignment replaces and shares), and copy a slice
%   before the next step with  s = p(:, 1); s(1) = s(1);.
%
%   Temporaries. In Octave a range (p = 0:0.1:0.9), a diagonal matrix
%   (2*eye(3), diag(v)), a permutation matrix (I(:, [2 1 3]) of an identity
%   I, the P of lu) and a lazy index (find(x)) are kept in forms of their
%   own and reach a module only as a converted copy, so the step would be
%   lost. The module asks Octave for the field's kind and refuses every kind
%   but a stored matrix with beamstep:<Module>:fieldNotStored; the variable
%   keeps its value. Make such a value a matrix of its own with
%   p = full(p); p(1) = p(1);  (full alone can hand back the dense form that
%   a diagonal or permutation matrix keeps, which the step would then
%   change; p(1) = p(1) alone keeps a diagonal matrix diagonal). A field
%   passed as an expression, such as p + 0, is a new matrix: the module
%   updates it and the result is kept nowhere; p(:) shares p's storage, so
%   p is updated. MATLAB has no such check: whether MATLAB hands some values
%   over as copies could not be tried.
%
%   Shape warning. The field is read as a rowCount-by-colCount matrix in
%   column order whatever its shape, and that stays allowed. But a matrix
%   (or N-D array) whose number of rows is not rowCount (a transposed field,
%   rowCount and colCount swapped, a 1024x256 field given with rowCount
%   1000) is almost certainly a mistake: its columns are not the columns
%   stepped. Such a call is stepped as the sizes say, bit for bit, after the
%   warning beamstep:<Module>:shapeMismatch, which gives both shapes;
%   warning('off', 'beamstep:Mullrok:shapeMismatch') turns it off for
%   Mullrok. Only the row count is compared: a field with more columns than
%   colCount is a larger buffer of the same rows, and vectors of either
%   orientation, N-D arrays whose first dimension is rowCount and calls with
%   no unknowns are never warned about. The warning comes after every check
%   and before the field is written, so with
%   warning('error', 'beamstep:Mullrok:shapeMismatch') the call ends in that
%   error with the field unchanged.
%
%   Example (snapshots of a field stepped three times):
%       p = [0 9; 1 9; 2 9; 1 9; 0 9];
%       p(1) = p(1);                        % a field of its own
%       snaps = zeros(5, 2, 3);
%       for n = 1:3
%           Mullrok(int32(5), int32(2), 1, 1, 1, p);
%           snaps(:, :, n) = p;             % copies the values
%       end
%
%   This file holds help text only.
%
%   See also Orberok, Orbetane, Mullotane, Mullrok, nonlinear_step_in_place, nonlinear_step.
