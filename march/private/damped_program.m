function program = damped_program(program, ds)
%DAMPED_PROGRAM  A step's diffraction run as implicit quarter sub-steps.
%   program = DAMPED_PROGRAM(program, ds) returns the step's program
%   (MARCH_PROGRAM, its lengths program.length = fraction*ds) with each
%   diffraction row (code 4) of fraction f and offset o replaced by four
%   rows of code 5, the implicit module's diffraction, of fraction f/4 at
%   offsets o, o + f/4, o + f/2, o + 3f/4, and its lengths recomputed. The
%   other rows, and the owed ones, are kept as they are.
%   Why ('dampEvery' of BEAMSTEP_MARCH): Crank-Nicolson keeps the shortest
%   radial waves at full amplitude (its factor for them has modulus 1, and
%   turns them by nearly pi a step); on a fine dr they pile up next to the
%   axis beyond a focus. A backward Euler quarter's factor has modulus
%   1/sqrt(1 + (theta/4)^2), theta the turn a whole step would give: four
%   of them now and then take those waves out, at a first-order error of
%   the damped step in the waves the grid resolves well.
%
%   See also march_program, step_substeps, beamstep_march.
diffraction = program.code == 4;
if ~any(diffraction)
  return;
end
count = numel(program.code) + 3*sum(diffraction);
[code, offset, fraction] = deal(zeros(1, count));
j = 0;
for k = 1:numel(program.code)
  if diffraction(k)
    quarter = program.fraction(k)/4;
    code(j + (1:4)) = 5;
    offset(j + (1:4)) = program.offset(k) + (0:3)*quarter;
    fraction(j + (1:4)) = quarter;
    j = j + 4;
  else
    j = j + 1;
    [code(j), offset(j), fraction(j)] = deal(program.code(k), program.offset(k), program.fraction(k));
  end
end
[program.code, program.offset, program.fraction] = deal(code, offset, fraction);
program.length = fraction*ds;
end
