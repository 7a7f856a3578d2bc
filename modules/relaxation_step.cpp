// relaxation_step: one sub-step of one relaxation process, in place.
// The MATLAB/Octave entry: hands its inputs to the shared gateway form with its kernel.
#include "gateway/binding.h"

BEAMSTEP_MEX_ENTRY void mexFunction(int nlhs, mxArray* [], int nrhs, const mxArray* prhs[]) {
    using namespace beamstep;
    gateway::run(gateway::relaxationModule("relaxation_step", relaxationStep), nlhs, nrhs, prhs);
}
