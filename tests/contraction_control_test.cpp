#include <gtest/gtest.h>

#include <cmath>

double contractionControl(double a, double b, double c);
bool contractionControlCanFuse();

// Shows that the contraction probe can see a fused multiply-add: without the
// kernels' flags, a*b - c fuses wherever the target has FMA (so on ARM64,
// with GCC and with Clang alike, the kernels need -ffp-contract=off).
TEST(Contraction, CompilerDefaultFusesWhereTheTargetHasFma) {
    volatile double a = 0.1, b = 10.0, c = 1.0;
    const double result = contractionControl(a, b, c);
    const double expected = contractionControlCanFuse() ? std::ldexp(1.0, -54) : 0.0;
    EXPECT_EQ(result, expected) << (contractionControlCanFuse() ? "target has FMA" : "target has no FMA");
}
