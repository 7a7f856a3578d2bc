// The column passes of the nonlinear sub-step compiled once more, here with
// vectorisation off (see tests/CMakeLists.txt): the plain path that the
// kernel's vectorised loops must reproduce bit for bit.
#include "tests/nonlinear_plain_path.h"

#include "nonlinear/column_step.h"
#include "core/work_memory.h"

namespace beamstep::testing {

void plainNonlinearStep(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, const NonlinearPlan& plan,
                        const double* input, double* output) {
    const std::size_t n = static_cast<std::size_t>(rowCount);
    WorkMemory memory(4, n);
    const ColumnWork work{memory.carve(n), memory.carve(n), memory.carve(n), memory.carve(n)};
    const auto substeps = static_cast<long long>(plan.substeps);
    for (std::ptrdiff_t k = 0; k < colCount; ++k) {
        if (plan.concave)
            advanceColumn<true>(input + k * rowCount, output + k * rowCount, rowCount, substeps, plan.substepRatio,
                                plan.fluxFactor, work);
        else
            advanceColumn<false>(input + k * rowCount, output + k * rowCount, rowCount, substeps, plan.substepRatio,
                                 plan.fluxFactor, work);
    }
}

}  // namespace beamstep::testing
