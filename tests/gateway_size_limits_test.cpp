// Sizes at the ends of the int32 range through the gateways. rowCount or
// colCount = 2147483647 with a short field, and 65536 x 65536 (whose int32
// product wraps to 0), are clean fieldTooSmall errors, not empty calls; a
// zero or negative size is a call with nothing to solve, which does nothing
// and takes no work memory whatever the other size; and work memory that
// cannot be had is an outOfMemory error with the field untouched.
#include "tests/host/host.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/module_kernels.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace beamstep::host;
using beamstep::testing::allocations;

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

struct SizedCall {
    std::int32_t rowCount;
    std::int32_t colCount;
    std::size_t fieldLength;
};

// Both sizes positive, the field shorter than their product (in 64 bits).
constexpr SizedCall tooSmall[] = {
    {int32Max, 4, 20},
    {5, int32Max, 20},
    {int32Max, int32Max, 20},
    {65536, 65536, 0},
    {65536, 65536, 20},
    {2, int32Max, 20},  // nothing to solve, but still not a field of that size
    {int32Max, 1, 20},
    {5, 4, 19},
};

// A size zero or negative (or too few rows or columns for an unknown): accepted, nothing done.
constexpr SizedCall nothingToSolve[] = {
    {0, int32Max, 4},   {int32Max, 0, 0},     {-1, int32Max, 4}, {int32Max, -1, 4},
    {int32Min, int32Min, 4}, {int32Min, int32Max, 0}, {0, 0, 0}, {-5, -4, 3},
    {2, 4, 8}, {5, 1, 5},
};

// One module's inputs with the given sizes, good parameters and a ramp field.
struct Inputs {
    std::vector<ArrayPtr> arrays;

    Inputs(Module module, const SizedCall& sizes) {
        arrays.push_back(int32Scalar(sizes.rowCount));
        arrays.push_back(int32Scalar(sizes.colCount));
        for (double value : beamstep::testing::moduleExample(moduleName(module)).reals)
            arrays.push_back(doubleScalar(value));
        std::vector<double> field(sizes.fieldLength);
        for (std::size_t i = 0; i < field.size(); ++i) field[i] = 0.5 + static_cast<double>(i);
        arrays.push_back(doubleArray(field));
    }

    const mxArray& field() const { return *arrays.back(); }
    std::vector<const mxArray*> list() const {
        std::vector<const mxArray*> inputs;
        for (const ArrayPtr& array : arrays) inputs.push_back(array.get());
        return inputs;
    }
};

std::string describe(Module module, const SizedCall& sizes) {
    return std::string(moduleName(module)) + " rowCount " + std::to_string(sizes.rowCount) + " colCount " +
           std::to_string(sizes.colCount) + " field " + std::to_string(sizes.fieldLength);
}

TEST(GatewaySizeLimits, AFieldShorterThanTheSizesSayIsACleanError) {
    for (Module module : allModules) {
        for (const SizedCall& sizes : tooSmall) {
            SCOPED_TRACE(describe(module, sizes));
            const Inputs inputs(module, sizes);
            const std::vector<double> before = realValues(inputs.field());
            const CallResult result = callModule(module, 0, inputs.list());
            EXPECT_EQ(result.identifier, std::string("beamstep:") + moduleName(module) + ":fieldTooSmall") << result.message;
            EXPECT_FALSE(result.contractBroken());
            EXPECT_EQ(realValues(inputs.field()), before);
        }
    }
}

TEST(GatewaySizeLimits, CallsWithNothingToSolveDoNothingAndTakeNoWorkMemory) {
    for (Module module : allModules) {
        for (const SizedCall& sizes : nothingToSolve) {
            if (beamstep::testing::moduleHasUnknowns(moduleSubsystem(module), sizes.rowCount, sizes.colCount)) continue;
            SCOPED_TRACE(describe(module, sizes));
            const Inputs inputs(module, sizes);
            const std::vector<double> before = realValues(inputs.field());
            // Work arrays for a size of 2^31 - 1 would pass 1 MiB by far; the
            // host's own bookkeeping stays below it.
            allocations().reset();
            allocations().refuseAbove = std::size_t{1} << 20;
            const CallResult result = callModule(module, 0, inputs.list());
            const std::size_t largest = allocations().largestRequest;
            allocations().reset();
            EXPECT_FALSE(result.raised) << result.identifier << ": " << result.message;
            EXPECT_FALSE(result.contractBroken());
            EXPECT_LT(largest, std::size_t{1} << 20);
            EXPECT_EQ(realValues(inputs.field()), before);
        }
    }
}

TEST(GatewaySizeLimits, WorkMemoryThatCannotBeHadIsAnErrorAndTheFieldKeepsItsValues) {
    // Work memory of more than 2 MiB (absorption: the pivots, the padding
    // column and one chunk's sweep array, 2.5 MiB; relaxation: the pivots,
    // the padding column and a group's sweep array, 19 MiB; diffraction, whose
    // lines are rows: 10 x 131072 doubles), refused above 2 MiB; the fields
    // (2 MiB and 3 MiB) are made before.
    // The nonlinear step's work memory is a few tiles (12.5 KB) on the
    // vector paths: refused above 10 KB.
    for (Module module : allModules) {
        const bool diffraction = std::string(moduleSubsystem(module)) == "diffraction";
        const bool nonlinear = beamstep::testing::advancesEveryColumn(moduleSubsystem(module));
        const SizedCall sizes = diffraction ? SizedCall{3, 131072, 3 * 131072} : SizedCall{131072, 2, 2 * 131072};
        SCOPED_TRACE(describe(module, sizes));
        const Inputs inputs(module, sizes);
        const std::vector<double> before = realValues(inputs.field());
        allocations().reset();
        allocations().refuseAbove = nonlinear ? std::size_t{10000} : std::size_t{2} << 20;
        const CallResult result = callModule(module, 0, inputs.list());
        allocations().reset();
        EXPECT_EQ(result.identifier, std::string("beamstep:") + moduleName(module) + ":outOfMemory") << result.message;
        EXPECT_FALSE(result.contractBroken()) << result.escapedWhat;
        EXPECT_EQ(realValues(inputs.field()), before);
    }
}

// nonlinear_step: whether the output or the work memory cannot be had, the
// call is an outOfMemory error, the output made so far is released (the host
// counts any array left over as a leak) and the field keeps its values.
TEST(GatewaySizeLimits, NonlinearStepWithoutMemoryIsAnErrorAndLeaksNothing) {
    struct Case {
        const char* what;
        std::size_t rows, cols;
        std::size_t refuseAbove;
    };
    // An 8 KB output with more work memory than the 10 KB allowed (three
    // tiles of the vector paths, 12.5 KB; four columns, 32 KB, on the plain
    // path), and a 4.6 MiB output with 4 MiB allowed.
    const Case cases[] = {{"work memory", 1000, 1, 10000}, {"the output", 600000, 1, std::size_t{4} << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> values(c.rows * c.cols);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 7) * 0.125;
        const ArrayPtr field = doubleMatrix(c.rows, c.cols, values);
        const ArrayPtr N = doubleScalar(1.0), dtau = doubleScalar(0.1), dsigma = doubleScalar(0.01);
        allocations().reset();
        allocations().refuseAbove = c.refuseAbove;
        const CallResult result = callNonlinearStep(1, {field.get(), N.get(), dtau.get(), dsigma.get()});
        allocations().reset();
        EXPECT_EQ(result.identifier, "beamstep:nonlinear_step:outOfMemory") << result.message;
        EXPECT_FALSE(result.contractBroken()) << result.escapedWhat << ", leaked " << result.arraysLeaked;
        EXPECT_EQ(realValues(*field), values);
    }
}

}  // namespace
