/*
 * Passes volatile operands to the separately compiled probe, so the product is rounded at run
 * time, not during compilation.
 */
#include <gtest/gtest.h>

#include <cmath>

double contractionProbe(double a, double b, double c);

TEST(Contraction, KernelFlagsRoundTheProductBeforeTheSubtraction) {
    volatile double a = 0.1, b = 10.0, c = 1.0;
    const double result = contractionProbe(a, b, c);
    EXPECT_EQ(result, 0.0) << "a*b - c was fused: got " << result << " (2^-54 = " << std::ldexp(1.0, -54) << ")";
}
