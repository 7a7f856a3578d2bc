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
#include <utility>
#include <vector>

namespace beamstep::testing {

// An in-place kernel takes rowCount, colCount, its real parameters and the
// field: callKernel passes reals[0 .. count-1], whatever the count.
template <class Kernel>
struct RealParameterCount;
template <class... Parameters>
struct RealParameterCount<void (*)(Parameters...)> {
    static constexpr std::size_t value = sizeof...(Parameters) - 3;
};

template <class Kernel, std::size_t... I>
void callKernelWith(Kernel kernel, const std::int32_t* rowCount, const std::int32_t* colCount, const double* reals,
                    double* field, std::index_sequence<I...>) {
    kernel(rowCount, colCount, (reals + I)..., field);
}

template <class Kernel>
void callKernel(Kernel kernel, const std::int32_t* rowCount, const std::int32_t* colCount, const double* reals,
                double* field) {
    callKernelWith(kernel, rowCount, colCount, reals, field,
                   std::make_index_sequence<RealParameterCount<Kernel>::value>{});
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

// A good call of an in-place module, from its registry row: where its
// spacing is among the inputs (0-based) and real parameters that every check
// accepts.
struct ModuleExample {
    const char* module;
    int spacingInput;
    std::vector<double> reals;
};

#define BEAMSTEP_MODULE_EXAMPLE(name, spacing, ...) {#name, spacing, {__VA_ARGS__}},
inline const ModuleExample inPlaceModuleExamples[] = {BEAMSTEP_IN_PLACE_EXAMPLES(BEAMSTEP_MODULE_EXAMPLE)};
#undef BEAMSTEP_MODULE_EXAMPLE

// The example of the in-place module of that name (every in-place module has one).
inline const ModuleExample& moduleExample(const char* module) {
    for (const ModuleExample& entry : inPlaceModuleExamples) {
        if (std::strcmp(entry.module, module) == 0) return entry;
    }
    return inPlaceModuleExamples[0];
}

// Whether a call of an in-place module of that subsystem has anything to
// compute, and whether it writes its last column: the nonlinear step
// advances every column, so it has from one column on.
inline bool advancesEveryColumn(const char* subsystem) { return std::strcmp(subsystem, "nonlinear") == 0; }
inline bool moduleHasUnknowns(const char* subsystem, std::int32_t rowCount, std::int32_t colCount) {
    return advancesEveryColumn(subsystem) ? rowCount >= 3 && colCount >= 1 : hasUnknowns(rowCount, colCount);
}

// The in-place module of that name, or null.
inline const ModuleKernel* findModuleKernel(const char* module) {
    for (const ModuleKernel& entry : inPlaceModuleKernels) {
        if (std::strcmp(entry.module, module) == 0) return &entry;
    }
    return nullptr;
}

}  // namespace beamstep::testing
