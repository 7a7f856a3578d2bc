// The nonlinear sub-step: the plan (one pass over the field for max|p|, the
// sub-step count) and its application column by column.
#include "nonlinear/nonlinear_step.h"

#include "core/work_memory.h"
#include "nonlinear/column_step.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace beamstep {
namespace {

// M for a given dsigma: x = ((speed*dsigma)/dtau) * (1/Courant), M = ceil(x), at least 1.
double substepCount(double speed, double dtau, double dsigma) {
    const double x = ((speed * dsigma) / dtau) * 2.0;
    const double count = std::ceil(x);
    return count < 1.0 ? 1.0 : count;
}

// The largest dsigma the limit allows: (dtau/speed) * (limit*Courant), stepped
// down one unit in the last place at a time until its own count is within the limit.
double largestAllowedDsigma(double speed, double dtau) {
    double dsigma = (dtau / speed) * (nonlinearSubstepLimit * nonlinearCourantNumber);
    for (int i = 0; i < 64 && !(substepCount(speed, dtau, dsigma) <= nonlinearSubstepLimit); ++i)
        dsigma = std::nextafter(dsigma, 0.0);
    return dsigma;
}

template <bool concave>
void advanceAllColumns(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, const NonlinearPlan& plan,
                       const double* input, double* output) {
    const std::size_t n = static_cast<std::size_t>(rowCount);
    WorkMemory memory(4, n);
    const ColumnWork work{memory.carve(n), memory.carve(n), memory.carve(n), memory.carve(n)};
    const long long substeps = static_cast<long long>(plan.substeps);
    for (std::ptrdiff_t k = 0; k < colCount; ++k) {
        advanceColumn<concave>(input + k * rowCount, output + k * rowCount, rowCount, substeps, plan.substepRatio,
                               plan.fluxFactor, work);
    }
}

}  // namespace

NonlinearPlan nonlinearStepPlan(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, double coefficient, double dtau,
                                double dsigma, const double* field) {
    NonlinearPlan plan;
    const std::ptrdiff_t count = rowCount > 0 && colCount > 0 ? rowCount * colCount : 0;
    // One pass: the maximum (exact, so its order does not matter) and finiteness.
    double largest = 0.0;
    bool finite = true;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const double magnitude = std::fabs(field[i]);
        finite = finite & (magnitude <= DBL_MAX);
        largest = magnitude > largest ? magnitude : largest;
    }
    if (!finite) {
        plan.outcome = NonlinearOutcome::fieldNotFinite;
        for (std::ptrdiff_t i = 0; i < count; ++i) {
            if (!std::isfinite(field[i])) {
                plan.firstNonFinite = i;
                break;
            }
        }
        return plan;
    }
    plan.fieldMax = largest;
    const double speed = std::fabs(coefficient) * largest;
    if (rowCount < 3 || colCount < 1 || dsigma == 0.0 || speed == 0.0) return plan;  // copied
    // The largest values the arithmetic forms are a sum of two differences
    // (at most 4 max|p|) and a flux difference (at most |N| max|p|^2): both must be finite.
    if (!(4.0 * largest <= DBL_MAX) || !((speed * largest) * 2.0 <= DBL_MAX)) {
        plan.outcome = NonlinearOutcome::fieldTooLarge;
        return plan;
    }

    const double substeps = substepCount(speed, dtau, dsigma);
    plan.substeps = substeps;
    if (!(substeps <= nonlinearSubstepLimit)) {
        plan.outcome = NonlinearOutcome::tooManySubsteps;
        plan.largestDsigma = largestAllowedDsigma(speed, dtau);
        return plan;
    }
    plan.outcome = NonlinearOutcome::advanced;
    plan.substepRatio = (dsigma / substeps) / dtau;
    plan.fluxFactor = -0.5 * coefficient;
    plan.concave = coefficient > 0.0;
    return plan;
}

void nonlinearStepApply(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, const NonlinearPlan& plan,
                        const double* input, double* output) {
    if (plan.outcome == NonlinearOutcome::copied) {
        const std::ptrdiff_t count = rowCount > 0 && colCount > 0 ? rowCount * colCount : 0;
        if (count > 0 && input != output) std::memcpy(output, input, static_cast<std::size_t>(count) * sizeof(double));
        return;
    }
    if (plan.outcome != NonlinearOutcome::advanced) return;
    if (plan.concave) {
        advanceAllColumns<true>(rowCount, colCount, plan, input, output);
    } else {
        advanceAllColumns<false>(rowCount, colCount, plan, input, output);
    }
}

NonlinearPlan nonlinearStep(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, double coefficient, double dtau,
                            double dsigma, const double* input, double* output) {
    const NonlinearPlan plan = nonlinearStepPlan(rowCount, colCount, coefficient, dtau, dsigma, input);
    nonlinearStepApply(rowCount, colCount, plan, input, output);
    return plan;
}

}  // namespace beamstep
