// The five gateways in one binary: each module source is compiled with
// mexFunction renamed to <Module>MexEntry (see CMakeLists.txt).
#include "tests/host/host.h"

extern "C" {
void OrberokMexEntry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void OrbetaneMexEntry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void MullotaneMexEntry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void MullrokMexEntry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
void nonlinear_stepMexEntry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
}

namespace beamstep::host {

const char* moduleName(Module module) {
    switch (module) {
        case Module::Orberok: return "Orberok";
        case Module::Orbetane: return "Orbetane";
        case Module::Mullotane: return "Mullotane";
        case Module::Mullrok: return "Mullrok";
    }
    return "";
}

int inputCount(Module module) { return module == Module::Orberok || module == Module::Orbetane ? 7 : 6; }

MexEntry moduleEntry(Module module) {
    switch (module) {
        case Module::Orberok: return OrberokMexEntry;
        case Module::Orbetane: return OrbetaneMexEntry;
        case Module::Mullotane: return MullotaneMexEntry;
        case Module::Mullrok: return MullrokMexEntry;
    }
    return nullptr;
}

MexEntry nonlinearStepEntry() { return nonlinear_stepMexEntry; }

}  // namespace beamstep::host
