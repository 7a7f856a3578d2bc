function march_write_checkpoint(file, checkpoint, failure)
%MARCH_WRITE_CHECKPOINT  Write a march's checkpoint whole, or leave the last one as it was.
%   MARCH_WRITE_CHECKPOINT(file, checkpoint) saves the struct checkpoint
%   (MARCH_CHECKPOINT_STATE) as the variable checkpoint of file.
%   MARCH_WRITE_CHECKPOINT(file, [], failure) adds the variable failure
%   (MARCH_FAILED) to the checkpoint already in file, or writes it alone
%   where there is none. Either is written to file.partial beside it (the
%   old file copied there first, to add to it) and renamed over file, so
%   that an interruption or a failed write never leaves a half-written
%   checkpoint under the name; a partial file left behind is removed.
%   The file's name is the caller's: it reaches no shell and no pattern
%   (Octave's copyfile runs cp through the shell and delete globs).
%   The format holds a variable of any size: Octave's own binary format,
%   MATLAB's -v7.3 (HDF5); MAT -v7 would hold at most 2 GB a variable.
%
%   See also beamstep_checkpoint, beamstep_march, march_failed, copy_file_bytes, remove_file_if_there.
partial = [file '.partial'];
removePartial = onCleanup(@() remove_file_if_there(partial));
inOctave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
try
  if nargin < 3
    host_save(inOctave, partial, 'checkpoint', checkpoint, false);
  elseif exist(file, 'file')
    copy_file_bytes(file, partial, 'beamstep:march:checkpointWrite');
    host_save(inOctave, partial, 'failure', failure, true);
  else
    host_save(inOctave, partial, 'failure', failure, false);
  end
  if inOctave
    [status, message] = rename(partial, file);
  else
    [moved, message] = movefile(partial, file, 'f');
    status = ~moved;
  end
catch err
  status = 1;
  message = err.message;
end
if status ~= 0
  error('beamstep:march:checkpointWrite', 'beamstep_march: the checkpoint %s could not be written: %s', file, message);
end
end

function host_save(inOctave, file, name, value, append)
% One variable, in the host's format that holds any size.
held.(name) = value;
if inOctave && append
  save('-binary', '-append', file, '-struct', 'held');
elseif inOctave
  save('-binary', file, '-struct', 'held');
elseif append
  save(file, '-struct', 'held', '-append');
else
  save(file, '-struct', 'held', '-v7.3');
end
end
