function q = beamstep_own_copy(p)
%beamstep_own_copy  A copy of p that shares no storage with it.
    q = p;
    if ~isempty(q)
        q(1) = q(1);
    end
end
