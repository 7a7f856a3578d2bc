// The lanes solver on 256-bit AVX2 vectors (x86-64). Every function here is
// compiled for AVX2 through its target attribute, whatever flags the build
// uses, and runs only after the CPU check in dispatch.cpp.
#include "core/simd.h"

#if defined(BEAMSTEP_HAVE_LANES256)

#define BEAMSTEP_LANE_TARGET BEAMSTEP_TARGET_AVX2
#include "absorption/lane_solver.h"

namespace beamstep {

BEAMSTEP_TARGET_AVX2 void solveLanes256(const LaneColumns& columns) {
    // Wide groups keep their sweep in an array (lane_columns.h).
    if (columns.wideGroups && columns.crankNicolson)
        solveColumnsKeptIn<simd::Lanes256, lanes256WideVectors, true, false, false>(columns);
    else if (columns.wideGroups)
        solveColumnsKeptIn<simd::Lanes256, lanes256WideVectors, false, false, false>(columns);
    else if (columns.crankNicolson)
        solveAllColumns<simd::Lanes256, lanes256Vectors, true>(columns);
    else
        solveAllColumns<simd::Lanes256, lanes256Vectors, false>(columns);
}

}  // namespace beamstep

#endif
