// nonlinear_step_in_place: one nonlinear sub-step, in place.
// The MATLAB/Octave entry: hands its inputs to the in-place gateway form of the nonlinear step.
#include "gateway/in_place_nonlinear_binding.h"

BEAMSTEP_MEX_ENTRY void mexFunction(int nlhs, mxArray* [], int nrhs, const mxArray* prhs[]) {
    using namespace beamstep;
    gateway::run(gateway::nonlinearInPlaceModule("nonlinear_step_in_place"), nlhs, nrhs, prhs);
}
