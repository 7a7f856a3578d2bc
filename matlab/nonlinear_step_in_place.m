function varargout = nonlinear_step_in_place(varargin)
%nonlinear_step_in_place  One nonlinear sub-step, in place.
%
%   nonlinear_step_in_place(rowCount, colCount, N, dtau, dsigma, field)
%
%   Advances the lossless quadratic nonlinearity
%       dp/dsigma = N * p * dp/dtau
%   by dsigma down every column of field, read as a rowCount-by-colCount
%   matrix in column order, and writes the result into field itself: no
%   output, no copy. The bits are exactly those of
%       q = nonlinear_step(reshape(field(1:rowCount*colCount), rowCount, colCount), N, dtau, dsigma)
%   (same scheme, same sub-step count, same operations; see nonlinear_step
%   for the scheme, the sign and the stability rule). Rows 1 and rowCount
%   keep their bits; every column, the last included, is advanced.
%   Elements after rowCount*colCount are neither read nor written.
%
%   rowCount, colCount  int32 scalars: the sizes of the field
%   N       real double, finite: the nonlinear coefficient (any sign)
%   dtau    real double, positive and finite: the row spacing in tau
%   dsigma  real double, zero or positive and finite: the step in sigma
%   field   real, full double array of at least rowCount*colCount elements,
%           finite values only; written in place
%
%   Why this form: it is the form of the other in-place modules (Orberok,
%   Orbetane, Mullotane, Mullrok, relaxation_step): sizes first, field
%   last, nothing returned, so it has their checks and protections and is
%   called the same way in a march. nonlinear_step's form, q = f(p, ...),
%   cannot update p in place: the host would hand back a new array.
%
%   Memory: the step needs no array of the field's size, only a few KiB of
%   work memory (the vector paths' tiles of 512 rows, about 17 KiB; four
%   columns on the plain path). nonlinear_step needs its output and, in
%   Octave, one more transient copy: about three fields at its peak.
%
%   The caller must give the step a field of its own: read beamstep_in_place
%   (help beamstep_in_place) on shared storage (q = p shares p's storage
%   until one is written: write  p(1) = p(1);  before the call), Octave's
%   ranges, diagonal and permutation matrices (refused with fieldNotStored),
%   and the shape warning beamstep:nonlinear_step_in_place:shapeMismatch
%   (a matrix field whose row count is not rowCount).
%
%   Example:
%       tau = linspace(0, 2*pi, 513)';
%       p = sin(tau) * ones(1, 4);
%       q = nonlinear_step(p, 1, tau(2) - tau(1), 0.5);
%       nonlinear_step_in_place(int32(513), int32(4), 1, tau(2) - tau(1), 0.5, p);
%       isequal(p, q)                                      % true, bit for bit
%
%   A bad call raises an error with identifier
%   beamstep:nonlinear_step_in_place:<reason> and leaves field as it was:
%   tooFewInputs, noOutput (an output asked for: the step returns nothing),
%   sizeNotInt32, parameterNotDouble (N, dtau or dsigma not a real, full,
%   non-empty double), fieldNotDouble, fieldTooSmall (fewer than
%   rowCount*colCount elements), badParameter (N not finite, dtau not
%   positive and finite, dsigma negative or not finite, dsigma/dtau
%   overflowing), fieldNotStored (Octave), fieldNotFinite (a NaN or Inf
%   among the rowCount*colCount elements), fieldTooLarge (values so large
%   that the fluxes would overflow), tooManySubsteps (more than 1e6
%   sub-steps: the message says which dsigma would do), outOfMemory (the
%   small work memory could not be had). On a field that it advances it
%   refuses exactly what nonlinear_step refuses. As with the other in-place
%   modules, a call with nothing to advance (rowCount < 3 or colCount < 1)
%   checks only the classes and the field's size and leaves the field
%   alone; so do dsigma = 0, N = 0 and a field of zeros.
%
%   This file holds the help text; the compiled module beside it (built by
%   beamstep_build) is what runs. Without the module this file raises
%   beamstep:nonlinear_step_in_place:notBuilt; where a module of this name
%   is built in a folder that comes later on the path, the message names
%   that folder.
%
%   See also nonlinear_step, beamstep_in_place, Orbetane, beamstep_march, beamstep_build.

% A module of this name elsewhere on the path: this file's folder comes first.
here = fileparts(mfilename('fullpath'));
folders = regexp(path(), pathsep(), 'split');
for i = 1:numel(folders)
    if ~strcmp(folders{i}, here) && exist(fullfile(folders{i}, ['nonlinear_step_in_place.' mexext()]), 'file')
        error('beamstep:nonlinear_step_in_place:notBuilt', ['The nonlinear_step_in_place module is built in %s, ' ...
              'but the folder of this help file, %s, comes first on the path, so the help file runs instead. ' ...
              'Put the module''s folder first: addpath(''%s'')'], folders{i}, here, folders{i});
    end
end
error('beamstep:nonlinear_step_in_place:notBuilt', ['The nonlinear_step_in_place module is not built for this ' ...
      'host. Run beamstep_build (in the matlab folder of the beamstep source tree) to compile the modules.']);
