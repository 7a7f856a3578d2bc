function same = beamstep_same_bits(a, b)
%beamstep_same_bits  True when a and b hold the same doubles, bit for bit, in the same shape.
    same = isequal(size(a), size(b)) && isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
end
