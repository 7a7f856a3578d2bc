function varargout = Mullrok(varargin)
%Mullrok  One implicit (backward Euler) absorption sub-step, in place.
%
%   Mullrok(rowCount, colCount, factorA, spacing, factorB, field)
%
%   Takes one implicit (backward Euler) step of diffusion along the time axis
%   down every column of the field but the last:
%       x - c*D(x) = v  (the boundary rows count as zero)
%   with mesh ratio c = factorA*factorB / spacing^2, D the second difference
%   down a column and v the column's interior rows. The first and last rows
%   and the last column are left as they are. Returns nothing: call it
%   without an output.
%
%   rowCount  int32 scalar, e.g. int32(512): rows of the field (samples in
%             time); fewer than 3 rows leave the field unchanged
%   colCount  int32 scalar: columns of the field (radial positions); fewer
%             than 2 columns leave the field unchanged
%   factorA   real double: one multiplier of the mesh ratio c
%   spacing   real double, not zero: spacing between rows; enters squared
%   factorB   real double: the other multiplier of c (only factorA*factorB
%             enters)
%   field     real, full double array of at least rowCount*colCount
%             elements, read as a rowCount-by-colCount matrix in column
%             order whatever its shape; updated in place. Elements beyond
%             rowCount*colCount are neither read nor written.
%
%   Only the first element of each scalar argument is used, and inputs after
%   the field are ignored.
%
%   What it steps: with rows at times tau = 0, dtau, 2*dtau, ..., one call is
%   one backward-Euler (implicit) step of length dsigma of
%       dp/dsigma = delta d2p/dtau2
%   down every column but the last, when factorA = delta (the diffusivity),
%   spacing = dtau and factorB = dsigma, so that c = delta*dsigma/dtau^2.
%   The first and last rows count as zero. The equation does not change
%   along the march, so the module has no position argument. The error is
%   of first order in dsigma.
%
%   What delta is for a physical medium (alpha times the range scale) and
%   what p, sigma and tau are physically: docs/physics.md.
%
%   The field is updated in place, with no copy. In MATLAB and Octave an
%   assignment q = p shares storage until one of the two is written, so
%   updating q in place changes p too. The same happens to a struct field
%   (q = s.f), a cell element (q = c{1}), a snapshot kept as snaps{n} = p,
%   a column s = p(:, 1) (Octave shares every contiguous slice, such as
%   p(:, 1:2) or p(2:4, 1)), the caller's variable of a wrapper function
%   p = step(p), and even a constant matrix written into a function's code,
%   such as  p = [0 1 2 1 0]';  whose next call then starts from the
%   overwritten values. Give the module a field of its own by writing one
%   element just before the call (inside the wrapper, for a wrapper):
%
%       p(1) = p(1);          % p no longer shares its storage
%       Mullrok(rowCount, colCount, factorA, spacing, factorB, p);
%
%   Keep snapshots in a preallocated array, snaps(:, :, n) = p;, which
%   copies the values, and copy a slice before the next step with
%   s = p(:, 1); s(1) = s(1);. (Seen in GNU Octave 7.3; MATLAB is expected
%   to behave alike.)
%
%   In Octave a range (0:0.1:0.9), a diagonal matrix (2*eye(3), diag(v)), a
%   permutation matrix or a lazy index (find(x)) reaches the module only as
%   a converted copy, so the step would be lost: it is refused with
%   beamstep:Mullrok:fieldNotStored. Make it a matrix of its own with
%   p = full(p); p(1) = p(1);  (full alone can hand back the dense form
%   that a diagonal or permutation matrix keeps, which the step would then
%   change). A field passed as an expression, such as p + 0, is a new
%   matrix: it is updated, and the result is kept nowhere.
%
%   A field that is a matrix (or N-D array) whose number of rows is not
%   rowCount, such as a transposed field or one with the sizes swapped, is
%   stepped as the sizes say, with the warning beamstep:Mullrok:shapeMismatch;
%   warning('off', 'beamstep:Mullrok:shapeMismatch') turns it off. Vectors
%   and calls with no unknowns are never warned about.
%
%   A bad call raises an error with identifier beamstep:Mullrok:<reason> and
%   leaves the field as it was: tooFewInputs, noOutput, sizeNotInt32,
%   parameterNotDouble, fieldNotDouble, fieldTooSmall, badParameter (a NaN
%   or infinite parameter, zero spacing, or a mesh ratio that could only
%   give NaN), fieldNotStored (Octave, see above), outOfMemory.
%
%   This file holds the help text; the compiled module beside it (built by
%   beamstep_build) is what runs. Without the module this file raises
%   beamstep:Mullrok:notBuilt; where a module of this name is built in a
%   folder that comes later on the path, the message names that folder.
%
%   See also Mullotane, Orberok, Orbetane, beamstep_build.

% A module of this name elsewhere on the path: this file's folder comes first.
here = fileparts(mfilename('fullpath'));
folders = regexp(path(), pathsep(), 'split');
for i = 1:numel(folders)
    if ~strcmp(folders{i}, here) && exist(fullfile(folders{i}, ['Mullrok.' mexext()]), 'file')
        error('beamstep:Mullrok:notBuilt', ['The Mullrok module is built in %s, but the folder of this help ' ...
              'file, %s, comes first on the path, so the help file runs instead. Put the module''s ' ...
              'folder first: addpath(''%s'')'], folders{i}, here, folders{i});
    end
end
error('beamstep:Mullrok:notBuilt', ['The Mullrok module is not built for this host. ' ...
      'Run beamstep_build (in the matlab folder of the beamstep source tree) to compile the modules.']);
