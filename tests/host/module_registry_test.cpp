// The C++ lists of modules and kernels that are not made from the registry,
// checked against it: the kernel table of the tests over every kernel
// (tests/support/kernel_table.h) holds exactly the kernels of the registry's
// in-place modules.
#include "tests/support/kernel_table.h"
#include "tests/support/module_kernels.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ModuleRegistry, TheKernelTableHoldsTheKernelOfEveryInPlaceModule) {
    std::set<std::string> registered, tabled;
    for (const auto& entry : beamstep::testing::inPlaceModuleKernels) registered.insert(entry.kernel);
    for (const auto& entry : beamstep::testing::allKernels) tabled.insert(entry.name);
    EXPECT_EQ(tabled, registered) << "tests/support/kernel_table.h and modules/registry.txt name other kernels";
}

TEST(ModuleRegistry, EveryInPlaceKernelTakesAtMostTheKernelTablesParameters) {
    // The kernel table's common form passes kernelTableParameters; a kernel with more needs a wider form there.
    for (const auto& entry : beamstep::testing::inPlaceModuleKernels)
        EXPECT_LE(entry.inputCount - 3, beamstep::testing::kernelTableParameters) << entry.module;
}

}  // namespace
