function expect_below(label, observed, bound)
%EXPECT_BELOW  Print observed values and fail unless every one is at most bound.
fprintf('  %-50s %s  (bound %.3g)\n', label, sprintf(' %.3g', observed), bound);
if any(~(observed <= bound))
  error('beamstep:validation', '%s: %s above %.3g', label, mat2str(observed, 4), bound);
end
end
