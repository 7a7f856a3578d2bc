function every = march_damping(dampEvery, crankNicolson, diffracting)
%MARCH_DAMPING  How often the march damps its diffraction ('dampEvery').
%   every = MARCH_DAMPING(dampEvery, crankNicolson, diffracting) returns
%   the option's m where it acts: a Crank-Nicolson march with diffraction
%   (every m-th step's diffraction then runs as DAMPED_PROGRAM's implicit
%   quarters); 0 otherwise: the implicit scheme damps at every step already,
%   and a march without diffraction has nothing to damp. Where it acts the
%   implicit module Orberok must be on the path (beamstep:march:moduleMissing).
%
%   See also damped_program, beamstep_march.
every = 0;
if dampEvery > 0 && crankNicolson && diffracting
  if exist('Orberok', 'file') ~= 3
    error('beamstep:march:moduleMissing', ['module Orberok (the damped steps of ''dampEvery'') not found: ' ...
          'build the modules (scripts/example.sh or beamstep_build) and add their folder to the path']);
  end
  every = double(dampEvery);
end
end
