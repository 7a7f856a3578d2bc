function p = march_beam(p, grid, beam, distance, steps, diffract, absorb, splitting)
%MARCH_BEAM  March the beam from sigma = 0 to distance with BEAMSTEP_MARCH, by its modules.
%   p = MARCH_BEAM(p, grid, beam, distance, steps, diffract, absorb, splitting)
%   marches in the spreading frame (g = (1+sigma)^-2, the modules' own
%   geometry) without nonlinearity. diffract: @Orberok, @Orbetane or []
%   (no diffraction); absorb: @Mullrok, @Mullotane or [] (no absorption);
%   the modules given name the scheme ('implicit' or 'crank-nicolson').
%   splitting: 'lie' or 'strang', as BEAMSTEP_SPLITTING gives them.
given = {diffract, absorb};
given = given(~cellfun(@isempty, given));
names = regexprep(cellfun(@func2str, given, 'UniformOutput', false), '^@', '');
if all(ismember(names, {'Orbetane', 'Mullotane'}))
  scheme = 'crank-nicolson';
elseif all(ismember(names, {'Orberok', 'Mullrok'}))
  scheme = 'implicit';
else
  error('beamstep:validation', 'the modules %s are not of one scheme', strjoin(names, ' and '));
end
medium = struct('K', beam.K*~isempty(diffract), 'delta', beam.delta*~isempty(absorb), 'N', 0);
result = beamstep_march(p, medium, grid, 'frame', 'spreading', 'scheme', scheme, 'splitting', splitting, ...
                        'distance', distance, 'steps', steps, 'progress', false);
p = result.field;
end
