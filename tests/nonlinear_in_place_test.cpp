// The in-place routine of the nonlinear sub-step (nonlinear_step_in_place's
// kernel) against the returning one, bit for bit: row counts on each side of
// every threshold of the vector paths, one to three columns, both signs of
// N, one and several sub-steps; a longer buffer's tail; and the calls its
// plan refuses or that have nothing to advance, which leave the field alone.
#include "core/kernels.h"
#include "nonlinear/nonlinear_paths.h"
#include "nonlinear/nonlinear_step.h"
#include "tests/support/bits.h"
#include "tests/support/fields.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <vector>

namespace beamstep {
namespace {

using Field = std::vector<double>;
using testing::firstDifference;
using testing::sameBits;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double tiny = std::numeric_limits<double>::denorm_min();

Field makeField(std::size_t count, bool specials, std::uint64_t seed) {
    if (!specials) return testing::randomField(count, seed);
    return testing::fieldWithSpecials(count, seed, {0.0, -0.0, tiny, -3 * tiny, DBL_MIN / 3, 1.0, -1.0, 0.5}, 0.3);
}

// The in-place routine on a copy of field (of rows*cols + tail values).
Field inPlace(std::int32_t rows, std::int32_t cols, double N, double dtau, double dsigma, Field field) {
    nonlinearStepInPlace(&rows, &cols, &N, &dtau, &dsigma, field.data());
    return field;
}

TEST(NonlinearStepInPlace, GivesTheReturningStepsBitsAroundEveryThreshold) {
    constexpr std::int32_t T = static_cast<std::int32_t>(nonlinearTileRows);
    const std::int32_t rowCounts[] = {3,     4,     5,     6,     7,     8,     9,      10,        11,
                                      12,    13,    17,    T - 1, T,     T + 1, T + 2,  T + 3,     T + 4,
                                      T + 5, T + 6, T + 7, T + 8, T + 9, T + 10, T + 13, 2 * T + 1, 2 * T + 2,
                                      2 * T + 3, 3 * T + 7};
    // (N, dsigma) at dtau = 0.05: one sub-step, three, and many (about 40).
    const double steps[][2] = {{1.3, 0.015}, {-0.7, 0.1}, {2.0, 0.9}};
    std::uint64_t seed = 7;
    for (const std::int32_t rows : rowCounts) {
        for (const std::int32_t cols : {1, 2, 3}) {
            for (const auto& s : steps) {
                const Field p = makeField(static_cast<std::size_t>(rows * cols), seed % 2 == 0, seed);
                ++seed;
                Field returned(p.size(), nan);
                const NonlinearPlan plan = nonlinearStep(rows, cols, s[0], 0.05, s[1], p.data(), returned.data());
                ASSERT_EQ(plan.outcome, NonlinearOutcome::advanced);
                const Field stepped = inPlace(rows, cols, s[0], 0.05, s[1], p);
                EXPECT_TRUE(sameBits(stepped, returned)) << rows << " x " << cols << ", N = " << s[0] << ", M = "
                                                         << plan.substeps << ", first difference "
                                                         << firstDifference(stepped, returned);
            }
        }
    }
}

TEST(NonlinearStepInPlace, LeavesTheTailOfALongerBufferAlone) {
    const std::int32_t rows = 40, cols = 3;
    Field p = makeField(rows * cols, false, 3);
    const Field tail = {nan, -0.0, 1e300, 42.0};
    Field buffer = p;
    buffer.insert(buffer.end(), tail.begin(), tail.end());
    Field returned(p.size());
    nonlinearStep(rows, cols, 1.0, 0.05, 0.2, p.data(), returned.data());
    const Field stepped = inPlace(rows, cols, 1.0, 0.05, 0.2, buffer);
    EXPECT_TRUE(sameBits(Field(stepped.begin(), stepped.begin() + rows * cols), returned));
    EXPECT_TRUE(sameBits(Field(stepped.begin() + rows * cols, stepped.end()), tail));
}

TEST(NonlinearStepInPlace, RefusedPlansAndCallsWithNothingToAdvanceLeaveTheFieldAlone) {
    Field p = makeField(8 * 3, true, 11);
    Field withNaN = p, huge = p;
    withNaN[13] = nan;
    huge[5] = 1e300;
    const struct {
        const char* what;
        std::int32_t rows, cols;
        double N, dsigma;
        const Field* field;
    } cases[] = {
        {"a NaN in the field", 8, 3, 1.0, 0.1, &withNaN},
        {"too many sub-steps", 8, 3, 1.0, 1e9, &p},
        {"fluxes that would overflow", 8, 3, 1.0, 0.1, &huge},
        {"two rows", 2, 12, 1.0, 0.1, &p},
        {"no columns", 8, 0, 1.0, 0.1, &p},
        {"negative sizes", -8, -3, 1.0, 0.1, &p},
        {"dsigma = 0", 8, 3, 1.0, 0.0, &p},
        {"N = 0", 8, 3, 0.0, 0.1, &p},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(sameBits(inPlace(c.rows, c.cols, c.N, 0.05, c.dsigma, *c.field), *c.field)) << c.what;
    }
}

}  // namespace
}  // namespace beamstep
