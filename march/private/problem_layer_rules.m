function rules = problem_layer_rules(layers, physical, medium, distance)
%PROBLEM_LAYER_RULES  What the grid rules of BEAMSTEP_PROBLEM take from the layers: the largest K and |N|.
%   rules = PROBLEM_LAYER_RULES(layers, physical, medium, distance) returns
%   K, the largest diffraction coefficient over the layers (the fastest
%   sound speed: K_j is proportional to c_j), and N, the largest |N_j| T_j
%   (the strongest nonlinearity beta/(rho c^3) times the pressure the layer
%   gets, T_j the product of the transmission coefficients before it: a
%   layer of higher impedance gets more than the source's pressure, and its
%   shock forms sooner), each in the problem's scales;
%   for one medium (layers.count = 0) medium's own K and |N|. A layer that
%   starts at or beyond the march's end (distance, m) is refused
%   (beamstep:problem:layerBeyondEnd).
%
%   See also beamstep_problem, problem_layers, problem_layered_medium.
rules = struct('K', medium.K, 'N', abs(medium.N));
if layers.count == 0
  return;
end
beyond = find(layers.starts >= distance, 1);
if ~isempty(beyond)
  error('beamstep:problem:layerBeyondEnd', ['beamstep_problem: layer %d starts at %g m, at or beyond the march''s ' ...
        'end at %g m (''distance''): the starts are in metres (30 mm is 0.03); leave the layer out or march ' ...
        'further'], beyond, layers.starts(beyond), distance);
end
layered = problem_layered_medium(layers, physical, []);
rules.K = max(cellfun(@(c) c.K, layered.layers));
transmitted = cumprod([1, layered.transmission]);
rules.N = max(abs(cellfun(@(c) c.N, layered.layers)).*transmitted);
end
