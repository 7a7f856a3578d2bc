function [state, failure] = beamstep_checkpoint(file)
%BEAMSTEP_CHECKPOINT  Read the checkpoint file of a march: its state, and the records of a failure.
%   [state, failure] = BEAMSTEP_CHECKPOINT(file) reads a file that
%   BEAMSTEP_MARCH wrote with the option 'checkpoint':
%     state    the march at its last checkpoint, as a result of
%              BEAMSTEP_MARCH up to that step: field (as it was between the
%              steps; owed lists the part of a step it still owes where the
%              splitting joins across steps), sigma, steps, stepSize and the
%              records of steps 0 ... steps ([] when the file holds no
%              checkpoint: the march failed before its first). Given to
%              BEAMSTEP_MARCH as the source, it continues the march; the
%              march's option 'resume' does that by itself.
%     failure  [] or, when the march ended with an error, a struct with
%              the error's identifier and message, the last step it
%              completed (completed) with its sigma, and records: its
%              records up to that step, as a result without a field.
%   A checkpoint is written in the host's own format that holds any size
%   (Octave: its binary format; MATLAB: -v7.3), so it is read by the host
%   that wrote it.
%
%   Errors beamstep:checkpoint:<what>: missingInput, badFile (not text),
%   unreadable (no such file, or not a checkpoint of BEAMSTEP_MARCH).
%
%   Example:
%       % after a march with 'checkpoint', 'run.ckpt' was interrupted:
%       %   [state, failure] = beamstep_checkpoint('run.ckpt');
%       %   plot(state.sigmas, state.peakPositive)
%
%   See also beamstep_march.
if nargin < 1
  error('beamstep:checkpoint:missingInput', 'usage: [state, failure] = beamstep_checkpoint(file)');
end
file = beamstep_options('beamstep_checkpoint', 'file', file, 'text', 'badFile');
try
  held = march_load_checkpoint(file);
catch err
  error('beamstep:checkpoint:unreadable', 'beamstep_checkpoint: %s cannot be read: %s', file, err.message);
end
if ~(isfield(held, 'checkpoint') || isfield(held, 'failure'))
  error('beamstep:checkpoint:unreadable', 'beamstep_checkpoint: %s is not a checkpoint of beamstep_march', file);
end
state = [];
if isfield(held, 'checkpoint')
  state = march_records_until(held.checkpoint, held.checkpoint.step);
end
failure = [];
if isfield(held, 'failure')
  failure = held.failure;
end
end
