function varargout = Orbetane(varargin)
%Orbetane  One Crank-Nicolson diffraction sub-step, in place.
%
%   Orbetane(rowCount, colCount, position, step, coefficient, spacing, field)
%
%   Marches the rows of the field (samples in time) from the second to the
%   last but one, in order; each row is one tridiagonal solve across the
%   columns (radial positions, the first column on the beam axis, the last
%   at the outer edge, held at zero), coupled to the rows before it through
%   their running sum. The mesh ratio is
%       h = step*coefficient / (spacing^2 * (1 + position + step/2)^2).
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
%   The field is updated in place, with no copy. In MATLAB and Octave an
%   assignment q = p shares storage until one of the two is written, so
%   updating q in place changes p too. The same happens to a struct field
%   (q = s.f), a cell element (q = c{1}), and even to a constant matrix
%   written into a function's code, such as  p = [0 1 2 1 0]';  whose next
%   call then starts from the overwritten values. Give the module a field of
%   its own by writing one element just before the call:
%
%       p(1) = p(1);          % p no longer shares its storage
%       Orbetane(rowCount, colCount, position, step, coefficient, spacing, p);
%
%   (Seen in GNU Octave 7.3; MATLAB is expected to behave alike.)
%
%   A bad call raises an error with identifier beamstep:Orbetane:<reason> and
%   leaves the field as it was: tooFewInputs, noOutput, sizeNotInt32,
%   parameterNotDouble, fieldNotDouble, fieldTooSmall, badParameter (a NaN
%   or infinite parameter, zero spacing, or a mesh ratio that could only
%   give NaN), outOfMemory.
%
%   This file holds the help text; the compiled module beside it (built by
%   beamstep_build) is what runs. Without the module this file raises
%   beamstep:Orbetane:notBuilt.
%
%   See also Orberok, Mullrok, Mullotane, beamstep_build.
error('beamstep:Orbetane:notBuilt', ['The Orbetane module is not built for this host. ' ...
      'Run beamstep_build (in the folder of this file) to compile the four modules.']);
