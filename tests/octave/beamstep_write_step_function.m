function beamstep_write_step_function(file, name, unshare)
%beamstep_write_step_function  Write a function that steps a constant field
%   written into its own code, with or without the idiom p(1) = p(1);.
    lines = {sprintf('function p = %s()', name), '    p = [0 9; 1 9; 2 9; 1 9; 0 9];'};
    if unshare
        lines{end + 1} = '    p(1) = p(1);';
    end
    lines{end + 1} = '    Mullrok(int32(5), int32(2), 1, 1, 1, p);';
    lines{end + 1} = 'end';
    fid = fopen(file, 'w');
    fprintf(fid, '%s\n', lines{:});
    fclose(fid);
end
