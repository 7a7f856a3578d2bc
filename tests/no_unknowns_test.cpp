// A call without an interior row or an interior column has nothing to solve:
// every kernel leaves every bit of the field as it was, NaN payloads
// included, for each way of having no unknowns (too few rows, too few
// columns, a size zero or negative).
#include "tests/support/bits.h"
#include "tests/support/fields.h"
#include "tests/support/kernel_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace beamstep::testing {
namespace {

struct Sizes {
    std::int32_t rowCount, colCount;
};

const Sizes withoutUnknowns[] = {
    {5, 1}, {5, 0}, {5, -3}, {6, 1}, {6, 0}, {6, -2},           // no interior column
    {2, 4}, {1, 4}, {0, 4}, {-7, 4}, {2, 5}, {1, 5}, {0, 5}, {-3, 5},  // no interior row
};

TEST(NoUnknowns, EveryKernelLeavesTheFieldAlone) {
    for (const NamedKernel& kernel : allKernels)
        for (const Sizes& sizes : withoutUnknowns) {
            // Markers a solve would change: NaNs with a payload, and finite values.
            Field field(40, markedNaN(9));
            field[1] = 1.0;
            field[2] = 4.0;
            const Field before = field;
            runKernel(kernel, sizes.rowCount, sizes.colCount, kernel.parameters, field.data());
            EXPECT_EQ(bitDifference(before, field), noDifference)
                << kernel.name << " " << sizes.rowCount << " x " << sizes.colCount;
        }
}

}  // namespace
}  // namespace beamstep::testing
