function varargout = relaxation_step(varargin)
%relaxation_step  One sub-step of one relaxation process, in place.
%
%   relaxation_step(rowCount, colCount, strength, relaxationTime, spacing, step, implicitWeight, field)
%
%   Takes one step of
%       (1 + theta d/dtau) dp/dsigma = C d2p/dtau2
%   (theta = relaxationTime, C = strength) down every column of the field
%   but the last, with central differences over the rows:
%       (1 + theta*D1)(x - v) = step*C*D2(w*x + (1 - w)*v)
%   where v is a column before the step, x after it, w = implicitWeight,
%   D1 and D2 the central first and second differences over spacing. The
%   boundary rows feed the explicit side and count as zero on the implicit
%   one; the first and last rows and the last column are left as they are.
%   Returns nothing: call it without an output.
%
%   rowCount        int32 scalar: rows of the field (samples in time);
%                   fewer than 3 rows leave the field unchanged
%   colCount        int32 scalar: columns of the field (radial positions);
%                   fewer than 2 columns leave the field unchanged
%   strength        real double: C, the process's strength (C*step >= 0)
%   relaxationTime  real double >= 0: theta, in the units of spacing
%   spacing         real double, not zero: dtau, the spacing between rows
%   step            real double: dsigma, the length of the sub-step
%   implicitWeight  real double in [0.5, 1]: 0.5 is Crank-Nicolson (second
%                   order in step), 1 backward Euler (first order; damps
%                   the shortest waves instead of letting them ring)
%   field           real, full double array of at least rowCount*colCount
%                   elements, read as a rowCount-by-colCount matrix in
%                   column order whatever its shape; updated in place.
%
%   What it steps: a process nu of a relaxing medium (oxygen or nitrogen in
%   air, boric acid in seawater, or one of the processes fitted to a
%   tissue's power law) with theta_nu = omega*t_nu and
%   C_nu = dc_nu*theta_nu*omega*z_s/c0^2; a plane wave of frequency Omega
%   (in units of omega) then decays by C Omega^2/(1 + Omega^2 theta^2) and
%   turns in phase by C Omega^3 theta/(1 + Omega^2 theta^2) per unit sigma.
%   With theta = 0 it is the absorption step: w = 0.5 gives Mullotane's
%   bits and w = 1 Mullrok's (C = delta). The step is stable for any step
%   length. docs/physics.md (section 9) derives the equation, the scheme
%   and where it holds: the time window needs a quiet stretch of a few
%   theta after the signal, since the last row is held.
%
%   The field is updated in place, with no copy: give the module a field of
%   its own by writing one element just before the call, p(1) = p(1);.
%   help beamstep_in_place says when a field shares its storage with
%   another variable, which Octave values are refused (fieldNotStored) and
%   when a field of the wrong shape is warned about (shapeMismatch).
%
%   Example (one Crank-Nicolson step of a small field, theta = 4 dtau):
%       p = [0 5; 1 5; 2 5; 1 5; 0 5];
%       p(1) = p(1);          % p no longer shares its storage
%       relaxation_step(int32(5), int32(2), 0.5, 2, 0.5, 0.1, 0.5, p);
%
%   A bad call raises an error with identifier
%   beamstep:relaxation_step:<reason> and leaves the field as it was:
%   tooFewInputs, noOutput, sizeNotInt32, parameterNotDouble,
%   fieldNotDouble, fieldTooSmall, badParameter (a NaN or infinite
%   parameter, zero spacing, a negative relaxationTime or strength*step,
%   implicitWeight outside [0.5, 1], or weights that overflow),
%   fieldNotStored (Octave, see help beamstep_in_place), outOfMemory.
%
%   This file holds the help text; the compiled module beside it (built by
%   beamstep_build) is what runs. Without the module this file raises
%   beamstep:relaxation_step:notBuilt.
%
%   See also Mullotane, Mullrok, beamstep_in_place, beamstep_march,
%   air_absorption_iso9613.

% A module of this name elsewhere on the path: this file's folder comes first.
here = fileparts(mfilename('fullpath'));
folders = regexp(path(), pathsep(), 'split');
for i = 1:numel(folders)
    if ~strcmp(folders{i}, here) && exist(fullfile(folders{i}, ['relaxation_step.' mexext()]), 'file')
        error('beamstep:relaxation_step:notBuilt', ['The relaxation_step module is built in %s, but the folder ' ...
              'of this help file, %s, comes first on the path, so the help file runs instead. Put the ' ...
              'module''s folder first: addpath(''%s'')'], folders{i}, here, folders{i});
    end
end
error('beamstep:relaxation_step:notBuilt', ['The relaxation_step module is not built for this host. ' ...
      'Run beamstep_build (in the matlab folder of the beamstep source tree) to compile the modules.']);
