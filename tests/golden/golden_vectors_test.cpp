// The committed golden vectors, generated on x86-64 by the plain kernels,
// must come out bit for bit on every platform and build. One allowance, for
// NaN payloads, which IEEE arithmetic leaves to the hardware (the default NaN
// and which operand's NaN survives differ between x86-64 and ARM64): where
// the expected value is a NaN that the kernel computed, any NaN passes.
// Every element a kernel writes is computed, and a kernel writes exactly rows
// 1 .. rowCount-2 of columns 0 .. colCount-2; everything else, NaNs included,
// must keep its input bits.
//
// Each kernel is checked through its routine (the path it picks on this CPU)
// and with every path this build and CPU have forced in turn.
#include "tests/golden/golden_bits.h"
#include "tests/golden/golden_vectors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace beamstep::golden {
namespace {

const std::vector<GoldenCase>& goldenCases() {
    static std::string error;
    static const std::vector<GoldenCase> cases = loadGoldenCases(error);
    EXPECT_EQ(error, "") << "golden_vectors.txt did not parse";
    return cases;
}

bool writtenByKernel(std::int32_t row, std::int32_t col, const GoldenCase& c) {
    return row >= 1 && row <= c.rowCount - 2 && col <= c.colCount - 2;
}

bool agrees(double expected, double actual, bool computed) {
    return computed ? sameValue(expected, actual) : sameBits(expected, actual);
}

TEST(GoldenVectors, FileHasCasesOfEveryKernel) {
    for (const GoldenKernel& kernel : goldenKernels) {
        std::size_t count = 0;
        for (const GoldenCase& c : goldenCases()) count += c.kernel == &kernel;
        EXPECT_GT(count, 0u) << kernel.name;
    }
}

struct KernelRoute {
    std::string kernel;
    std::string route;
};

void PrintTo(const KernelRoute& p, std::ostream* out) { *out << p.kernel << " on " << p.route; }

std::vector<KernelRoute> allKernelRoutes() {
    std::vector<KernelRoute> all;
    for (const GoldenKernel& kernel : goldenKernels)
        for (const GoldenRoute& route : goldenRoutes(kernel)) all.push_back({kernel.name, route.name});
    return all;
}

class GoldenVectorsOn : public ::testing::TestWithParam<KernelRoute> {};

TEST_P(GoldenVectorsOn, ReproduceBitForBit) {
    const GoldenKernel* kernel = findGoldenKernel(GetParam().kernel);
    ASSERT_NE(kernel, nullptr);
    GoldenRun run;
    for (const GoldenRoute& route : goldenRoutes(*kernel))
        if (route.name == GetParam().route) run = route.run;
    ASSERT_TRUE(run) << "no route " << GetParam().route;

    int mismatches = 0;
    for (const GoldenCase& c : goldenCases()) {
        if (c.kernel != kernel) continue;
        std::vector<double> field = c.field;
        run(c.rowCount, c.colCount, c.parameters.data(), field.data());
        for (std::int32_t col = 0; col < c.colCount; ++col)
            for (std::int32_t row = 0; row < c.rowCount; ++row) {
                const std::size_t index = static_cast<std::size_t>(row) + static_cast<std::size_t>(col) * static_cast<std::size_t>(c.rowCount);
                if (agrees(c.expected[index], field[index], writtenByKernel(row, col, c))) continue;
                if (++mismatches <= 20)
                    ADD_FAILURE() << "case " << c.number << " (" << c.rowCount << " x " << c.colCount << "), F[" << row
                                  << ", " << col << "]: expected " << hexBits(c.expected[index]) << " ("
                                  << c.expected[index] << "), got " << hexBits(field[index]) << " (" << field[index] << ")";
            }
    }
    EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(Kernels, GoldenVectorsOn, ::testing::ValuesIn(allKernelRoutes()),
                         [](const ::testing::TestParamInfo<KernelRoute>& info) {
                             return info.param.kernel + "_" + info.param.route;
                         });

}  // namespace
}  // namespace beamstep::golden
