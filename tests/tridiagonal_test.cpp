#include "core/tridiagonal.h"
#include "field_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace beamstep::testing {
namespace {

// The n = 3 example: diagonal 3, off-diagonals -1, rhs (2, 1, 2).
struct WorkedSystem {
    Field lower{0.0, -1.0, -1.0};
    Field upper{-1.0, -1.0, 0.0};
    Field pivot = Field(3);
    Field sweep = Field(3);
    Field rhs{2.0, 1.0, 2.0};
    TridiagonalFactor matrix() { return {3, lower.data(), upper.data(), pivot.data()}; }
};

TEST(Tridiagonal, WorkedExampleReproducesBitForBit) {
    WorkedSystem system;
    const TridiagonalFactor matrix = system.matrix();
    matrix.factor(3.0, 3.0);
    EXPECT_EQ(bitDifference({3.0, 2.6666666666666665, 2.625}, system.pivot), noDifference);

    Field x(3);
    matrix.solve(system.rhs.data(), system.sweep.data(), x.data(), 1);
    EXPECT_EQ(bitDifference({0.6666666666666666, 0.625, 1.0}, system.sweep), noDifference);
    EXPECT_EQ(bitDifference({1.0, 1.0, 1.0}, x), noDifference);
}

// A system whose solution has four distinct entries and whose elimination
// stays in small integers: every product, difference and quotient below is
// exact, so the bits are those of the exact solution, worked by hand:
//   pivots  2;  4 - (-2)(-2)/2 = 2;  4 - (1)(2)/2 = 3;  4 - (-1)(3)/3 = 5
//   sweep   6/2 = 3;  (-4 - (-2)(3))/2 = 1;  (25 - (1)(1))/3 = 8;  (17 - (-1)(8))/5 = 5
//   x       5;  8 - (5)(3)/3 = 3;  1 - (3)(2)/2 = -2;  3 - (-2)(-2)/2 = 1
// rhs is A times (1, -2, 3, 5). Lower and upper differ at every position, so
// a store to the wrong place, a bound one short or a mixed-up coefficient
// shows in some entry.
TEST(Tridiagonal, DistinctSolutionReproducesBitForBit) {
    const Field lower{0.0, -2.0, 1.0, -1.0};
    const Field upper{-2.0, 2.0, 3.0, 0.0};
    const Field rhs{6.0, -4.0, 25.0, 17.0};
    Field pivot(4), sweep(4);
    const TridiagonalFactor matrix{4, lower.data(), upper.data(), pivot.data()};
    matrix.factor(2.0, 4.0);
    EXPECT_EQ(bitDifference({2.0, 2.0, 3.0, 5.0}, pivot), noDifference);

    const double gap = markedNaN();
    Field destination(10, gap);
    matrix.solve(rhs.data(), sweep.data(), destination.data(), 3);
    EXPECT_EQ(bitDifference({3.0, 1.0, 8.0, 5.0}, sweep), noDifference);
    EXPECT_EQ(bitDifference({1.0, gap, gap, -2.0, gap, gap, 3.0, gap, gap, 5.0}, destination), noDifference);
}

// Where the quotients do not come out even, the grouping decides the bits:
// lower (0, -1, -3), upper (-1, -1, 0), diagonal 7 then 3, rhs (1, 2, 3);
// exact solution (5, 22, 35)/13. Each expected value is the correctly
// rounded result of the documented operations, one rounding per operation
// applied to the rounded values before it, worked out in exact rational
// arithmetic: pivot[1] = 3 - ((-1)(-1))/7, pivot[2] = 3 - ((-3)(-1))/pivot[1],
// sweep[k] = (rhs[k] - lower[k] sweep[k-1])/pivot[k],
// x[k] = sweep[k] - (x[k+1] upper[k])/pivot[k]. Grouped as a*(b/p) instead,
// the pivots end in ...334 and the solution in ...9d8, ...13a, ...89d (factor)
// or ...9d8, ...13b (back substitution): every regrouping changes a bit here.
TEST(Tridiagonal, UnevenQuotientsFollowTheDocumentedGrouping) {
    const Field lower{0.0, -1.0, -3.0};
    const Field upper{-1.0, -1.0, 0.0};
    const Field rhs{1.0, 2.0, 3.0};
    Field pivot(3), sweep(3), x(3);
    const TridiagonalFactor matrix{3, lower.data(), upper.data(), pivot.data()};
    matrix.factor(7.0, 3.0);
    EXPECT_EQ(bitDifference({0x1.cp+2, 0x1.6db6db6db6db7p+1, 0x1.f333333333333p+0}, pivot), noDifference);
    matrix.solve(rhs.data(), sweep.data(), x.data(), 1);
    EXPECT_EQ(bitDifference({0x1.2492492492492p-3, 0x1.8p-1, 0x1.589d89d89d89ep+1}, sweep), noDifference);
    EXPECT_EQ(bitDifference({0x1.89d89d89d89d9p-2, 0x1.b13b13b13b13cp+0, 0x1.589d89d89d89ep+1}, x), noDifference);
    // A check on the worked values themselves: each lies within one ulp of the
    // exact solution, whose nearest double is half an ulp from it at most.
    const double exact[] = {5.0 / 13, 22.0 / 13, 35.0 / 13};
    for (int k = 0; k < 3; ++k) {
        const double ulp = std::nextafter(exact[k], 4.0) - exact[k];
        EXPECT_LE(std::fabs(x[k] - exact[k]), 1.5 * ulp) << "k = " << k;
    }
}

TEST(Tridiagonal, OneUnknownIsRhsOverMainFirst) {
    Field lower{7.0}, upper{7.0}, pivot(1), sweep(1), x(1);
    const TridiagonalFactor matrix{1, lower.data(), upper.data(), pivot.data()};
    matrix.factor(3.0, 99.0);
    const double rhs = 2.0;
    matrix.solve(&rhs, sweep.data(), x.data(), 1);
    EXPECT_EQ(bitDifference({2.0 / 3.0}, x), noDifference);
}

TEST(Tridiagonal, EndsOfTheLineAreNeverRead) {
    WorkedSystem system;
    system.lower[0] = markedNaN();
    system.upper[2] = markedNaN();
    const TridiagonalFactor matrix = system.matrix();
    matrix.factor(3.0, 3.0);
    Field x(3);
    matrix.solve(system.rhs.data(), system.sweep.data(), x.data(), 1);
    EXPECT_EQ(bitDifference({1.0, 1.0, 1.0}, x), noDifference);
}

TEST(Tridiagonal, StoresTheSolutionWithAStrideAndNothingBetween) {
    WorkedSystem system;
    const TridiagonalFactor matrix = system.matrix();
    matrix.factor(3.0, 3.0);
    const double gap = markedNaN();
    Field destination(7, gap);
    matrix.solve(system.rhs.data(), system.sweep.data(), destination.data(), 3);
    EXPECT_EQ(bitDifference({1.0, gap, gap, 1.0, gap, gap, 1.0}, destination), noDifference);
}

TEST(Tridiagonal, ZeroPivotGivesNonFiniteValuesAndCompletes) {
    WorkedSystem system;
    const TridiagonalFactor matrix = system.matrix();
    matrix.factor(0.0, 3.0);
    Field x(3);
    matrix.solve(system.rhs.data(), system.sweep.data(), x.data(), 1);
    for (double value : x) EXPECT_FALSE(std::isfinite(value));
}

}  // namespace
}  // namespace beamstep::testing
