// The nonlinear sub-step in 256-bit AVX2 vectors of rows (x86-64). Every
// function here is compiled for AVX2 through its target attribute, whatever
// flags the build uses, and runs only after the CPU check in nonlinear_step.cpp.
#include "core/simd.h"

#if defined(BEAMSTEP_HAVE_LANES256)

#define BEAMSTEP_LANE_TARGET BEAMSTEP_TARGET_AVX2
#include "nonlinear/row_paths.h"
#include "nonlinear/row_tiles.h"

namespace beamstep {

BEAMSTEP_TARGET_AVX2 void advanceColumnsRows256(const RowColumns& c) {
    if (c.concave)
        tiledColumns<simd::Lanes256, true>(c);
    else
        tiledColumns<simd::Lanes256, false>(c);
}

BEAMSTEP_TARGET_AVX2 FieldScan scanFieldRows256(const double* field, std::ptrdiff_t count) {
    return scanField<simd::Lanes256>(field, count);
}

}  // namespace beamstep

#endif
