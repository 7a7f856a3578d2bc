function medium = problem_layered_medium(layers, physical, grid)
%PROBLEM_LAYERED_MEDIUM  The layers of BEAMSTEP_PROBLEM as the march takes them (BEAMSTEP_LAYERS, in metres).
%   medium = PROBLEM_LAYERED_MEDIUM(layers, physical, grid) builds with
%   BEAMSTEP_LAYERS(layers.starts, media, source, grid) the layered medium
%   of PROBLEM_LAYERS' list: source the radius, frequency, pressure and
%   range scale of physical (the problem's, one for all layers), media{j}
%   the properties of layer j that PHYSICAL_COEFFICIENTS reads. The
%   coefficients' function handles are left out (as the problem's one
%   medium has none), so that the problem saves with save -v7; the march
%   does not read them.
%
%   See also beamstep_layers, problem_layers, beamstep_problem.
properties = {'soundSpeed', 'density', 'beta', 'absorption', 'diffusivity', 'relaxationFrequency', ...
              'soundSpeedIncrement', 'band'};
media = cell(1, layers.count);
for j = 1:layers.count
  fluid = layers.fluids{j};
  media{j} = struct();
  for name = properties(isfield(fluid, properties))
    media{j}.(name{1}) = fluid.(name{1});
  end
end
source = struct('radius', physical.radius, 'frequency', physical.frequency, 'pressure', physical.pressure, ...
                'rangeScale', physical.rangeScale);
medium = beamstep_layers(layers.starts, media, source, grid);
handles = {'nonlinearCoefficient', 'amplitudeFactor', 'radiusFactor', 'timeShift'};
for j = 1:layers.count
  medium.layers{j} = rmfield(medium.layers{j}, handles(isfield(medium.layers{j}, handles)));
end
end
