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
    EXPECT_TRUE(sameBits({3.0, 2.6666666666666665, 2.625}, system.pivot));

    Field x(3);
    matrix.solve(system.rhs.data(), system.sweep.data(), x.data(), 1);
    EXPECT_TRUE(sameBits({0.6666666666666666, 0.625, 1.0}, system.sweep));
    EXPECT_TRUE(sameBits({1.0, 1.0, 1.0}, x));
}

TEST(Tridiagonal, OneUnknownIsRhsOverMainFirst) {
    Field lower{7.0}, upper{7.0}, pivot(1), sweep(1), x(1);
    const TridiagonalFactor matrix{1, lower.data(), upper.data(), pivot.data()};
    matrix.factor(3.0, 99.0);
    const double rhs = 2.0;
    matrix.solve(&rhs, sweep.data(), x.data(), 1);
    EXPECT_TRUE(sameBits({2.0 / 3.0}, x));
}

TEST(Tridiagonal, EndsOfTheLineAreNeverRead) {
    WorkedSystem system;
    system.lower[0] = markedNaN();
    system.upper[2] = markedNaN();
    const TridiagonalFactor matrix = system.matrix();
    matrix.factor(3.0, 3.0);
    Field x(3);
    matrix.solve(system.rhs.data(), system.sweep.data(), x.data(), 1);
    EXPECT_TRUE(sameBits({1.0, 1.0, 1.0}, x));
}

TEST(Tridiagonal, StoresTheSolutionWithAStrideAndNothingBetween) {
    WorkedSystem system;
    const TridiagonalFactor matrix = system.matrix();
    matrix.factor(3.0, 3.0);
    const double gap = markedNaN();
    Field destination(7, gap);
    matrix.solve(system.rhs.data(), system.sweep.data(), destination.data(), 3);
    EXPECT_TRUE(sameBits({1.0, gap, gap, 1.0, gap, gap, 1.0}, destination));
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
