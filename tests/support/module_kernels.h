// The kernel routine of every in-place module of the registry, called
// directly, without a host, in the registry's order: what the tests, the
// gateway fuzzer and the reference tool compare a module's bits with. The
// list is made from modules/registry.txt (generated/beamstep/module_table.h),
// so a new module is here as soon as it has a row.
#pragma once

#include "beamstep/module_table.h"
#include "core/kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace beamstep::testing {

// The two shapes of in-place kernel: three real parameters or four, then the field.
using ThreeParameterKernel = void (*)(const std::int32_t*, const std::int32_t*, const double*, const double*,
                                      const double*, double*);
using FourParameterKernel = void (*)(const std::int32_t*, const std::int32_t*, const double*, const double*,
                                     const double*, const double*, double*);

inline void callKernel(ThreeParameterKernel kernel, const std::int32_t* rowCount, const std::int32_t* colCount,
                       const double* reals, double* field) {
    kernel(rowCount, colCount, &reals[0], &reals[1], &reals[2], field);
}

inline void callKernel(FourParameterKernel kernel, const std::int32_t* rowCount, const std::int32_t* colCount,
                       const double* reals, double* field) {
    kernel(rowCount, colCount, &reals[0], &reals[1], &reals[2], &reals[3], field);
}

struct ModuleKernel {
    const char* module;
    const char* subsystem;
    const char* kernel;
    int inputCount;  // rowCount, colCount, the real parameters, field
    // Runs the kernel on field with the real parameters reals[0 .. inputCount - 4].
    void (*run)(const std::int32_t* rowCount, const std::int32_t* colCount, const double* reals, double* field);
};

#define BEAMSTEP_MODULE_KERNEL(name, subsystem, kernel, inputs)                                                 \
    {#name, #subsystem, #kernel, inputs,                                                                     \
     [](const std::int32_t* rowCount, const std::int32_t* colCount, const double* reals, double* field) { \
         callKernel(kernel, rowCount, colCount, reals, field);                                              \
     }},
inline const ModuleKernel inPlaceModuleKernels[] = {BEAMSTEP_IN_PLACE_MODULES(BEAMSTEP_MODULE_KERNEL)};
#undef BEAMSTEP_MODULE_KERNEL

// The in-place module of that name, or null.
inline const ModuleKernel* findModuleKernel(const char* module) {
    for (const ModuleKernel& entry : inPlaceModuleKernels) {
        if (std::strcmp(entry.module, module) == 0) return &entry;
    }
    return nullptr;
}

}  // namespace beamstep::testing
