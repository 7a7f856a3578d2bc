function snapshots = nonlinear_plane_march(source, tau, N, delta, perUnit, distances, splitting)
%NONLINEAR_PLANE_MARCH  March a plane wave through nonlinearity and absorption; keep snapshots.
%   snapshots = NONLINEAR_PLANE_MARCH(source, tau, N, delta, perUnit,
%   distances, splitting) marches the waveform source (at the uniform times
%   tau; a second, zero column is added for the last column that the
%   absorption modules hold) in steps of 1/perUnit through
%       dp/dsigma = N p dp/dtau + delta d2p/dtau2
%   with BEAMSTEP_MARCH and returns the waveform at each of the distances
%   (each a whole number of steps), one column each. splitting 'strang'
%   (with Mullotane: A/2 N/2 N/2 A/2) or 'lie' (with Mullrok: N A).
schemes = struct('strang', 'crank-nicolson', 'lie', 'implicit');
steps = max(round(distances * perUnit));
result = beamstep_march([source(:), zeros(numel(source), 1)], struct('K', 0, 'delta', delta, 'N', N), ...
                        beamstep_grid(tau, [0 1]), 'scheme', schemes.(splitting), 'splitting', splitting, ...
                        'distance', steps/perUnit, 'steps', steps, 'waveformsAt', distances, 'progress', false);
snapshots = result.waveforms;
end
