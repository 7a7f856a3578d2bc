function samples = beamstep_sample_waveform(tau, waveform, identifier)
%BEAMSTEP_SAMPLE_WAVEFORM  A source waveform at the grid's times, as a column.
%   samples = BEAMSTEP_SAMPLE_WAVEFORM(tau, waveform) returns waveform(tau)
%   for a function handle of a column of times, or the samples waveform
%   themselves (one per time), as a real double column.
%   samples = BEAMSTEP_SAMPLE_WAVEFORM(tau, waveform, identifier) raises its
%   error with the caller's identifier (default
%   beamstep:sample_waveform:badWaveform).
%
%   Example:
%       grid = beamstep_grid((0:1199)'*(2*pi/80), (0:200)*0.05);   % period 2*pi
%       s = beamstep_sample_waveform(grid.tau, @(tau) beamstep_burst(tau, grid, 6, 2, 4*pi));
%
%   See also beamstep_gaussian, beamstep_piston, gaussian_beam_solution.
if nargin < 3
  identifier = 'beamstep:sample_waveform:badWaveform';
end
if isa(waveform, 'function_handle')
  samples = waveform(tau);
else
  samples = waveform;
end
if ~isnumeric(samples) || ~isreal(samples) || numel(samples) ~= numel(tau)
  error(identifier, 'waveform must give %d real samples, one per row of the grid', numel(tau));
end
samples = double(samples(:));
end
