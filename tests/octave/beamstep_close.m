function close = beamstep_close(observed, expected)
%beamstep_close  True when observed matches expected to within a few roundings.
    tolerance = 8 * eps * max(1, max(abs(expected(:))));
    close = isequal(size(observed), size(expected)) && all(abs(observed(:) - expected(:)) <= tolerance);
end
