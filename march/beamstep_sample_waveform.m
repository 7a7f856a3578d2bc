function samples = beamstep_sample_waveform(tau, waveform, identifier)
%BEAMSTEP_SAMPLE_WAVEFORM  A source waveform at the grid's times, as a column.
%   samples = BEAMSTEP_SAMPLE_WAVEFORM(tau, waveform) returns waveform(tau)
%   for a function handle of a column of times, or the samples waveform
%   themselves (one per time), as a real double column. The samples must
%   be real (never complex), finite and one per time, of any numeric class.
%   samples = BEAMSTEP_SAMPLE_WAVEFORM(tau, waveform, identifier) raises its
%   error with the caller's identifier (default
%   beamstep:sample_waveform:badWaveform).
%
%   Errors: missingInput, badTau (beamstep:sample_waveform:<what>), and
%   the identifier given for a bad waveform.
%
%   Example:
%       grid = beamstep_grid((0:1199)'*(2*pi/80), (0:200)*0.05);   % period 2*pi
%       s = beamstep_sample_waveform(grid.tau, @(tau) beamstep_burst(tau, grid, 6, 2, 4*pi));
%
%   See also beamstep_gaussian, beamstep_piston, gaussian_beam_solution.
if nargin < 2
  error('beamstep:sample_waveform:missingInput', 'usage: samples = beamstep_sample_waveform(tau, waveform); %d of the 2 inputs given', nargin);
end
if nargin < 3
  identifier = 'beamstep:sample_waveform:badWaveform';
end
beamstep_options('beamstep_sample_waveform', 'identifier', identifier, 'text');
tau = beamstep_options('beamstep_sample_waveform', 'tau', tau, 'vector');
if isa(waveform, 'function_handle')
  samples = waveform(tau);
  given = sprintf('%s gave %s', func2str(waveform), description(samples));
else
  samples = waveform;
  given = sprintf('got %s', description(samples));
end
if ~(isnumeric(samples) || islogical(samples)) || ~isreal(samples) || numel(samples) ~= numel(tau) || ...
   ~all(isfinite(samples(:)))
  error(identifier, '%s: ''waveform'' must give %d real, finite samples, one per time of the grid; %s', ...
        strrep(regexprep(identifier, ':[^:]*$', ''), 'beamstep:', 'beamstep_'), numel(tau), given);
end
samples = full(double(samples(:)));
end

function text = description(value)
% What a waveform gave: its size and class, and whether it is complex or not finite.
dims = sprintf('%dx', size(value));
text = sprintf('a %s %s', dims(1:end - 1), class(value));
if isnumeric(value) && ~isreal(value)
  text = [text ' (complex)'];
elseif isnumeric(value) && ~all(isfinite(value(:)))
  text = [text ' holding NaN or Inf'];
end
end
