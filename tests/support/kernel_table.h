// The kernel routines of the in-place modules behind one five-parameter
// form, for tests that run the same checks over all of them. A kernel with
// fewer real parameters takes the first ones and ignores the rest. The
// order of the first four is fixed: the kernel fuzzer's committed inputs
// choose a kernel by their first byte % 4 (fuzz/kernel_fuzz.cpp). A test
// (tests/host/module_registry_test.cpp) holds this table to the registry.
#pragma once

#include "core/kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

namespace beamstep::testing {

constexpr int kernelTableParameters = 5;

using KernelRoutine = void (*)(const std::int32_t* rowCount, const std::int32_t* colCount, const double* p0,
                               const double* p1, const double* p2, const double* p3, const double* p4,
                               double* field);

template <void (*kernel)(const std::int32_t*, const std::int32_t*, const double*, const double*, const double*,
                         double*)>
void withThreeParameters(const std::int32_t* rowCount, const std::int32_t* colCount, const double* p0,
                         const double* p1, const double* p2, const double*, const double*, double* field) {
    kernel(rowCount, colCount, p0, p1, p2, field);
}

template <void (*kernel)(const std::int32_t*, const std::int32_t*, const double*, const double*, const double*,
                         const double*, double*)>
void withFourParameters(const std::int32_t* rowCount, const std::int32_t* colCount, const double* p0,
                        const double* p1, const double* p2, const double* p3, const double*, double* field) {
    kernel(rowCount, colCount, p0, p1, p2, p3, field);
}

struct NamedKernel {
    const char* name;
    KernelRoutine run;
    double parameters[kernelTableParameters];  // a call whose mesh ratios are positive and finite
};

inline constexpr NamedKernel allKernels[] = {
    {"absorptionImplicitStep", withThreeParameters<absorptionImplicitStep>, {0.5, 1.0, 2.0, 0.0, 0.0}},
    {"absorptionCrankNicolsonStep", withThreeParameters<absorptionCrankNicolsonStep>, {0.5, 1.0, 2.0, 0.0, 0.0}},
    {"diffractionImplicitStep", withFourParameters<diffractionImplicitStep>, {0.5, 1.0, 6.25, 1.0, 0.0}},
    {"diffractionCrankNicolsonStep", withFourParameters<diffractionCrankNicolsonStep>, {0.5, 1.0, 4.0, 1.0, 0.0}},
    {"relaxationStep", relaxationStep, {0.5, 2.0, 0.25, 0.1, 0.5}},
    {"nonlinearStepInPlace", withThreeParameters<nonlinearStepInPlace>, {0.5, 0.1, 0.05, 0.0, 0.0}},
};

// The kernels with the linear modules' contract (nothing to solve below 3
// rows or 2 columns, the last column never written): all but the last, the
// nonlinear step, whose work the kernel fuzzer could not bound (it is fuzzed
// through its gateways).
inline constexpr std::size_t linearKernelCount = std::size(allKernels) - 1;
static_assert(std::string_view(allKernels[linearKernelCount].name) == "nonlinearStepInPlace");

// Whether a call of the kernel has anything to compute: the nonlinear step
// advances every column, the last included, so it has from one column on.
inline bool kernelHasUnknowns(const NamedKernel& kernel, std::int32_t rowCount, std::int32_t colCount) {
    if (std::strcmp(kernel.name, "nonlinearStepInPlace") == 0) return rowCount >= 3 && colCount >= 1;
    return hasUnknowns(rowCount, colCount);
}

// A kernel routine called with the table's parameter array.
inline void runKernel(const NamedKernel& kernel, std::int32_t rowCount, std::int32_t colCount,
                      const double* parameters, double* field) {
    const double* p = parameters;
    kernel.run(&rowCount, &colCount, &p[0], &p[1], &p[2], &p[3], &p[4], field);
}

}  // namespace beamstep::testing
