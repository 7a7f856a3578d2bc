function fluid = problem_medium(medium, frequency)
%PROBLEM_MEDIUM  The physical properties of one medium of BEAMSTEP_PROBLEM: 'water', a preset or a struct.
%   fluid = PROBLEM_MEDIUM(medium, frequency) returns the struct of
%   properties (soundSpeed, density, beta, absorption or diffusivity, ...)
%   for 'water' (20 C) or checks those of a preset or a struct, each value's
%   size against its SI unit (beamstep:problem:badMedium, badUnit; badMedium
%   for a value that is not one real number).
%
%   See also beamstep_problem, problem_layers.
if ischar(medium) && strcmpi(medium, 'water')
  fluid = struct('soundSpeed', 1482, 'density', 998, 'beta', 3.5, 'absorption', 0.025*(frequency/1e6)^2);
  return;
end
names = {'soundSpeed', 'density', 'beta', 'absorption', 'diffusivity'};
if ~isstruct(medium) || ~isscalar(medium) || ~all(isfield(medium, names(1:3))) || ...
   ~(isfield(medium, 'absorption') || isfield(medium, 'diffusivity'))
  error('beamstep:problem:badMedium', ['beamstep_problem: ''medium'' must be ''water'', a preset (beamstep_water, ' ...
        'beamstep_tissue, beamstep_air, beamstep_seawater), a struct with soundSpeed (m/s), density (kg/m^3), ' ...
        'beta and absorption (Np/m at the frequency) or diffusivity (m^2/s), or a list of layers (struct array ' ...
        'with start and medium)']);
end
fluid = medium;
ranges = {[100 1e4], 'm/s', 'a sound speed in km/s'; [1 3e4], 'kg/m^3', 'a density in g/cm^3'; ...
          [0 100], '', 'beta = 1 + B/2A'; [0 1e4], 'Np/m', 'an absorption in dB/cm is 11.5 Np/m per dB/cm'; ...
          [0 1], 'm^2/s', 'a diffusivity in mm^2/s is 1e-6 m^2/s'};
for k = find(isfield(medium, names))
  value = medium.(names{k});
  if ~(isnumeric(value) && isreal(value) && isscalar(value))
    % Else the range check below meets a cell or an array (Octave's && takes all of one).
    error('beamstep:problem:badMedium', 'beamstep_problem: the medium''s %s must be a real number (%s), not a %s %s', ...
          names{k}, ranges{k, 2}, mat2str(size(value)), class(value));
  end
  problem_in_unit(names{k}, value, ranges{k, 1}, ranges{k, 2}, ranges{k, 3});
end
end
