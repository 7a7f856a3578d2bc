// nonlinear_step: one nonlinear sub-step, returned in a new array.
// The MATLAB/Octave entry: hands its inputs to the gateway form of a module with an output.
#include "gateway/output_binding.h"

BEAMSTEP_MEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    using namespace beamstep;
    gateway::run(gateway::nonlinearModule("nonlinear_step"), nlhs, plhs, nrhs, prhs);
}
