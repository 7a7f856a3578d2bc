// The golden-vector cases, parsed from the lines of golden_vectors.txt and
// golden_shapes.txt that
// the build embeds in the test executable.
#pragma once

#include "tests/golden/golden_kernels.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace beamstep::golden {

struct GoldenCase {
    std::size_t number;          // 1-based, in file order
    const GoldenKernel* kernel;
    std::int32_t rowCount;
    std::int32_t colCount;
    std::vector<double> parameters;
    std::vector<double> field;     // before the call
    std::vector<double> expected;  // after the call, on the generating machine
};

// All cases of the file. A malformed line ends the parse with an error
// message in `error` (and the cases read so far).
std::vector<GoldenCase> loadGoldenCases(std::string& error);

}  // namespace beamstep::golden
