// The ways a nonlinear step can be carried out, for the kernel, the tests and
// the benchmarks. Every path gives the bits of the plain one.
#pragma once

#include "nonlinear/nonlinear_step.h"

#include <cstddef>

namespace beamstep {

enum class NonlinearPath {
    plain,    // the passes of column_step.h over whole columns: the reference and fallback
    rows128,  // tiles of a column in 128-bit vectors of rows (SSE2, NEON)
    rows256,  // the same in 256-bit vectors (AVX2)
};

// Output rows per tile of the vector paths: with the four rows each side it
// reaches, a tile's three work arrays take about 12 KiB, inside the first
// level cache beside the field's lines.
inline constexpr std::ptrdiff_t nonlinearTileRows = 512;

// The fastest path this build can run on this CPU (asked on every call).
NonlinearPath fastestNonlinearPath();

// Whether this build has the path and this CPU can run it.
bool nonlinearPathAvailable(NonlinearPath path);

// nonlinearStepApply on `path` (the plain path if that one is not available).
void nonlinearStepApplyOn(NonlinearPath path, std::ptrdiff_t rowCount, std::ptrdiff_t colCount,
                          const NonlinearPlan& plan, const double* input, double* output);

}  // namespace beamstep
