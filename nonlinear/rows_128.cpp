// The nonlinear sub-step in 128-bit vectors of rows: SSE2 on x86-64 and NEON
// on AArch64, both part of the baseline, so no CPU check guards this path.
#include "core/simd.h"

#if defined(BEAMSTEP_HAVE_LANES128)

#define BEAMSTEP_LANE_TARGET
#include "nonlinear/row_paths.h"
#include "nonlinear/row_tiles.h"

namespace beamstep {

void advanceColumnsRows128(const RowColumns& c) {
    if (c.concave)
        tiledColumns<simd::Lanes128, true>(c);
    else
        tiledColumns<simd::Lanes128, false>(c);
}

FieldScan scanFieldRows128(const double* field, std::ptrdiff_t count) {
    return scanField<simd::Lanes128>(field, count);
}

}  // namespace beamstep

#endif
