function copy_file_bytes(from, to, identifier)
%COPY_FILE_BYTES  A file copied by reading and writing it, a block at a time.
%   COPY_FILE_BYTES(from, to, identifier) writes the bytes of from to to,
%   raising identifier when either cannot be opened or written. It uses
%   the file functions alone: Octave's copyfile runs cp through the shell,
%   where a caller's name with quotes, $( ) or [ ] would be read as more
%   than a name.
%
%   See also march_write_checkpoint, beamstep_plot.
source = fopen(from, 'r');
if source < 0
  error(identifier, 'cannot read %s', from);
end
closeSource = onCleanup(@() fclose(source));
target = fopen(to, 'w');
if target < 0
  error(identifier, 'cannot write %s', to);
end
closeTarget = onCleanup(@() fclose(target));
block = fread(source, 2^24, '*uint8');
while ~isempty(block)
  if fwrite(target, block, 'uint8') ~= numel(block)
    error(identifier, 'cannot write %s', to);
  end
  block = fread(source, 2^24, '*uint8');
end
end
