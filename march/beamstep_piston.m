function [p, edge] = beamstep_piston(grid, waveform, radius, varargin)
%BEAMSTEP_PISTON  Source field of a uniform piston, its edge smoothed, optionally focused.
%   p = BEAMSTEP_PISTON(grid, waveform, radius) samples on the grid of
%   BEAMSTEP_GRID a piston of the given radius that radiates waveform(tau)
%   uniformly. Its edge is smoothed by a raised cosine over a few radial
%   cells, centred on the radius b that keeps the radiating area:
%       s(r) = 1 for r <= b - w/2,  (1 - sin(pi (r - b)/w))/2 within w/2 of b,
%       0 beyond,   b^2 = radius^2 + 2 (w/pi)^2 - w^2/4,
%   so that the integral of s(r) 2 pi r dr is pi radius^2 exactly (a sharp
%   edge on the grid would put energy into the shortest radial waves).
%   waveform is a function handle of a column of times, or (unfocused only)
%   a column of grid.rows samples. The last column is set to zero.
%
%   p = BEAMSTEP_PISTON(..., name, value) with
%     'edge'   width w of the smoothed edge in radial cells (4; 0 = sharp)
%     'focus'  focal distance d in sigma (Inf: unfocused). Each radius
%              fires earlier by r^2/(4 K d), which focuses the beam at
%              sigma = d in the fixed frame (g = 1) of the march; its linear
%              focal gain is G = omega a^2/(4 K d) at angular frequency omega
%              in tau (omega = 2 pi/grid.period: 1 for tau = omega t).
%     'K'      the diffraction coefficient K > 0 of the march (needed with 'focus')
%   Names in any case (BEAMSTEP_OPTIONS). radius lies in [1e-150, 1e150];
%   the delays r^2/(4 K d) must be finite; the waveform's samples, focused
%   or not, real and finite. Errors beamstep:piston:<what>: missingInput,
%   badOption, badEdge, badFocus, badK, badGrid, badRadius, badWaveform, outOfMemory.
%   [p, edge] = BEAMSTEP_PISTON(...) also returns the profile s(r) (a row).
%
%   Example (20-cycle burst, piston of radius 1 focused at sigma = 1, G = 10):
%       grid = beamstep_grid((0:2399)'*(2*pi/80), (0:160)*0.025);   % period 2*pi
%       K = 1/(4*10);
%       wave = @(tau) beamstep_burst(tau, grid, 20, 3, 4*2*pi);
%       p = beamstep_piston(grid, wave, 1, 'focus', 1, 'K', K);
%
%   See also beamstep_gaussian, beamstep_source, beamstep_burst, beamstep_march, beamstep_options.
if nargin < 3
  error('beamstep:piston:missingInput', 'usage: p = beamstep_piston(grid, waveform, radius, ...); %d of the 3 inputs given', nargin);
end
optionTable = {
  'edge',  4,   'scalar in [0, 1e150]'
  'focus', Inf, 'scalar in (0, Inf]'
  'K',     [],  'scalar in (0, Inf) or empty'
};
options = beamstep_options('beamstep_piston', optionTable, varargin);
grid = beamstep_options('beamstep_piston', 'grid', grid, 'grid');
radius = beamstep_options('beamstep_piston', 'radius', radius, 'scalar in [1e-150, 1e150]');
w = options.edge * grid.dr;
if w/2 >= radius
  error('beamstep:piston:badEdge', 'beamstep_piston: the smoothed edge (''edge'' = %g cells) is wider than the piston', ...
        options.edge);
end
b = sqrt(radius^2 + (2*(w/pi)^2 - w^2/4));   % the ramp's area about b, net of its mean
edge = double(grid.r <= b);
if w > 0
  within = abs(grid.r - b) < w/2;
  edge(within) = (1 - sin(pi*(grid.r(within) - b)/w))/2;
end
focused = isfinite(options.focus);
if focused
  if isempty(options.K)
    error('beamstep:piston:badK', 'beamstep_piston: a focused piston needs the diffraction coefficient ''K'' of the march');
  end
  if ~isa(waveform, 'function_handle')
    error('beamstep:piston:badWaveform', 'a focused piston needs the waveform as a function handle of time');
  end
  delay = grid.r.^2 / (4*options.K*options.focus);
  if ~all(isfinite(delay)) || ~all(isfinite(grid.tau(end) + delay)) || ~all(isfinite(grid.tau(1) + delay))
    error('beamstep:piston:badFocus', ['beamstep_piston: the delays r^2/(4 K focus) overflow with ''focus'' = %g ' ...
          'and ''K'' = %g: 4*K*focus must be at least %g'], options.focus, options.K, ...
          2*grid.r(end)^2/realmax);
  end
  try
    p = zeros(numel(grid.tau), numel(grid.r));
  catch err
    beamstep_options('beamstep_piston', err, 8*double(grid.rows)*double(grid.cols));
  end
  for k = find(edge > 0)
    p(:, k) = edge(k) * beamstep_sample_waveform(grid.tau + delay(k), waveform, 'beamstep:piston:badWaveform');
  end
else
  samples = beamstep_sample_waveform(grid.tau, waveform, 'beamstep:piston:badWaveform');
  try
    p = samples * edge;
  catch err
    beamstep_options('beamstep_piston', err, 8*double(grid.rows)*double(grid.cols));
  end
end
p(:, end) = 0;
end
