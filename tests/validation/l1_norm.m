function n = l1_norm(values, dtau)
%L1_NORM  dtau times the sum of |values| down each column: the L1 norm in tau.
n = dtau * sum(abs(values), 1);
end
