function [sequence, owed] = beamstep_substeps(splitting, n, steps, mayJoin)
%BEAMSTEP_SUBSTEPS  The sub-steps that step n of a march runs, with its start sequence and joins.
%   [sequence, owed] = BEAMSTEP_SUBSTEPS(splitting, n, steps, mayJoin) returns the
%   rows {term, offset, fraction} (as in BEAMSTEP_SPLITTING) that step n of
%   a march of the given number of steps runs, offsets and fractions in
%   units of the step from the step's start:
%   - the sequence of splitting, or splitting.start{n} for a step of the
%     start sequence;
%   - joins: where the last sub-step of step n and the first of step n+1
%     are of one term of splitting.join and mayJoin(2) allows it, step n
%     leaves its last out and returns it in owed: the field at the end of
%     step n owes it. Step n+1, told by mayJoin(1) (the same permission
%     for the boundary before it), runs the owed part and its own first as
%     one call: the row {term, -f1, f1 + f2}, f1 the owed fraction and f2
%     its own, which starts before step n+1 does (a negative offset).
%   owed is cell(0, 3) where step n's end is not joined.
%   mayJoin = [before after]: whether the field may stay unfinished at the
%   start of step n and at its end (false where a record, or anything
%   else, needs the whole field there). Without it nothing is joined.
%
%   Errors beamstep:substeps:<what>: missingInput, badSplitting (not a
%   table of BEAMSTEP_SPLITTING), badN (not in 1..steps), badSteps,
%   badMayJoin.
%
%   Example:
%       s = beamstep_splitting('strang');
%       beamstep_substeps(s, 1, 10)      % the seven sub-steps of s.sequence
%
%   See also beamstep_splitting, beamstep_march.
if nargin < 3
  error('beamstep:substeps:missingInput', 'usage: sequence = beamstep_substeps(splitting, n, steps); %d of the 3 inputs given', nargin);
end
if nargin < 4
  mayJoin = [false false];
end
check_splitting(splitting);
% A march asks once a step: plain whole doubles pass here, anything else goes
% to beamstep_options for its conversion or its message.
if ~is_count(steps)
  steps = beamstep_options('beamstep_substeps', 'steps', steps, 'whole number in [1, Inf)');
end
if ~is_count(n)
  n = beamstep_options('beamstep_substeps', 'n', n, 'whole number in [1, Inf)');
end
if n > steps
  error('beamstep:substeps:badN', 'beamstep_substeps: ''n'' = %d must not exceed ''steps'' = %d', n, steps);
end
if ~((islogical(mayJoin) || isnumeric(mayJoin)) && isreal(mayJoin) && numel(mayJoin) == 2 && ...
     all(mayJoin(:) == 0 | mayJoin(:) == 1))
  error('beamstep:substeps:badMayJoin', 'beamstep_substeps: ''mayJoin'' must be two logicals [before after], not %s', ...
        class(mayJoin));
end
sequence = sequence_of(splitting, n);
owed = cell(0, 3);
if mayJoin(2) && n < steps && joins(splitting, sequence, sequence_of(splitting, n + 1))
  owed = sequence(end, :);
  sequence = sequence(1:end - 1, :);
end
if mayJoin(1) && n > 1 && ~isempty(sequence)
  before = sequence_of(splitting, n - 1);
  if joins(splitting, before, sequence_of(splitting, n))
    sequence{1, 2} = -before{end, 3};
    sequence{1, 3} = before{end, 3} + sequence{1, 3};
  end
end
end

function check_splitting(splitting)
% A table as beamstep_splitting gives it: sequence rows {term, offset, fraction}, start, join.
good = isstruct(splitting) && isscalar(splitting) && all(isfield(splitting, {'name', 'sequence', 'start', 'join'})) && ...
       iscell(splitting.start) && iscellstr(splitting.join);
if good
  tables = [{splitting.sequence}, splitting.start(:).'];
  for k = 1:numel(tables)
    t = tables{k};
    good = good && iscell(t) && ~isempty(t) && size(t, 2) == 3 && iscellstr(t(:, 1)) && ...
           all(cellfun('isclass', t(:, 2:3), 'double')) && all(cellfun('prodofsize', t(:, 2:3)) == 1);
    if good
      values = [t{:, 2:3}];
      good = all(isfinite(values) & values >= 0);
    end
  end
end
if ~good
  error('beamstep:substeps:badSplitting', 'beamstep_substeps: ''splitting'' must be a table of beamstep_splitting, not a %s', ...
        class(splitting));
end
end

function sequence = sequence_of(splitting, n)
% Step n's own rows: from the start sequence while it lasts.
if n <= numel(splitting.start)
  sequence = splitting.start{n};
else
  sequence = splitting.sequence;
end
end

function yes = joins(splitting, before, after)
% The rule: one term ends the one step and begins the next, and it is joined.
yes = strcmp(before{end, 1}, after{1, 1}) && any(strcmp(before{end, 1}, splitting.join));
end

function yes = is_count(value)
% A real double scalar, a whole number from 1 on.
yes = isa(value, 'double') && isscalar(value) && isreal(value) && value >= 1 && value < Inf && value == fix(value);
end
