function sequence = beamstep_substeps(splitting, n, steps, mayJoin)
%BEAMSTEP_SUBSTEPS  The sub-steps that step n of a march runs, with its start sequence and joins.
%   sequence = BEAMSTEP_SUBSTEPS(splitting, n, steps, mayJoin) returns the
%   rows {term, offset, fraction} (as in BEAMSTEP_SPLITTING) that step n of
%   a march of the given number of steps runs, offsets and fractions in
%   units of the step from the step's start:
%   - the sequence of splitting, or splitting.start{n} for a step of the
%     start sequence;
%   - joins: where the last sub-step of step n and the first of step n+1
%     are of one term of splitting.join and mayJoin(2) allows it, step n
%     runs them as one call (its fraction is the two together) and step
%     n+1 leaves its first out (which it knows from mayJoin(1), the same
%     permission for the boundary before it).
%   mayJoin = [before after]: whether the field may stay unfinished at the
%   start of step n and at its end (false where a record, or anything
%   else, needs the field there). Without it nothing is joined.
%
%   Example:
%       s = beamstep_splitting('strang');
%       beamstep_substeps(s, 1, 10)      % the five sub-steps of s.sequence
%
%   See also beamstep_splitting, beamstep_march.
if nargin < 4
  mayJoin = [false false];
end
sequence = sequence_of(splitting, n);
if mayJoin(1) && n > 1 && joins(splitting, sequence_of(splitting, n - 1), sequence)
  sequence = sequence(2:end, :);
end
if mayJoin(2) && n < steps
  following = sequence_of(splitting, n + 1);
  if joins(splitting, sequence, following)
    sequence{end, 3} = sequence{end, 3} + following{1, 3};
  end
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
