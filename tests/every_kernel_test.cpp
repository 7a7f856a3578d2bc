// What every kernel routine does alike, one table over all of them: a call
// without an interior row or an interior column has nothing to solve and
// leaves every bit of the field as it was, NaN payloads included, for each
// way of having no unknowns (too few rows, too few columns, a size zero or
// negative); and a call repeated on the same values gives the same bits.
#include "tests/support/bits.h"
#include "tests/support/fields.h"
#include "tests/support/kernel_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace beamstep::testing {
namespace {

struct Sizes {
    std::int32_t rowCount, colCount;
};

const Sizes withoutUnknowns[] = {
    {5, 1}, {5, 0}, {5, -3}, {6, 1}, {6, 0}, {6, -2},           // no interior column
    {2, 4}, {1, 4}, {0, 4}, {-7, 4}, {2, 5}, {1, 5}, {0, 5}, {-3, 5},  // no interior row
};

void call(const NamedKernel& kernel, std::int32_t rowCount, std::int32_t colCount, double* field) {
    runKernel(kernel, rowCount, colCount, kernel.parameters, field);
}

TEST(EveryKernel, LeavesTheFieldAloneWithoutUnknowns) {
    for (const NamedKernel& kernel : allKernels)
        for (const Sizes& sizes : withoutUnknowns) {
            // Markers a solve would change: NaNs with a payload, and finite values.
            Field field(40, markedNaN(9));
            field[1] = 1.0;
            field[2] = 4.0;
            const Field before = field;
            call(kernel, sizes.rowCount, sizes.colCount, field.data());
            EXPECT_EQ(bitDifference(before, field), noDifference)
                << kernel.name << " " << sizes.rowCount << " x " << sizes.colCount;
        }
}

// An infinity inside the field, so that NaN reach the solution: any NaN
// matches any NaN (its payload is the hardware's), every other bit must.
struct RepeatedCall {
    std::int32_t rowCount, colCount;
    std::size_t infinityAt;
    std::uint64_t seed;
};

const RepeatedCall repeatedCalls[] = {{9, 5, 4, 18}, {8, 6, 18, 24}};

TEST(EveryKernel, GivesTheSameBitsOnARepeatedCall) {
    for (const NamedKernel& kernel : allKernels)
        for (const RepeatedCall& c : repeatedCalls) {
            Field first = randomField(static_cast<std::size_t>(c.rowCount * c.colCount), c.seed);
            first[c.infinityAt] = std::numeric_limits<double>::infinity();
            Field second = first;
            call(kernel, c.rowCount, c.colCount, first.data());
            call(kernel, c.rowCount, c.colCount, second.data());
            EXPECT_EQ(bitDifference(first, second, NaNs::anyMatches), noDifference)
                << kernel.name << " " << c.rowCount << " x " << c.colCount;
        }
}

}  // namespace
}  // namespace beamstep::testing
