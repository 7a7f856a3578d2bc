// The relaxation lanes solver on 128-bit vectors (SSE2 on x86-64, NEON on AArch64: both baseline).
#include "core/simd.h"

#if defined(BEAMSTEP_HAVE_LANES128)

#define BEAMSTEP_LANE_TARGET
#include "relaxation/relaxation_lanes.h"

namespace beamstep {

void relaxationLanes128(const RelaxationLanes& lanes) {
    solveAllGroups<simd::Lanes128, relaxationLaneVectors>(lanes);
}

}  // namespace beamstep

#endif
