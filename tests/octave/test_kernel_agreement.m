% The same data through the module and through the kernel routine called
% directly from C++ (beamstep_reference_step, named by BEAMSTEP_REFERENCE_STEP)
% give the same bits.
reference = getenv('BEAMSTEP_REFERENCE_STEP');
% {module, rowCount, colCount, real parameters (four, unused last)}
cases = {
    'Orberok',   64, 17, [0.25, 0.01, 3.5, 0.125]
    'Orberok',   33, 2,  [0, 1, 6.25, 1]
    'Orbetane',  64, 17, [0.25, 0.01, 3.5, 0.125]
    'Orbetane',  5,  40, [-0.4, 0.02, 1e3, 0.01]
    'Mullotane', 64, 17, [0.3, 0.05, 0.02, 0]
    'Mullotane', 50, 3,  [4, 1, 1.5, 0]
    'Mullrok',   64, 17, [0.3, 0.05, 0.02, 0]
    'Mullrok',   50, 3,  [-0.1, 1, 2, 0]
};

%% module and kernel agree bit for bit
if isempty(reference)
    beamstep_skip('BEAMSTEP_REFERENCE_STEP is not set');
end
folder = tempname();
mkdir(folder);
cleanup = onCleanup(@() rmdir(folder, 's'));
for c = 1:size(cases, 1)
    [name, rows, cols, reals] = cases{c, :};
    count = rows * cols + 3;
    field = sin((1:count)' * 0.731) .* exp(-mod((0:count - 1)', rows) / rows);
    input = fullfile(folder, 'in.bin');
    output = fullfile(folder, 'out.bin');
    fid = fopen(input, 'w');
    fwrite(fid, int32([rows cols]), 'int32');
    fwrite(fid, reals, 'double');
    fwrite(fid, uint64(count), 'uint64');
    fwrite(fid, field, 'double');
    fclose(fid);
    [status, text] = system(sprintf('"%s" %s "%s" "%s"', reference, name, input, output));
    assert(status == 0, 'beamstep:test:reference', text);
    fid = fopen(output, 'r');
    expected = fread(fid, Inf, 'double');
    fclose(fid);

    p = beamstep_own_copy(field);
    parameters = num2cell(reals(1:4 - any(strcmp(name, {'Mullotane', 'Mullrok'}))));
    feval(name, int32(rows), int32(cols), parameters{:}, p);
    assert(~isequal(p, field), 'beamstep:test:value', [name ': the step changed nothing']);
    assert(beamstep_same_bits(p, expected), 'beamstep:test:bits', ...
           sprintf('%s %d x %d: %d elements differ', name, rows, cols, sum(p ~= expected)));
end
