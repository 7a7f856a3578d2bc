function beamstep_expect_rejected(module, reason, label, make, outputs, field)
%beamstep_expect_rejected  Assert that a bad call raises beamstep:<module>:<reason> and leaves its field alone.
%   make(p) returns the call's inputs given the field p (a copy of field of
%   the test's own, so that a write through the module shows in p).
    p = beamstep_own_copy(field);
    before = beamstep_own_copy(p);
    args = make(p);
    id = beamstep_error_id(@() feval(module, args{:}), outputs);
    expected = ['beamstep:' module ':' reason];
    assert(strcmp(id, expected), 'beamstep:test:identifier', ...
           sprintf('%s, %s: expected %s, got "%s"', module, label, expected, id));
    assert(beamstep_same_bits(p, before), 'beamstep:test:written', sprintf('%s, %s: field written', module, label));
end
