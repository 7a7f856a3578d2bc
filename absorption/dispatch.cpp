// Which absorption path the kernels take. The CPU is asked on every call
// (core/simd.h: a load and a test); a build without the vector extensions,
// or for another architecture, takes the plain path.
#include "absorption/absorption_paths.h"
#include "core/simd.h"

namespace beamstep {

bool absorptionPathAvailable(AbsorptionPath path) {
    switch (path) {
    case AbsorptionPath::plain:
        return true;
    case AbsorptionPath::lanes128:
        return simd::lanes128Available();
    case AbsorptionPath::lanes256:
        return simd::lanes256Available();
    }
    return false;
}

AbsorptionPath fastestAbsorptionPath() {
    if (simd::lanes256Available()) return AbsorptionPath::lanes256;
    if (simd::lanes128Available()) return AbsorptionPath::lanes128;
    return AbsorptionPath::plain;
}

AbsorptionPath absorptionPathFor(std::int32_t, std::int32_t) { return fastestAbsorptionPath(); }

}  // namespace beamstep
