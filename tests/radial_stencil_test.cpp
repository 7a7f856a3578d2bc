/*
 * Checks the tables of the discrete radial Laplacian by exact entries for rows of one to three
 * points, by bitwise scaling over a long row, and by applying the stencil to simple vectors.
 * buildStencil supplies the tables, and buildRadialMatrix fills the off-diagonals that are
 * compared with them. Bitwise comparison works because the scales and factors are powers of two.
 */
#include "diffraction/radial_stencil.h"
#include "field_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace beamstep::testing {
namespace {

struct StencilTables {
    Field sub, main, super;
};

StencilTables buildStencil(std::ptrdiff_t n, double scale) {
    StencilTables t{Field(n), Field(n), Field(n)};
    // build writes through these pointers into the vectors of t, so the tables outlive the
    // temporary stencil.
    RadialStencil{n, t.sub.data(), t.main.data(), t.super.data()}.build(scale);
    return t;
}

struct StencilCase {
    std::ptrdiff_t n;
    double scale;
    StencilTables expected;
};

// Row 0 is the axis, with -2 and 2. Row k > 0 takes u = 1/(2k) and holds (1-u)/2, -1 and (1+u)/2,
// all times the scale: k = 1 gives u = 0.5, hence 0.25 and 0.75. The end slots sub[0] and
// super[n-1] have no neighbour and must be zero.
TEST(RadialStencil, TablesForSmallRows) {
    const std::vector<StencilCase> cases = {
        {1, 1.0, {{0.0}, {-2.0}, {0.0}}},
        {1, 0.5, {{0.0}, {-1.0}, {0.0}}},
        {2, 1.0, {{0.0, 0.25}, {-2.0, -1.0}, {2.0, 0.0}}},
        {2, 0.5, {{0.0, 0.125}, {-1.0, -0.5}, {1.0, 0.0}}},
        {3, 1.0, {{0.0, 0.25, 0.375}, {-2.0, -1.0, -1.0}, {2.0, 0.75, 0.0}}},
    };
    for (const StencilCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n = " << c.n << ", scale " << c.scale);
        const StencilTables t = buildStencil(c.n, c.scale);
        EXPECT_TRUE(sameBits(c.expected.sub, t.sub));
        EXPECT_TRUE(sameBits(c.expected.main, t.main));
        EXPECT_TRUE(sameBits(c.expected.super, t.super));
    }
}

struct MatrixCase {
    std::ptrdiff_t n;
    double mu;
    Field lower, upper;
};

TEST(RadialStencil, MatrixPartsForSmallRows) {
    const std::vector<MatrixCase> cases = {
        {1, 0.5, {0.0}, {0.0}},
        {2, 0.5, {0.0, -0.125}, {-1.0, 0.0}},
        {2, 0.25, {0.0, -0.0625}, {-0.5, 0.0}},
        {3, 0.5, {0.0, -0.125, -0.1875}, {-1.0, -0.375, 0.0}},
    };
    for (const MatrixCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n = " << c.n << ", mu " << c.mu);
        Field lower(c.n), upper(c.n);
        buildRadialMatrix(c.n, c.mu, lower.data(), upper.data());
        EXPECT_TRUE(sameBits(c.lower, lower));
        EXPECT_TRUE(sameBits(c.upper, upper));
    }
}

// The scaled tables and the matrix parts are the scale-1 table times an exact
// power of two, bit for bit, over a long row.
TEST(RadialStencil, ScaledTablesAreExactMultiplesOfTheUnitTable) {
    const std::ptrdiff_t n = 1000;
    const StencilTables unit = buildStencil(n, 1.0);
    const StencilTables half = buildStencil(n, 0.5);
    for (const double mu : {0.5, 0.25}) {
        Field lower(n), upper(n);
        buildRadialMatrix(n, mu, lower.data(), upper.data());
        for (std::ptrdiff_t k = 0; k < n; ++k) {
            // The unused end is skipped because 0.0 * -mu is -0.0, whose bits differ from the 0.0
            // stored there; the same holds for upper[n-1] below.
            if (k > 0) {
                ASSERT_EQ(bitsOf(lower[k]), bitsOf(unit.sub[k] * -mu)) << "k = " << k;
            }
            if (k < n - 1) {
                ASSERT_EQ(bitsOf(upper[k]), bitsOf(unit.super[k] * -mu)) << "k = " << k;
            }
        }
    }
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        ASSERT_EQ(bitsOf(half.sub[k]), bitsOf(unit.sub[k] * 0.5));
        ASSERT_EQ(bitsOf(half.main[k]), bitsOf(unit.main[k] * 0.5));
        ASSERT_EQ(bitsOf(half.super[k]), bitsOf(unit.super[k] * 0.5));
    }
}

TEST(RadialStencil, ApplyOnConstantAndEdgeVectors) {
    const std::ptrdiff_t n = 6;
    StencilTables t = buildStencil(n, 1.0);
    const RadialStencil stencil{n, t.sub.data(), t.main.data(), t.super.data()};
    const Field constant(n + 1, 3.0);
    EXPECT_EQ(stencil.apply(constant.data(), 0), 0.0);  // axis row, S[0] = S[1]
    // The weights of these rows sum to zero, but u is inexact at k = 3, hence a tolerance.
    for (std::ptrdiff_t k = 1; k <= n - 2; ++k) EXPECT_NEAR(stencil.apply(constant.data(), k), 0.0, 1e-15) << k;
    // Row n-1 misses its outer neighbour: (1-u)/2 - 1 times the constant.
    Field edge(n + 1, 3.0);
    edge[n] = 0.0;
    const double u = 1.0 / (2.0 * (n - 1));
    // With n = 6, u is 0.1 and the expected value is (0.45 - 1) * 3 = -1.65.
    EXPECT_NEAR(stencil.apply(edge.data(), n - 1), ((1.0 - u) / 2.0 - 1.0) * 3.0, 1e-15);

    StencilTables single = buildStencil(1, 0.5);
    const RadialStencil axisOnly{1, single.sub.data(), single.main.data(), single.super.data()};
    const Field s{5.0, 0.0};
    EXPECT_EQ(axisOnly.apply(s.data(), 0), -5.0);
}

}  // namespace
}  // namespace beamstep::testing
