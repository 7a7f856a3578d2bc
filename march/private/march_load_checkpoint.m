function held = march_load_checkpoint(file)
%MARCH_LOAD_CHECKPOINT  The variables of a checkpoint file, read as the host wrote them.
%   held = MARCH_LOAD_CHECKPOINT(file) loads file (MARCH_WRITE_CHECKPOINT)
%   into a struct. MATLAB reads a file whose extension is not .mat as
%   ASCII data unless told '-mat', and a checkpoint's name is the
%   caller's; Octave knows its own binary format by its header.
%
%   See also march_write_checkpoint, beamstep_checkpoint.
if exist('OCTAVE_VERSION', 'builtin') ~= 0
  held = load(file);
else
  held = load(file, '-mat');
end
end
