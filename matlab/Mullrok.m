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
%   The field is updated in place, with no copy: give the module a field of
%   its own by writing one element just before the call, p(1) = p(1);.
%   help beamstep_in_place says when a field shares its storage with
%   another variable, which Octave values are refused (fieldNotStored) and
%   when a field of the wrong shape is warned about (shapeMismatch).
%
%   Example (one step of a small field):
%       p = [9 5; 1 5; 1 5; 1 5; 9 5];
%       p(1) = p(1);          % p no longer shares its storage
%       Mullrok(int32(5), int32(2), 1, 1, 1, p);
%
%   A bad call raises an error with identifier beamstep:Mullrok:<reason> and
%   leaves the field as it was: tooFewInputs, noOutput, sizeNotInt32,
%   parameterNotDouble, fieldNotDouble, fieldTooSmall, badParameter (a NaN
%   or infinite parameter, zero spacing, or a mesh ratio that could only
%   give NaN), fieldNotStored (Octave, see help beamstep_in_place), outOfMemory.
%
%   This file holds the help text; the compiled module beside it (built by
%   beamstep_build) is what runs. Without the module this file raises
%   beamstep:Mullrok:notBuilt; where a module of this name is built in a
%   folder that comes later on the path, the message names that folder.
%
%   See also Mullotane, Orberok, Orbetane, beamstep_in_place, beamstep_build.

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
