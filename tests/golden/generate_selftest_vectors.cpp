// Writes tests/golden/selftest_vectors.txt to standard output: the cases that
// beamstep_selftest adds to the ones it takes from golden_vectors.txt, in the
// same format, with the output bits of the plain path. Where the small cases
// of golden_vectors.txt cannot reach (at most 6 columns and 7 rows), these
// reach: every count of solved columns from 1 to 32 and one past two whole
// groups (the absorption lanes solver takes 16 or 32 columns at once, in
// vectors of 2 or 4, and pads the last group), a tall narrow field (many rows: the
// staging blocks, the diffraction running sum), a large mesh ratio (the
// absorption pivots do not settle within the field) and signed zeros,
// subnormals and a NaN inside a wider field. Run only through
// scripts/regenerate-golden-vectors.sh, on x86-64; the tests never run it.
//
// Inputs are drawn from the fixed-seed stream of golden_bits.h (the same on
// any machine).
#include "tests/golden/golden_bits.h"
#include "tests/golden/golden_kernels.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using beamstep::golden::GoldenKernel;
using beamstep::golden::goldenKernels;
using beamstep::golden::plainRoute;
using beamstep::golden::fromBits;
using beamstep::golden::printBits;
using beamstep::golden::Random;

Random stream(20261222);

// [-1, 1) in steps of 2^-52
double uniform() { return stream.between(-1.0, 1.0); }  // -1 + 2 u, exact

void writeCase(const GoldenKernel& kernel, std::int32_t rowCount, std::int32_t colCount,
               const std::vector<double>& parameters, const std::vector<double>& field) {
    std::vector<double> result = field;
    plainRoute(kernel)(rowCount, colCount, parameters.data(), result.data());
    std::printf("case %s %d %d\n", kernel.name, static_cast<int>(rowCount), static_cast<int>(colCount));
    printBits("parameters", parameters);
    printBits("field", field);
    printBits("expected", result);
}

std::vector<double> uniformField(std::int32_t rowCount, std::int32_t colCount) {
    std::vector<double> field(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(colCount));
    for (double& value : field) value = uniform();
    return field;
}

// Signed zeros, subnormals of both signs and one quiet NaN, at fixed places
// inside the rows a kernel solves (row 0 and the last row feed every line).
std::vector<double> specialField(std::int32_t rowCount, std::int32_t colCount) {
    std::vector<double> field = uniformField(rowCount, colCount);
    auto at = [&](std::int32_t row, std::int32_t col) -> double& {
        return field[static_cast<std::size_t>(row) + static_cast<std::size_t>(col) * static_cast<std::size_t>(rowCount)];
    };
    for (std::int32_t row = 0; row < rowCount; ++row) at(row, 1) = row % 2 ? -0.0 : 0.0;  // a column of signed zeros
    for (std::int32_t row = 0; row < rowCount; ++row)  // a column of subnormals
        at(row, 2) = fromBits((row % 2 ? 0x8000000000000000u : 0u) | (stream.next() >> 13 | 1u));
    at(rowCount / 2, 3) = fromBits(0x7FF8000000000000u);
    at(1, 4) = -0.0;
    at(rowCount - 2, 4) = fromBits(1);  // the smallest subnormal
    return field;
}

void writeKernelCases(const GoldenKernel& kernel) {
    if (kernel.relaxation) {
        // strength, relaxationTime, spacing, step, implicitWeight: theta/dtau 40 and 2000
        const std::vector<double> ordinary{0.6, 5.0, 0.125, 0.05, 0.5};
        const std::vector<double> slow{0.3, 250.0, 0.125, 0.2, 1.0};
        for (const std::int32_t colCount : {2, 9, 10, 17, 18}) writeCase(kernel, 9, colCount, ordinary, uniformField(9, colCount));
        writeCase(kernel, 131, 3, slow, uniformField(131, 3));
        writeCase(kernel, 12, 9, ordinary, specialField(12, 9));
    } else if (kernel.absorption) {
        // factorA, spacing, factorB
        const std::vector<double> ordinary{0.8, 0.25, 0.6};      // c = 7.68
        const std::vector<double> large{0.75, 0.03125, 1.5};      // c = 1152
        for (std::int32_t colCount = 2; colCount <= 33; ++colCount) writeCase(kernel, 7, colCount, ordinary, uniformField(7, colCount));
        writeCase(kernel, 9, 38, ordinary, uniformField(9, 38));
        writeCase(kernel, 9, 70, ordinary, uniformField(9, 70));
        writeCase(kernel, 75, 3, large, uniformField(75, 3));
        writeCase(kernel, 12, 9, ordinary, specialField(12, 9));
    } else {
        // position, step, coefficient, spacing
        const std::vector<double> ordinary{0.5, 0.02, 1.3, 0.05};
        const std::vector<double> large{0.25, 0.1, 40.0, 0.01};
        writeCase(kernel, 70, 3, ordinary, uniformField(70, 3));
        writeCase(kernel, 6, 21, ordinary, uniformField(6, 21));
        writeCase(kernel, 9, 7, large, uniformField(9, 7));
        writeCase(kernel, 12, 9, ordinary, specialField(12, 9));
    }
}

}  // namespace

int main() {
    std::printf(
        "# Golden vectors of the self-test (beamstep_selftest), beside those it takes\n"
        "# from golden_vectors.txt: inputs and output bits, generated on x86-64 by the\n"
        "# plain path with scripts/regenerate-golden-vectors.sh (see README.md here).\n"
        "# Do not edit by hand. Same format as golden_vectors.txt.\n");
    for (const GoldenKernel& kernel : goldenKernels) writeKernelCases(kernel);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
