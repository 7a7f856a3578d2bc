function varargout = Orberok(varargin)
%Orberok  One implicit (backward Euler) diffraction sub-step, in place.
%
%   Orberok(rowCount, colCount, position, step, coefficient, spacing, field)
%
%   Marches the rows of the field (samples in time) from the second to the
%   last but one, in order; each row is one tridiagonal solve across the
%   columns (radial positions, the first column on the beam axis, the last
%   at the outer edge, held at zero), coupled to the rows before it through
%   their running sum. The mesh ratio is
%       h = step*coefficient / (spacing^2 * (1 + position + step)^2).
%   The first and last rows and the last column are left as they are.
%   Returns nothing: call it without an output.
%
%   rowCount     int32 scalar, e.g. int32(512): rows of the field; fewer
%                than 3 rows leave the field unchanged
%   colCount     int32 scalar: columns of the field; fewer than 2 columns
%                leave the field unchanged
%   position     real double: coordinate of the march where the step starts
%   step         real double: length of the marching step
%   coefficient  real double: multiplier of the mesh ratio h
%   spacing      real double, not zero: radial spacing of the columns;
%                enters squared
%   field        real, full double array of at least rowCount*colCount
%                elements, read as a rowCount-by-colCount matrix in column
%                order whatever its shape; updated in place. Elements beyond
%                rowCount*colCount are neither read nor written.
%
%   h must be positive and finite (step*coefficient > 0). Only the first
%   element of each scalar argument is used, and inputs after the field are
%   ignored.
%
%   What it steps: with rows at times tau = 0, dtau, 2*dtau, ... and columns
%   at radii r = 0, spacing, 2*spacing, ..., one call is one implicit
%   (backward Euler) step of length step, from sigma = position to
%   sigma = position + step, of
%       dp/dsigma = K (1+sigma)^-2 (d2/dr2 + (1/r) d/dr) int_0^tau p dtau'
%   when coefficient = 4*K*dtau. The time integral is the trapezoid rule
%   over the rows, the first row counting as zero; (1+sigma)^-2 is taken
%   at the end of the step, position + step, as in the mesh ratio h above.
%   position is the marching coordinate sigma at which this step starts,
%   not a step count: a march from sigma = 0 in steps ds passes
%   position = n*ds to its call n = 0, 1, 2, ... The error is of first
%   order in step (examples/beam_march.m marches a Gaussian beam).
%   With position = -step the factor (1+sigma)^-2 is exactly 1 (fixed
%   geometry); with position = sigma it is the spreading frame's.
%   What K is for a physical source, how p, r, sigma and tau map to
%   pressure, radius, range and time in each frame, and the nonlinear
%   coefficient each frame needs: docs/physics.md.
%
%   The field is updated in place, with no copy: give the module a field of
%   its own by writing one element just before the call, p(1) = p(1);.
%   help beamstep_in_place says when a field shares its storage with
%   another variable, which Octave values are refused (fieldNotStored) and
%   when a field of the wrong shape is warned about (shapeMismatch).
%
%   Example (one step of a small field):
%       p = [0 0 0; 1 2 0; 2 4 0; 1 2 0; 0 0 0];
%       p(1) = p(1);          % p no longer shares its storage
%       Orberok(int32(5), int32(3), 0.5, 0.1, 0.2, 1, p);
%
%   A bad call raises an error with identifier beamstep:Orberok:<reason> and
%   leaves the field as it was: tooFewInputs, noOutput, sizeNotInt32,
%   parameterNotDouble, fieldNotDouble, fieldTooSmall, badParameter (a NaN
%   or infinite parameter, zero spacing, or a mesh ratio that could only
%   give NaN), fieldNotStored (Octave, see help beamstep_in_place), outOfMemory.
%
%   This file holds the help text; the compiled module beside it (built by
%   beamstep_build) is what runs. Without the module this file raises
%   beamstep:Orberok:notBuilt; where a module of this name is built in a
%   folder that comes later on the path, the message names that folder.
%
%   See also Orbetane, Mullrok, Mullotane, beamstep_in_place, beamstep_build.

% A module of this name elsewhere on the path: this file's folder comes first.
here = fileparts(mfilename('fullpath'));
folders = regexp(path(), pathsep(), 'split');
for i = 1:numel(folders)
    if ~strcmp(folders{i}, here) && exist(fullfile(folders{i}, ['Orberok.' mexext()]), 'file')
        error('beamstep:Orberok:notBuilt', ['The Orberok module is built in %s, but the folder of this help ' ...
              'file, %s, comes first on the path, so the help file runs instead. Put the module''s ' ...
              'folder first: addpath(''%s'')'], folders{i}, here, folders{i});
    end
end
error('beamstep:Orberok:notBuilt', ['The Orberok module is not built for this host. ' ...
      'Run beamstep_build (in the matlab folder of the beamstep source tree) to compile the modules.']);
