function splitting = beamstep_splitting(name)
%BEAMSTEP_SPLITTING  The sub-steps of one march step, as a table.
%   splitting = BEAMSTEP_SPLITTING(name) returns the splitting that
%   BEAMSTEP_MARCH runs for the option 'splitting', name: 'strang', 'lie'
%   or 'strang-nonlinear-outer'.
%   names = BEAMSTEP_SPLITTING() lists the names (a cell row).
%
%   splitting has the fields
%     name      the name
%     order     the order in sigma of the march it makes
%     sequence  the sub-steps of a step in the order they run, one row each:
%               {term, offset, fraction}, term 'absorption', 'relaxation'
%               (one sub-step a relaxation process of the medium),
%               'nonlinear' or 'diffraction'. On a step from sigma_n (the sum of the steps
%               before it) of size ds the sub-step runs over
%               [sigma_n + offset*ds, sigma_n + (offset + fraction)*ds]: its
%               step is fraction*ds and, in the spreading frame, the
%               nonlinear coefficient is the exact mean of N/(1+sigma) over
%               that interval (BEAMSTEP_SPREADING_MEAN). Each term's rows
%               cover the step once, in order.
%     start     sequences of the first steps of a march, where they differ
%               from the rest: start{k} runs in step k ({}: none)
%     join      the terms whose last sub-step of one step and first of the
%               next run as one call where nothing needs the field between
%               the steps ({}: none; BEAMSTEP_SUBSTEPS applies the rule)
%
%   'strang' (second order): A/2 R/2 N/2 D N/2 R/2 A/2. 'lie' (first
%   order): D N A R. 'strang-nonlinear-outer' (second order): N/2 A/2 R/2 D
%   R/2 A/2 N/2, the nonlinear halves outermost and joined: where nothing
%   needs the field at a step's end, its last half and the next step's first
%   run as one nonlinear call over [sigma_n - ds/2, sigma_n + ds/2]. A term
%   the medium does not have is skipped: without relaxation processes the
%   march is A/2 N/2 D N/2 A/2, D N A and N/2 A/2 D A/2 N/2.
%
%   Error beamstep:splitting:badName for any other name.
%
%   Example:
%       s = beamstep_splitting('strang');
%       s.sequence     % {'absorption', 0, 0.5; 'relaxation', 0, 0.5; ...}
%
%   See also beamstep_substeps, beamstep_march, beamstep_spreading_mean.
tables = {
  'strang', 2, {'absorption',  0,   1/2
                'relaxation',  0,   1/2
                'nonlinear',   0,   1/2
                'diffraction', 0,   1
                'nonlinear',   1/2, 1/2
                'relaxation',  1/2, 1/2
                'absorption',  1/2, 1/2}
  'lie',    1, {'diffraction', 0,   1
                'nonlinear',   0,   1
                'absorption',  0,   1
                'relaxation',  0,   1}
  'strang-nonlinear-outer', 2, {'nonlinear',   0,   1/2
                                'absorption',  0,   1/2
                                'relaxation',  0,   1/2
                                'diffraction', 0,   1
                                'relaxation',  1/2, 1/2
                                'absorption',  1/2, 1/2
                                'nonlinear',   1/2, 1/2}
};
joined = {{}, {}, {'nonlinear'}};   % the terms each splitting joins across steps
if nargin == 0
  splitting = tables(:, 1).';
  return;
end
row = [];
if ischar(name) && isrow(name)
  row = find(strcmp(name, tables(:, 1)));
end
if isempty(row)
  shown = class(name);
  if ischar(name) && isrow(name)
    shown = ['''' name ''''];
  end
  error('beamstep:splitting:badName', 'beamstep_splitting: ''name'' must be ''%s'' (in lower case), not %s', ...
        strjoin(tables(:, 1).', ''' or '''), shown);
end
splitting = struct('name', tables{row, 1}, 'order', tables{row, 2}, 'sequence', {tables{row, 3}}, ...
                   'start', {{}}, 'join', {joined{row}});
end
