function beamstep_skip(reason)
%beamstep_skip  End the current test section as skipped, saying why.
    error('beamstep:test:skipped', '%s', reason);
end
