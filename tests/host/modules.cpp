// The registry's gateways in one binary: each module source is compiled with
// mexFunction renamed to <Module>MexEntry (see CMakeLists.txt), and each
// in-place module's facts come from the registry's table.
#include "tests/host/host.h"
#include "tests/support/module_kernels.h"

#include <cstddef>

#define BEAMSTEP_DECLARE_ENTRY(name, subsystem, kernel, inputs) \
    void name##MexEntry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
extern "C" {
BEAMSTEP_IN_PLACE_MODULES(BEAMSTEP_DECLARE_ENTRY)
BEAMSTEP_RETURNING_MODULES(BEAMSTEP_DECLARE_ENTRY)
}
#undef BEAMSTEP_DECLARE_ENTRY

namespace beamstep::host {

namespace {

#define BEAMSTEP_ENTRY(name, subsystem, kernel, inputs) name##MexEntry,
constexpr MexEntry entries[] = {BEAMSTEP_IN_PLACE_MODULES(BEAMSTEP_ENTRY)};
#undef BEAMSTEP_ENTRY

const testing::ModuleKernel& facts(Module module) {
    return testing::inPlaceModuleKernels[static_cast<std::size_t>(module)];
}

}  // namespace

const char* moduleName(Module module) { return facts(module).module; }
const char* moduleSubsystem(Module module) { return facts(module).subsystem; }
int inputCount(Module module) { return facts(module).inputCount; }
MexEntry moduleEntry(Module module) { return entries[static_cast<std::size_t>(module)]; }

void runKernel(Module module, std::int32_t rowCount, std::int32_t colCount, const double* reals, double* field) {
    facts(module).run(&rowCount, &colCount, reals, field);
}

MexEntry nonlinearStepEntry() { return nonlinear_stepMexEntry; }

}  // namespace beamstep::host
