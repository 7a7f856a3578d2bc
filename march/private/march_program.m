function program = march_program(sequence, owed, running, name)
%MARCH_PROGRAM  A step's sub-step rows as the numbers the march's loop runs.
%   program = MARCH_PROGRAM(sequence, owed, running, name) turns the rows
%   {term, offset, fraction} of a step (BEAMSTEP_SUBSTEPS, after
%   NEAR_FIELD_ROWS) into the row vectors program.code (1 absorption,
%   2 relaxation, 3 nonlinear, 4 diffraction), program.offset and
%   program.fraction, leaving out the rows of terms that do not run
%   (running: logical 1-by-4 in that order, a term whose coefficient is 0
%   or which has no process). program.owed is owed as it is;
%   program.owedNonlinear is true when it is one nonlinear row (what a
%   joined step end owes), whose offset and fraction are then
%   program.owedOffset and program.owedFraction.
%   Why: the loop runs a step's rows at every step; read from the cell of
%   words, each row cost more than its module's call on a small field.
%   The numbers are those of the rows: the sub-steps keep their bits.
%   A damped step ('dampEvery') has its code 4 rows turned into code 5
%   rows, diffraction by the implicit module, by DAMPED_PROGRAM.
%   An unknown term is refused (beamstep:march:badSubstep, naming the
%   splitting name).
%
%   See also step_substeps, damped_program, beamstep_substeps, beamstep_march.
terms = {'absorption', 'relaxation', 'nonlinear', 'diffraction'};
count = size(sequence, 1);
code = zeros(1, count);
for k = 1:count
  found = find(strcmp(sequence{k, 1}, terms), 1);
  if isempty(found)
    error('beamstep:march:badSubstep', 'the splitting %s has a sub-step of unknown term ''%s''', ...
          name, sequence{k, 1});
  end
  code(k) = found;
end
kept = running(code);
offsets = [sequence{:, 2}];
fractions = [sequence{:, 3}];
program = struct('code', code(kept), 'offset', offsets(kept), 'fraction', fractions(kept), ...
                 'owed', {owed}, 'owedNonlinear', false, 'owedOffset', 0, 'owedFraction', 0);
if size(owed, 1) == 1 && strcmp(owed{1, 1}, 'nonlinear')
  program.owedNonlinear = true;
  program.owedOffset = owed{1, 2};
  program.owedFraction = owed{1, 3};
end
end
