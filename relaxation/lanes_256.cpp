// The relaxation lanes solver on 256-bit AVX2 vectors (x86-64). Compiled for
// AVX2 through its target attribute, whatever flags the build uses; runs only
// after the CPU check in relaxation.cpp.
#include "core/simd.h"

#if defined(BEAMSTEP_HAVE_LANES256)

#define BEAMSTEP_LANE_TARGET BEAMSTEP_TARGET_AVX2
#include "relaxation/relaxation_lanes.h"

namespace beamstep {

BEAMSTEP_TARGET_AVX2 void relaxationLanes256(const RelaxationLanes& lanes) {
    solveAllGroups<simd::Lanes256, relaxationLaneVectors>(lanes);
}

}  // namespace beamstep

#endif
