// The plain (not vectorised) copy of the nonlinear sub-step's column passes.
#pragma once

#include "nonlinear/nonlinear_step.h"

#include <cstddef>

namespace beamstep::testing {

// Carries out an `advanced` plan as nonlinearStepApply does, with the passes
// compiled without vectorisation.
void plainNonlinearStep(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, const NonlinearPlan& plan,
                        const double* input, double* output);

}  // namespace beamstep::testing
