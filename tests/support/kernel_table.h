// The four kernel routines behind one seven-parameter form, for tests that
// run the same checks over all of them. The absorption routines take the
// first three real parameters (factorA, spacing, factorB) and ignore the fourth.
#pragma once

#include "core/kernels.h"

#include <cstdint>

namespace beamstep::testing {

using KernelRoutine = void (*)(const std::int32_t* rowCount, const std::int32_t* colCount, const double* p0,
                               const double* p1, const double* p2, const double* p3, double* field);

template <void (*absorption)(const std::int32_t*, const std::int32_t*, const double*, const double*,
                             const double*, double*)>
void absorptionAsSeven(const std::int32_t* rowCount, const std::int32_t* colCount, const double* factorA,
                       const double* spacing, const double* factorB, const double*, double* field) {
    absorption(rowCount, colCount, factorA, spacing, factorB, field);
}

struct NamedKernel {
    const char* name;
    KernelRoutine run;
    double parameters[4];  // a call whose mesh ratio is positive and finite
};

inline constexpr NamedKernel allKernels[] = {
    {"absorptionImplicitStep", absorptionAsSeven<absorptionImplicitStep>, {0.5, 1.0, 2.0, 0.0}},
    {"absorptionCrankNicolsonStep", absorptionAsSeven<absorptionCrankNicolsonStep>, {0.5, 1.0, 2.0, 0.0}},
    {"diffractionImplicitStep", diffractionImplicitStep, {0.5, 1.0, 6.25, 1.0}},
    {"diffractionCrankNicolsonStep", diffractionCrankNicolsonStep, {0.5, 1.0, 4.0, 1.0}},
};

}  // namespace beamstep::testing
