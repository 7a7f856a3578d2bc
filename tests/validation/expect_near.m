function expect_near(label, observed, expected, tolerance)
%EXPECT_NEAR  Print observed values and fail unless every one lies within expected +- tolerance.
fprintf('  %-50s %s  (expected %.3g +- %.3g)\n', label, sprintf(' %.4f', observed), expected, tolerance);
if any(~(abs(observed - expected) <= tolerance))
  error('beamstep:validation', '%s: %s outside %.3g +- %.3g', label, mat2str(observed, 4), expected, tolerance);
end
end
