// The committed golden vectors, generated on x86-64 by the plain kernels,
// must come out bit for bit on every platform and build. Two allowances, both
// about NaN payloads, which IEEE arithmetic leaves to the hardware (default
// NaN and which operand's NaN survives differ between x86-64 and ARM64):
// where the expected value is a NaN that the kernel computed, any NaN passes.
// Every element a kernel writes is computed, and a kernel writes exactly rows
// 1 .. rowCount-2 of columns 0 .. colCount-2; everything else, NaNs included,
// must keep its input bits.
#include "tests/golden/golden_vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace beamstep::golden {
namespace {

const std::vector<GoldenCase>& goldenCases() {
    static std::string error;
    static const std::vector<GoldenCase> cases = loadGoldenCases(error);
    EXPECT_EQ(error, "") << "golden_vectors.txt did not parse";
    return cases;
}

std::string hexBits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

bool writtenByKernel(std::int32_t row, std::int32_t col, const GoldenCase& c) {
    return row >= 1 && row <= c.rowCount - 2 && col <= c.colCount - 2;
}

bool agrees(double expected, double actual, bool computed) {
    if (computed && std::isnan(expected)) return std::isnan(actual);
    return std::memcmp(&expected, &actual, sizeof expected) == 0;
}

TEST(GoldenVectors, FileHasCasesOfEveryKernel) {
    for (const GoldenKernel& kernel : goldenKernels) {
        std::size_t count = 0;
        for (const GoldenCase& c : goldenCases()) count += c.kernel == &kernel;
        EXPECT_GT(count, 0u) << kernel.name;
    }
}

class GoldenVectorsOfKernel : public testing::TestWithParam<const char*> {};

TEST_P(GoldenVectorsOfKernel, ReproduceBitForBit) {
    const GoldenKernel* kernel = findGoldenKernel(GetParam());
    ASSERT_NE(kernel, nullptr);
    int mismatches = 0;
    for (const GoldenCase& c : goldenCases()) {
        if (c.kernel != kernel) continue;
        std::vector<double> field = c.field;
        kernel->run(c.rowCount, c.colCount, c.parameters.data(), field.data());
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

INSTANTIATE_TEST_SUITE_P(Kernels, GoldenVectorsOfKernel,
                         testing::Values("absorptionImplicitStep", "absorptionCrankNicolsonStep",
                                         "diffractionImplicitStep", "diffractionCrankNicolsonStep"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace beamstep::golden
