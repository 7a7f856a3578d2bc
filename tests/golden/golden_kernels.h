// The four kernel routines by name, with their real parameters packed into
// one array, as the golden-vector file stores them. Shared by the generator
// and by the test that checks the file, so both call each kernel the same way.
#pragma once

#include "core/kernels.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace beamstep::golden {

struct GoldenKernel {
    const char* name;             // the kernel routine's own name
    std::size_t parameterCount;   // absorption: factorA, spacing, factorB; diffraction: position, step, coefficient, spacing
    void (*run)(std::int32_t rowCount, std::int32_t colCount, const double* parameters, double* field);
};

inline constexpr GoldenKernel goldenKernels[] = {
    {"absorptionImplicitStep", 3,
     [](std::int32_t r, std::int32_t c, const double* p, double* f) { absorptionImplicitStep(&r, &c, &p[0], &p[1], &p[2], f); }},
    {"absorptionCrankNicolsonStep", 3,
     [](std::int32_t r, std::int32_t c, const double* p, double* f) { absorptionCrankNicolsonStep(&r, &c, &p[0], &p[1], &p[2], f); }},
    {"diffractionImplicitStep", 4,
     [](std::int32_t r, std::int32_t c, const double* p, double* f) { diffractionImplicitStep(&r, &c, &p[0], &p[1], &p[2], &p[3], f); }},
    {"diffractionCrankNicolsonStep", 4,
     [](std::int32_t r, std::int32_t c, const double* p, double* f) { diffractionCrankNicolsonStep(&r, &c, &p[0], &p[1], &p[2], &p[3], f); }},
};

inline const GoldenKernel* findGoldenKernel(const std::string& name) {
    for (const GoldenKernel& kernel : goldenKernels)
        if (name == kernel.name) return &kernel;
    return nullptr;
}

}  // namespace beamstep::golden
