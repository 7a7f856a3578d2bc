// The nonlinear sub-step's kernel: worked examples, the sub-step count, what
// it leaves alone, properties of the scheme (mirror symmetry, no new extrema,
// conservation), and the vectorised kernel against its plain copy bit for bit.
#include "nonlinear/nonlinear_paths.h"
#include "nonlinear/nonlinear_step.h"
#include "tests/nonlinear_plain_path.h"
#include "tests/support/bits.h"
#include "tests/support/fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace beamstep {
namespace {

using Field = std::vector<double>;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double tiny = std::numeric_limits<double>::denorm_min();
constexpr double eps = std::numeric_limits<double>::epsilon();

using testing::firstDifference;
using testing::sameBits;

Field step(std::ptrdiff_t rows, std::ptrdiff_t cols, double N, double dtau, double dsigma, const Field& p) {
    Field q(p.size(), nan);
    const NonlinearPlan plan = nonlinearStep(rows, cols, N, dtau, dsigma, p.data(), q.data());
    EXPECT_TRUE(plan.outcome == NonlinearOutcome::advanced || plan.outcome == NonlinearOutcome::copied);
    return q;
}

// A reproducible field: uniform values in [-1, 1), with, for `specials`,
// signed zeros, subnormals, plateaus and jumps scattered through it.
Field makeField(std::ptrdiff_t rows, std::ptrdiff_t cols, bool specials, std::uint64_t seed) {
    const std::size_t count = static_cast<std::size_t>(rows * cols);
    if (!specials) return testing::randomField(count, seed);
    return testing::fieldWithSpecials(count, seed, {0.0, -0.0, tiny, -3 * tiny, DBL_MIN / 3, 1.0, -1.0, 0.5}, 0.3);
}

TEST(NonlinearStep, WorkedExampleOfOnePeak) {
    // u = [0 1 0], dtau = 1, dsigma = 0.25: x = 0.5, one sub-step, lambda = 0.25.
    // No slope (a = 1, b = -1). N = 1: G(1/2) = f(1) = -0.5, G(3/2) = 0, so
    // stage 1 gives 1 - 0.25*0.5 = 0.875, stage 2 gives 0.875 - 0.25*0.5*0.875^2
    // = 0.779296875, and the average is 0.8896484375. N = -1 sends the same
    // mass out through the other interface.
    for (const double N : {1.0, -1.0}) {
        const Field q = step(3, 2, N, 1.0, 0.25, {0, 1, 0, 0, 1, 0});
        EXPECT_TRUE(sameBits(q, {0, 0.8896484375, 0, 0, 0.8896484375, 0})) << "N = " << N;
    }
}

TEST(NonlinearStep, WorkedExampleOfAFrontWithASlope) {
    // u = [0 1 2 2], N = -1 (fluxFactor = 0.5: convex, speed +p), dtau = 1, dsigma = 0.1:
    // x = ((2*0.1)/1)*2 = 0.4, one sub-step, lambda = 0.1.
    // Stage 1: row 1 has a = b = 1, so t = (a+b)/4 = 0.5; row 2 has b = 0, so t = 0.
    // Interfaces (left | right): (0 | 0.5), (1.5 | 2), (2 | 2); all move right,
    // so G = f(left) = 0, 1.125, 2.
    const Field u = {0, 1, 2, 2};
    const NonlinearPlan plan = nonlinearStepPlan(4, 1, -1.0, 1.0, 0.1, u.data());
    ASSERT_EQ(plan.outcome, NonlinearOutcome::advanced);
    EXPECT_EQ(plan.substeps, 1.0);
    const auto f = [](double v) { return (0.5 * v) * v; };
    const double r1 = 1.0 - 0.1 * (f(1.5) - 0.0);
    const double r2 = 2.0 - 0.1 * (f(2.0) - f(1.5));
    // Stage 2 from [0 r1 r2 2] (about [0 0.8875 1.9125 2]): row 1 rises by
    // 0.8875 then 1.025, so t = (a+b)/4; row 2 by 1.025 then 0.0875, so t = b.
    // Again every interface moves right: G = f(left), the first 0.
    const double a1 = r1 - 0.0, b1 = r2 - r1, b2 = 2.0 - r2;
    const double t1 = (a1 + b1) * 0.25, t2 = b2;
    const double s1 = r1 - 0.1 * (f(r1 + t1) - 0.0);
    const double s2 = r2 - 0.1 * (f(r2 + t2) - f(r1 + t1));
    const Field expected = {0, (1.0 + s1) * 0.5, (2.0 + s2) * 0.5, 2};
    Field q(4);
    nonlinearStepApply(4, 1, plan, u.data(), q.data());
    EXPECT_TRUE(sameBits(q, expected)) << q[1] << " " << q[2];
}

struct CountCase {
    const char* what;
    double N, fieldMax, dtau, dsigma;
    double substeps;
};

TEST(NonlinearStep, SubstepCountHoldsTheCourantNumberAtOneHalf) {
    const CountCase cases[] = {
        {"Courant number exactly 0.5", 1.0, 1.0, 0.1, 0.05, 1},
        {"just above", 1.0, 1.0, 0.1, 0.05000001, 2},
        {"N < 0 counts by |N|", -2.0, 3.0, 1.0, 1.0, 12},
        {"speed*dsigma underflows: still one", 1e-200, 1.0, 1.0, 1e-200, 1},
        {"at the limit", 1.0, 1.0, 1.0, 5e5, 1e6},
    };
    for (const CountCase& c : cases) {
        const Field p = {0.0, c.fieldMax, -0.5 * c.fieldMax};
        const NonlinearPlan plan = nonlinearStepPlan(3, 1, c.N, c.dtau, c.dsigma, p.data());
        ASSERT_EQ(plan.outcome, NonlinearOutcome::advanced) << c.what;
        EXPECT_EQ(plan.substeps, c.substeps) << c.what;
        EXPECT_EQ(plan.fieldMax, c.fieldMax) << c.what;
        EXPECT_EQ(plan.concave, c.N > 0) << c.what;
        EXPECT_EQ(plan.fluxFactor, -0.5 * c.N) << c.what;
        EXPECT_EQ(plan.substepRatio, (c.dsigma / c.substeps) / c.dtau) << c.what;
        EXPECT_LE(std::fabs(c.N) * c.fieldMax * plan.substepRatio, nonlinearCourantNumber * (1 + 4 * eps)) << c.what;
    }
}

TEST(NonlinearStep, TooManySubstepsOffersTheLargestDsigmaThatDoes) {
    const Field p = {0.0, 2.0, -1.0, 0.0};
    const double N = 3.0, dtau = 1e-3;
    const NonlinearPlan refused = nonlinearStepPlan(4, 1, N, dtau, 1e3, p.data());
    ASSERT_EQ(refused.outcome, NonlinearOutcome::tooManySubsteps);
    EXPECT_GT(refused.substeps, nonlinearSubstepLimit);
    const double largest = refused.largestDsigma;
    EXPECT_EQ(nonlinearStepPlan(4, 1, N, dtau, largest, p.data()).outcome, NonlinearOutcome::advanced);
    EXPECT_EQ(nonlinearStepPlan(4, 1, N, dtau, std::nextafter(largest, inf), p.data()).outcome,
              NonlinearOutcome::tooManySubsteps);
    // An overflowing count (speed*dsigma = Inf) is refused too.
    EXPECT_EQ(nonlinearStepPlan(4, 1, 1e300, 1.0, 1e300, p.data()).outcome, NonlinearOutcome::tooManySubsteps);
}

TEST(NonlinearStep, RefusedCallsLeaveTheOutputAlone) {
    struct Refusal {
        const char* what;
        Field p;
        double N, dtau, dsigma;
        NonlinearOutcome outcome;
        std::ptrdiff_t firstNonFinite;
    };
    const Refusal cases[] = {
        {"NaN inside", {0, 1, nan, 0}, 1, 1, 0.1, NonlinearOutcome::fieldNotFinite, 2},
        {"Inf in a held row", {-inf, 1, 2, 0}, 1, 1, 0.1, NonlinearOutcome::fieldNotFinite, 0},
        {"NaN in a call that would copy", {1, nan, 2, 0}, 1, 1, 0.0, NonlinearOutcome::fieldNotFinite, 1},
        {"too many sub-steps", {0, 1, 2, 0}, 1e6, 1e-3, 1, NonlinearOutcome::tooManySubsteps, -1},
        {"differences overflow", {0, DBL_MAX / 2, -DBL_MAX / 2, 0}, 1e-300, 1, 1e-300, NonlinearOutcome::fieldTooLarge, -1},
        {"fluxes overflow", {0, 1e155, 0, 0}, 1, 1, 1e-200, NonlinearOutcome::fieldTooLarge, -1},
    };
    for (const Refusal& c : cases) {
        Field q(c.p.size(), -7.0);
        const NonlinearPlan plan = nonlinearStep(4, 1, c.N, c.dtau, c.dsigma, c.p.data(), q.data());
        EXPECT_EQ(plan.outcome, c.outcome) << c.what;
        EXPECT_EQ(plan.firstNonFinite, c.firstNonFinite) << c.what;
        EXPECT_TRUE(sameBits(q, Field(c.p.size(), -7.0))) << c.what;
    }
}

TEST(NonlinearStep, CallsWithNothingToDoCopyEveryBit) {
    const Field p = {0.0, -0.0, tiny, -1.0, 2.0, -0.0};
    struct Case {
        const char* what;
        std::ptrdiff_t rows, cols;
        double N, dsigma;
    };
    const Case cases[] = {
        {"two rows", 2, 3, 1, 0.5}, {"one row", 1, 6, 1, 0.5},   {"no columns", 6, 0, 1, 0.5},
        {"dsigma 0", 6, 1, 1, 0.0}, {"dsigma -0", 3, 2, 1, -0.0}, {"N 0", 3, 2, 0.0, 0.5},
        {"N -0", 6, 1, -0.0, 0.5},
    };
    for (const Case& c : cases) {
        Field q(p.size(), -7.0);
        const NonlinearPlan plan = nonlinearStep(c.rows, c.cols, c.N, 0.1, c.dsigma, p.data(), q.data());
        EXPECT_EQ(plan.outcome, NonlinearOutcome::copied) << c.what;
        const std::size_t count = static_cast<std::size_t>(c.rows * c.cols);
        Field expected(p.size(), -7.0);
        std::copy(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(count), expected.begin());
        EXPECT_TRUE(sameBits(q, expected)) << c.what;
    }
    const Field zeros = {0.0, -0.0, 0.0, -0.0};
    EXPECT_EQ(nonlinearStepPlan(4, 1, 1.0, 0.1, 1.0, zeros.data()).outcome, NonlinearOutcome::copied);
}

TEST(NonlinearStep, HoldsTheBoundaryRowsAndWritesNothingBeyondTheField) {
    const std::ptrdiff_t rows = 9, cols = 3;
    const Field p = makeField(rows, cols, false, 3);
    Field q(p.size() + 5, -7.0);
    nonlinearStep(rows, cols, 1.3, 0.2, 0.3, p.data(), q.data());
    for (std::ptrdiff_t k = 0; k < cols; ++k) {
        EXPECT_EQ(q[k * rows], p[k * rows]);
        EXPECT_EQ(q[k * rows + rows - 1], p[k * rows + rows - 1]);
        EXPECT_NE(q[k * rows + 4], p[k * rows + 4]) << "column " << k << " was not advanced";
    }
    for (std::size_t i = p.size(); i < q.size(); ++i) EXPECT_EQ(q[i], -7.0);
}

TEST(NonlinearStep, InPlaceGivesTheBitsOfACopy) {
    for (const double N : {0.9, -1.7}) {
        const Field p = makeField(40, 3, true, 11);
        Field inPlace = p;
        const Field apart = step(40, 3, N, 0.05, 0.4, p);
        nonlinearStep(40, 3, N, 0.05, 0.4, inPlace.data(), inPlace.data());
        EXPECT_TRUE(sameBits(apart, inPlace)) << "N = " << N << ", first difference " << firstDifference(apart, inPlace);
    }
}

// p(sigma, tau) solves the equation with N exactly when p(sigma, -tau) solves
// it with -N, and the scheme keeps that symmetry value for value (the sign of
// a zero may differ: the Godunov flux of a tie picks a different zero).
TEST(NonlinearStep, ReversingTimeIsTheSameAsReversingN) {
    const std::ptrdiff_t rows = 50;
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        const Field p = makeField(rows, 1, seed == 3, seed);
        Field reversed(p.rbegin(), p.rend());
        const Field q = step(rows, 1, 1.4, 0.05, 0.3, p);
        const Field r = step(rows, 1, -1.4, 0.05, 0.3, reversed);
        for (std::ptrdiff_t i = 0; i < rows; ++i)
            ASSERT_EQ(q[static_cast<std::size_t>(i)], r[static_cast<std::size_t>(rows - 1 - i)]) << "row " << i;
    }
}

// Inside the Courant limit the scheme makes no new extrema: within the
// rounding of the few operations between a value and its neighbours (a
// relative 8 eps is generous for them).
TEST(NonlinearStep, MakesNoNewExtrema) {
    const std::ptrdiff_t rows = 200;
    Field p(rows);
    for (std::ptrdiff_t i = 0; i < rows; ++i) p[static_cast<std::size_t>(i)] = std::sin(0.1 * i) + (i % 37 < 5 ? 0.7 : 0.0);
    const double high = *std::max_element(p.begin(), p.end()), low = *std::min_element(p.begin(), p.end());
    for (const double N : {1.0, -1.0}) {
        Field q = p;
        for (int s = 0; s < 20; ++s) q = step(rows, 1, N, 0.1, 0.2, q);
        EXPECT_LE(*std::max_element(q.begin(), q.end()), high + 8 * eps * high) << "N = " << N;
        EXPECT_GE(*std::min_element(q.begin(), q.end()), low - 8 * eps * std::fabs(low)) << "N = " << N;
    }
}

// A pulse that does not reach the held rows keeps its sum: the fluxes
// telescope. Each of the rows*stages updates rounds by at most an eps of its
// value, so the sum may drift by rows*stages*eps*max|p|.
TEST(NonlinearStep, ConservesAPulseAwayFromTheBoundaries) {
    const std::ptrdiff_t rows = 400;
    Field p(rows, 0.0);
    for (std::ptrdiff_t i = 150; i < 250; ++i) p[static_cast<std::size_t>(i)] = std::sin(3.14159265358979 * (i - 150) / 100.0);
    for (const double N : {1.0, -1.0}) {
        const Field q = step(rows, 1, N, 0.05, 0.5, p);
        const NonlinearPlan plan = nonlinearStepPlan(rows, 1, N, 0.05, 0.5, p.data());
        const double before = std::accumulate(p.begin(), p.end(), 0.0);
        const double after = std::accumulate(q.begin(), q.end(), 0.0);
        EXPECT_NEAR(after, before, rows * 2 * plan.substeps * eps * 1.0) << "N = " << N;
        EXPECT_EQ(q[1], 0.0);
        EXPECT_EQ(q[rows - 2], 0.0);
    }
}

TEST(NonlinearStep, ColumnsDependOnEachOtherOnlyThroughTheSubstepCount) {
    const std::ptrdiff_t rows = 30, cols = 4;
    Field p = makeField(rows, cols, true, 5);
    for (std::ptrdiff_t k = 0; k < cols; ++k) p[static_cast<std::size_t>(k * rows)] = 1.0;  // max|p| = 1 in each
    const Field q = step(rows, cols, 0.8, 0.1, 0.35, p);
    for (std::ptrdiff_t k = 0; k < cols; ++k) {
        const Field column(p.begin() + k * rows, p.begin() + (k + 1) * rows);
        const Field alone = step(rows, 1, 0.8, 0.1, 0.35, column);
        EXPECT_TRUE(sameBits(alone, Field(q.begin() + k * rows, q.begin() + (k + 1) * rows))) << "column " << k;
    }
}

// The kernel's loops may be vectorised; the copy compiled without
// vectorisation must give every bit, for each row count around the vector
// widths, both signs of N, several sub-steps, and fields with signed zeros,
// subnormals and plateaus.
TEST(NonlinearStep, VectorisedKernelGivesTheBitsOfThePlainPath) {
    struct Shape {
        std::ptrdiff_t rows, cols;
    };
    const Shape shapes[] = {{3, 1}, {4, 2}, {5, 3}, {7, 2}, {8, 1}, {9, 5}, {17, 3}, {64, 4}, {257, 3}, {1031, 2}};
    const double couplings[] = {1.0, -1.0, 2.5, -0.3};
    std::uint64_t seed = 1;
    for (const Shape& shape : shapes) {
        for (const double N : couplings) {
            for (const bool specials : {false, true}) {
                const Field p = makeField(shape.rows, shape.cols, specials, seed++);
                const double dsigma = 0.07 * (1 + static_cast<double>(seed % 5));
                const NonlinearPlan plan = nonlinearStepPlan(shape.rows, shape.cols, N, 0.05, dsigma, p.data());
                ASSERT_EQ(plan.outcome, NonlinearOutcome::advanced);
                Field kernel(p.size()), plain(p.size());
                nonlinearStepApply(shape.rows, shape.cols, plan, p.data(), kernel.data());
                testing::plainNonlinearStep(shape.rows, shape.cols, plan, p.data(), plain.data());
                EXPECT_TRUE(sameBits(kernel, plain))
                    << shape.rows << " x " << shape.cols << ", N = " << N << ", M = " << plan.substeps
                    << ", first difference " << firstDifference(kernel, plain);
            }
        }
    }
}

// Each vector path, forced, against the plain path: row counts on each side
// of where a path changes what it does. A stage's ranges shorter than a
// vector (2 or 4 rows) take the plain functions: 3 .. 12 rows. A column of
// up to nonlinearTileRows inner rows is one tile; one more row starts a second
// tile of 1 row, then of fewer rows than a vector, of a few vectors; a
// second tile reaching into the first one's halo; three tiles, the last of 1
// to 4 rows (in place a tile's last four rows wait for the next tile); four
// whole tiles. In place and apart, several sub-steps (the later ones read
// the output being written).
TEST(NonlinearStep, EveryVectorPathGivesThePlainBitsAroundItsThresholds) {
    constexpr std::ptrdiff_t T = nonlinearTileRows;
    const std::ptrdiff_t rowCounts[] = {3,     4,     5,     6,     7,     8,     9,     10,    11,
                                        12,    T + 1, T + 2, T + 3, T + 4, T + 5, T + 6, T + 7, T + 10,
                                        T + 13, 2 * T + 1, 2 * T + 2, 2 * T + 3, 2 * T + 5, 2 * T + 6,
                                        3 * T + 7, 4 * T + 2};
    const double couplings[] = {1.3, -0.7};
    std::uint64_t seed = 101;
    for (const NonlinearPath path : {NonlinearPath::rows128, NonlinearPath::rows256}) {
        if (!nonlinearPathAvailable(path)) continue;
        const char* name = path == NonlinearPath::rows128 ? "rows128" : "rows256";
        for (const std::ptrdiff_t rows : rowCounts) {
            for (const double N : couplings) {
                const std::ptrdiff_t cols = 1 + static_cast<std::ptrdiff_t>(seed % 3);
                const Field p = makeField(rows, cols, seed % 2 == 0, seed);
                ++seed;
                // dtau makes the count 1 for the first coupling and 3 for the second.
                const double dsigma = N > 0 ? 0.015 : 0.1;
                const NonlinearPlan plan = nonlinearStepPlan(rows, cols, N, 0.05, dsigma, p.data());
                ASSERT_EQ(plan.outcome, NonlinearOutcome::advanced);
                Field plain(p.size()), apart(p.size()), inPlace = p;
                testing::plainNonlinearStep(rows, cols, plan, p.data(), plain.data());
                nonlinearStepApplyOn(path, rows, cols, plan, p.data(), apart.data());
                nonlinearStepApplyOn(path, rows, cols, plan, inPlace.data(), inPlace.data());
                EXPECT_TRUE(sameBits(apart, plain)) << name << ", " << rows << " x " << cols << ", N = " << N
                                                     << ", M = " << plan.substeps << ", first difference "
                                                     << firstDifference(apart, plain);
                EXPECT_TRUE(sameBits(inPlace, plain)) << name << " in place, " << rows << " x " << cols
                                                       << ", N = " << N << ", first difference "
                                                       << firstDifference(inPlace, plain);
            }
        }
    }
}

// The vector paths test a slope's signs by their sign bits, which differs
// from the plain test only where a neighbour difference is a zero; and the
// flux's selections meet interface values that are zeros of either sign.
// A field made mostly of signed zeros, subnormals (whose quarter sums round
// to zeros) and plateaus, on each path, apart and in place, one sub-step and
// several, must still give the plain bits.
TEST(NonlinearStep, SignedZerosAndSubnormalsKeepThePlainBitsOnEveryPath) {
    constexpr std::ptrdiff_t T = nonlinearTileRows;
    const std::vector<double> specials = {0.0, -0.0, tiny, -tiny, 2 * tiny, -3 * tiny, DBL_MIN, -DBL_MIN / 2, 1.0, -1.0};
    std::uint64_t seed = 501;
    for (const NonlinearPath path : {NonlinearPath::rows128, NonlinearPath::rows256}) {
        if (!nonlinearPathAvailable(path)) continue;
        for (const std::ptrdiff_t rows : {std::ptrdiff_t{9}, std::ptrdiff_t{37}, T + 7, 2 * T + 5}) {
            for (const double N : {1.3, -0.7}) {
                const std::ptrdiff_t cols = 3;
                const Field p = testing::fieldWithSpecials(static_cast<std::size_t>(rows * cols), seed++, specials, 0.9);
                const double dsigma = N > 0 ? 0.015 : 0.1;  // one sub-step, three
                const NonlinearPlan plan = nonlinearStepPlan(rows, cols, N, 0.05, dsigma, p.data());
                ASSERT_EQ(plan.outcome, NonlinearOutcome::advanced);
                Field plain(p.size()), apart(p.size()), inPlace = p;
                testing::plainNonlinearStep(rows, cols, plan, p.data(), plain.data());
                nonlinearStepApplyOn(path, rows, cols, plan, p.data(), apart.data());
                nonlinearStepApplyOn(path, rows, cols, plan, inPlace.data(), inPlace.data());
                EXPECT_TRUE(sameBits(apart, plain)) << rows << " rows, N = " << N << ", first difference "
                                                     << firstDifference(apart, plain);
                EXPECT_TRUE(sameBits(inPlace, plain)) << rows << " rows in place, N = " << N
                                                       << ", first difference " << firstDifference(inPlace, plain);
            }
        }
    }
}

// The plan's pass over the field runs in vectors: its maximum and the first
// value that is not finite must not depend on where in a vector, or in the
// scalar rest, that value sits.
TEST(NonlinearStep, PlanFindsTheMaximumAndTheFirstNonFiniteAnywhere) {
    const std::ptrdiff_t rows = 37, cols = 3;  // 111 values: 6 whole rounds of 16 and a rest of 15
    for (std::ptrdiff_t at = 0; at < rows * cols; ++at) {
        Field p = makeField(rows, cols, true, 9);
        p[static_cast<std::size_t>(at)] = -3.5;
        EXPECT_EQ(nonlinearStepPlan(rows, cols, 1.0, 0.1, 0.01, p.data()).fieldMax, 3.5) << "at " << at;
        p[static_cast<std::size_t>(at)] = at % 2 == 0 ? nan : -inf;
        const NonlinearPlan refused = nonlinearStepPlan(rows, cols, 1.0, 0.1, 0.01, p.data());
        EXPECT_EQ(refused.outcome, NonlinearOutcome::fieldNotFinite) << "at " << at;
        EXPECT_EQ(refused.firstNonFinite, at);
    }
}

}  // namespace
}  // namespace beamstep
