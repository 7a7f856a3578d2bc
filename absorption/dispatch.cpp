// Which absorption path the kernels take. The CPU is asked on every call:
// __builtin_cpu_supports reads a word that the compiler's runtime filled in
// at load time (including the operating system's consent to the AVX
// registers), so the check costs a load and a test and this code keeps no
// state of its own. A build without the vector extensions, or for another
// architecture, takes the plain path.
#include "absorption/absorption_paths.h"
#include "core/simd.h"

namespace beamstep {

namespace {

bool cpuHasAvx2() {
#if defined(BEAMSTEP_HAVE_LANES256)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

bool absorptionPathAvailable(AbsorptionPath path) {
    switch (path) {
    case AbsorptionPath::plain:
        return true;
    case AbsorptionPath::lanes128:
#if defined(BEAMSTEP_HAVE_LANES128)
        return true;
#else
        return false;
#endif
    case AbsorptionPath::lanes256:
        return cpuHasAvx2();
    }
    return false;
}

AbsorptionPath fastestAbsorptionPath() {
    if (cpuHasAvx2()) return AbsorptionPath::lanes256;
    if (absorptionPathAvailable(AbsorptionPath::lanes128)) return AbsorptionPath::lanes128;
    return AbsorptionPath::plain;
}

AbsorptionPath absorptionPathFor(std::int32_t, std::int32_t) { return fastestAbsorptionPath(); }

}  // namespace beamstep
