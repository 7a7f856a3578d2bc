// The absorption paths the library offers and the one it chooses, against
// what the CPU itself says it can run. The fast-path and golden tests loop
// over the paths the library reports, so without this a path that stops
// being reported (or chosen) would only make those loops shorter.
#include "absorption/absorption_paths.h"
#include "tests/support/cpu_features.h"

#include <gtest/gtest.h>

#include <string>

namespace beamstep::testing {
namespace {

const AbsorptionPath allPaths[] = {AbsorptionPath::plain, AbsorptionPath::lanes128, AbsorptionPath::lanes256};

TEST(AbsorptionDispatch, ThePathsAvailableAreThoseTheCpuRuns) {
    for (const AbsorptionPath path : allPaths)
        EXPECT_EQ(absorptionPathAvailable(path), expectedAvailable(path)) << pathName(path);
}

TEST(AbsorptionDispatch, TheFastestPathTheCpuRunsIsChosen) {
    EXPECT_EQ(pathName(fastestAbsorptionPath()), std::string(pathName(expectedFastestPath())));
}

// The test's own CPU check against the operating system's account of the CPU.
TEST(AbsorptionDispatch, TheTestsCpuCheckAgreesWithProcCpuinfo) {
    const std::string flags = procCpuinfoFlags();
    if (flags.empty()) GTEST_SKIP() << "no /proc/cpuinfo flags for this target";
    EXPECT_EQ(flags.find(" avx2 ") != std::string::npos, cpuRunsAvx2());
    EXPECT_NE(flags.find(" sse2 "), std::string::npos);
}

}  // namespace
}  // namespace beamstep::testing
