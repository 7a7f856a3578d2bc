// The lanes solver on 128-bit vectors: SSE2 on x86-64 and NEON on AArch64,
// both part of the baseline, so no CPU check guards this path.
#include "core/simd.h"

#if defined(BEAMSTEP_HAVE_LANES128)

#define BEAMSTEP_LANE_TARGET
#include "absorption/lane_solver.h"

namespace beamstep {

void solveLanes128(const LaneColumns& columns) {
    if (columns.crankNicolson)
        solveAllColumns<simd::Lanes128, lanes128Vectors, true>(columns);
    else
        solveAllColumns<simd::Lanes128, lanes128Vectors, false>(columns);
}

}  // namespace beamstep

#endif
