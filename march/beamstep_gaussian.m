function p = beamstep_gaussian(grid, waveform, radius)
%BEAMSTEP_GAUSSIAN  Source field of a Gaussian beam: waveform(tau) * exp(-r^2/radius^2).
%   p = BEAMSTEP_GAUSSIAN(grid, waveform, radius) samples on the grid of
%   BEAMSTEP_GRID the field whose waveform is the same at every radius,
%   scaled by exp(-r^2/radius^2). waveform is a function handle of a column
%   of times (e.g. @(tau) beamstep_burst(tau, grid, 20, 3, 4*pi)) or a column of
%   grid.rows samples. The last column, which the diffraction modules hold
%   fixed, is set to zero. radius lies in [1e-150, 1e150] (r^2/radius^2
%   then never meets 0/0); the samples are real and finite.
%
%   Errors beamstep:gaussian:<what>: missingInput, badGrid, badRadius,
%   badWaveform, outOfMemory (the field does not fit).
%
%   Example:
%       grid = beamstep_grid((0:1199)'*(2*pi/80), (0:200)*0.05);   % period 2*pi
%       p = beamstep_gaussian(grid, @(tau) beamstep_burst(tau, grid, 6, 2, 4*pi), 1);
%
%   See also beamstep_piston, beamstep_source, beamstep_burst, beamstep_march,
%   beamstep_sample_waveform.
if nargin < 3
  error('beamstep:gaussian:missingInput', 'usage: p = beamstep_gaussian(grid, waveform, radius); %d of the 3 inputs given', nargin);
end
grid = beamstep_options('beamstep_gaussian', 'grid', grid, 'grid');
radius = beamstep_options('beamstep_gaussian', 'radius', radius, 'scalar in [1e-150, 1e150]');
samples = beamstep_sample_waveform(grid.tau, waveform, 'beamstep:gaussian:badWaveform');
try
  p = samples * exp(-grid.r.^2/radius^2);
catch err
  beamstep_options('beamstep_gaussian', err, 8*double(grid.rows)*double(grid.cols));
end
p(:, end) = 0;
end
