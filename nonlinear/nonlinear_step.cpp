// The nonlinear sub-step: the plan (one pass over the field for max|p|, the
// sub-step count) and its application column by column, on the fastest path
// the CPU runs. The CPU is asked on every call (__builtin_cpu_supports reads
// a word filled in at load time), so nothing is kept.
#include "nonlinear/nonlinear_step.h"

#include "core/kernels.h"
#include "core/simd.h"
#include "core/work_memory.h"
#include "nonlinear/column_step.h"
#include "nonlinear/nonlinear_paths.h"
#include "nonlinear/row_paths.h"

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

FieldScan scanWholeField(const double* field, std::ptrdiff_t count) {
#if defined(BEAMSTEP_HAVE_LANES256)
    if (simd::lanes256Available()) return scanFieldRows256(field, count);
#endif
#if defined(BEAMSTEP_HAVE_LANES128)
    return scanFieldRows128(field, count);
#else
    FieldScan scan{0.0, true};
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const double magnitude = std::fabs(field[i]);
        scan.finite = scan.finite & (magnitude <= DBL_MAX);
        scan.largest = magnitude > scan.largest ? magnitude : scan.largest;
    }
    return scan;
#endif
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
    // One pass: the maximum and finiteness.
    const FieldScan scan = scanWholeField(field, count);
    const double largest = scan.largest;
    const bool finite = scan.finite;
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

namespace {

// The vector paths: one tile's work arrays for the whole call.
void advanceOnRows(NonlinearPath path, std::ptrdiff_t rowCount, std::ptrdiff_t colCount, const NonlinearPlan& plan,
                   const double* input, double* output) {
    const std::size_t length = static_cast<std::size_t>(nonlinearTileRows) + 8;
    WorkMemory memory({8, length, length, length});
    RowColumns columns{rowCount,
                       colCount,
                       static_cast<long long>(plan.substeps),
                       plan.substepRatio,
                       plan.fluxFactor,
                       plan.concave,
                       input,
                       output,
                       memory.carve(8),
                       memory.carve(length),
                       memory.carve(length),
                       memory.carve(length)};
#if defined(BEAMSTEP_HAVE_LANES256)
    if (path == NonlinearPath::rows256) {
        advanceColumnsRows256(columns);
        return;
    }
#endif
#if defined(BEAMSTEP_HAVE_LANES128)
    advanceColumnsRows128(columns);
#endif
    (void)path;
}

}  // namespace

bool nonlinearPathAvailable(NonlinearPath path) {
    switch (path) {
    case NonlinearPath::plain:
        return true;
    case NonlinearPath::rows128:
        return simd::lanes128Available();
    case NonlinearPath::rows256:
        return simd::lanes256Available();
    }
    return false;
}

NonlinearPath fastestNonlinearPath() {
    if (simd::lanes256Available()) return NonlinearPath::rows256;
    if (simd::lanes128Available()) return NonlinearPath::rows128;
    return NonlinearPath::plain;
}

void nonlinearStepApplyOn(NonlinearPath path, std::ptrdiff_t rowCount, std::ptrdiff_t colCount,
                          const NonlinearPlan& plan, const double* input, double* output) {
    if (plan.outcome == NonlinearOutcome::copied) {
        const std::ptrdiff_t count = rowCount > 0 && colCount > 0 ? rowCount * colCount : 0;
        if (count > 0 && input != output) std::memcpy(output, input, static_cast<std::size_t>(count) * sizeof(double));
        return;
    }
    if (plan.outcome != NonlinearOutcome::advanced) return;
    if (path != NonlinearPath::plain && nonlinearPathAvailable(path)) {
        advanceOnRows(path, rowCount, colCount, plan, input, output);
    } else if (plan.concave) {
        advanceAllColumns<true>(rowCount, colCount, plan, input, output);
    } else {
        advanceAllColumns<false>(rowCount, colCount, plan, input, output);
    }
}

void nonlinearStepApply(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, const NonlinearPlan& plan,
                        const double* input, double* output) {
    nonlinearStepApplyOn(fastestNonlinearPath(), rowCount, colCount, plan, input, output);
}

NonlinearPlan nonlinearStep(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, double coefficient, double dtau,
                            double dsigma, const double* input, double* output) {
    const NonlinearPlan plan = nonlinearStepPlan(rowCount, colCount, coefficient, dtau, dsigma, input);
    nonlinearStepApply(rowCount, colCount, plan, input, output);
    return plan;
}

void nonlinearStepInPlace(const std::int32_t* rowCount, const std::int32_t* colCount, const double* coefficient,
                          const double* dtau, const double* dsigma, double* field) {
    // Every parameter read once, before the field is written.
    const std::ptrdiff_t rows = *rowCount, cols = *colCount;
    const double N = *coefficient, spacing = *dtau, distance = *dsigma;
    if (rows < 3 || cols < 1) return;
    const NonlinearPlan plan = nonlinearStepPlan(rows, cols, N, spacing, distance, field);
    nonlinearStepApply(rows, cols, plan, field, field);
}

}  // namespace beamstep
