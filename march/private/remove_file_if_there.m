function remove_file_if_there(file)
%REMOVE_FILE_IF_THERE  Remove one file, if it is there, by its name alone.
%   REMOVE_FILE_IF_THERE(file) removes file (a partial checkpoint, a
%   figure printed on the way to the caller's name). Octave's delete
%   would take a name with [ ] or * as a pattern, and remove other files.
%
%   See also march_write_checkpoint, beamstep_plot, copy_file_bytes.
if exist(file, 'file')
  if exist('OCTAVE_VERSION', 'builtin') ~= 0
    unlink(file);
  else
    delete(file);
  end
end
end
