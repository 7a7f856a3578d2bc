// The gateway form of a module that returns its result in a new array and
// leaves its input untouched (nonlinear_step), beside the in-place form of
// binding.h, whose error reporting, number and array texts it shares.
//
//     p = nonlinear_step(p, N, dtau, dsigma)
//
// The checks run in this order, each raising beamstep:<module>:<reason>
// before anything is allocated: tooFewInputs, outputRequired, tooManyOutputs,
// fieldNotDouble, fieldNotMatrix, parameterNotDouble, badParameter,
// fieldNotFinite, fieldTooLarge, tooManySubsteps; then the output is created (outOfMemory if
// it or the work memory cannot be had; the output is released again) and
// plhs[0] is set only once the step has succeeded. As in binding.h the error
// is raised after the try block, and no C++ exception leaves mexFunction.
#pragma once

#include "gateway/binding.h"
#include "nonlinear/nonlinear_step.h"

#include <cmath>
#include <cstddef>

namespace beamstep::gateway {

struct NonlinearModule {
    const char* name;
};

inline NonlinearModule nonlinearModule(const char* name) { return {name}; }

inline bool checkNonlinearShapes(const NonlinearModule& module, int nlhs, int nrhs, const mxArray* const prhs[],
                                 Failure& failure) {
    static constexpr const char* realNames[3] = {"N", "dtau", "dsigma"};
    if (nrhs < 4) {
        return failure.set(module.name, "tooFewInputs", "expected 4 inputs (p, N, dtau, dsigma), but got %d", nrhs);
    }
    if (nlhs < 1) {
        return failure.set(module.name, "outputRequired",
                           "returns the advanced field in a new array and leaves p untouched, so called without "
                           "an output it would lose the result; call it as p = %s(p, N, dtau, dsigma)",
                           module.name);
    }
    if (nlhs > 1) {
        return failure.set(module.name, "tooManyOutputs", "returns one output, but %d were requested", nlhs);
    }
    const mxArray* field = prhs[0];
    if (!isRealFullDouble(field)) {
        return failure.set(module.name, "fieldNotDouble", "p (input 1) must be a real, full double matrix, but is %s",
                           ArrayText(field).text);
    }
    if (mxGetNumberOfDimensions(field) != 2) {
        return failure.set(module.name, "fieldNotMatrix",
                           "p (input 1) must be a matrix (rows: time samples, columns: positions), but has %llu "
                           "dimensions",
                           static_cast<unsigned long long>(mxGetNumberOfDimensions(field)));
    }
    for (int i = 0; i < 3; ++i) {
        const mxArray* real = prhs[1 + i];
        if (!isRealFullDouble(real) || mxGetNumberOfElements(real) == 0) {
            return failure.set(module.name, "parameterNotDouble",
                               "%s (input %d) must be a real, full, non-empty double, but is %s", realNames[i], i + 2,
                               ArrayText(real).text);
        }
    }
    return true;
}

inline bool checkNonlinearParameters(const NonlinearModule& module, double N, double dtau, double dsigma,
                                     Failure& failure) {
    if (!std::isfinite(N)) {
        return failure.set(module.name, "badParameter", "N (input 2) must be finite, but is %s", NumberText(N).text);
    }
    if (!(dtau > 0.0) || !std::isfinite(dtau)) {
        return failure.set(module.name, "badParameter", "dtau (input 3) must be positive and finite, but is %s",
                           NumberText(dtau).text);
    }
    if (!(dsigma >= 0.0) || !std::isfinite(dsigma)) {
        return failure.set(module.name, "badParameter", "dsigma (input 4) must be zero or positive and finite, but is %s",
                           NumberText(dsigma).text);
    }
    if (!std::isfinite(dsigma / dtau)) {
        return failure.set(module.name, "badParameter", "dsigma/dtau must be finite, but overflows (dsigma = %s, dtau = %s)",
                           NumberText(dsigma).text, NumberText(dtau).text);
    }
    return true;
}

inline bool checkNonlinearPlan(const NonlinearModule& module, const NonlinearPlan& plan, std::ptrdiff_t rowCount,
                               double N, double dtau, double dsigma, const double* field, Failure& failure) {
    if (plan.outcome == NonlinearOutcome::fieldNotFinite) {
        const std::ptrdiff_t index = plan.firstNonFinite;
        return failure.set(module.name, "fieldNotFinite",
                           "p (input 1) must hold finite values only (the sub-step count needs max|p|), but "
                           "p(%lld, %lld) is %s",
                           static_cast<long long>(index % rowCount + 1), static_cast<long long>(index / rowCount + 1), NumberText(field[index]).text);
    }
    if (plan.outcome == NonlinearOutcome::tooManySubsteps) {
        return failure.set(module.name, "tooManySubsteps",
                           "dsigma = %s needs %s sub-steps at Courant number %g (|N|*max|p| = %s, dtau = %s), more "
                           "than the limit of %.0f; dsigma <= %s would do, in several calls",
                           NumberText(dsigma).text, NumberText(plan.substeps).text, nonlinearCourantNumber,
                           NumberText(std::fabs(N) * plan.fieldMax).text, NumberText(dtau).text,
                           nonlinearSubstepLimit, NumberText(plan.largestDsigma).text);
    }
    if (plan.outcome == NonlinearOutcome::fieldTooLarge) {
        return failure.set(module.name, "fieldTooLarge",
                           "max|p| = %s with N = %s would overflow the arithmetic (4*max|p| and 2*|N|*max|p|^2 must "
                           "be finite); the step is the same for p*s and N/s, so scale p down and N up",
                           NumberText(plan.fieldMax).text, NumberText(N).text);
    }
    return true;
}

// The output array, or std::bad_alloc. The host reports a failed allocation
// in its own way: a null array, or (Octave) its own error, thrown as a C++
// exception through this frame. The call makes the array and nothing else,
// so whatever it throws means that the memory could not be had.
inline mxArray* createOutput(std::size_t rows, std::size_t cols) {
    mxArray* output = nullptr;
    try {
        output = mxCreateUninitNumericMatrix(rows, cols, mxDOUBLE_CLASS, mxREAL);
    } catch (const std::exception&) {
        throw std::bad_alloc();
    }
    if (output == nullptr) throw std::bad_alloc();
    return output;
}

// The whole gateway: reads prhs, writes plhs[0] on success only.
inline void run(const NonlinearModule& module, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    Failure failure;
    mxArray* output = nullptr;
    try {
        if (checkNonlinearShapes(module, nlhs, nrhs, prhs, failure)) {
            const double N = *mxGetPr(prhs[1]);
            const double dtau = *mxGetPr(prhs[2]);
            const double dsigma = *mxGetPr(prhs[3]);
            const std::size_t rows = mxGetM(prhs[0]);
            const std::size_t cols = mxGetN(prhs[0]);
            const auto rowCount = static_cast<std::ptrdiff_t>(rows);
            const auto colCount = static_cast<std::ptrdiff_t>(cols);
            const double* field = rows != 0 && cols != 0 ? mxGetPr(prhs[0]) : nullptr;
            if (checkNonlinearParameters(module, N, dtau, dsigma, failure)) {
                const NonlinearPlan plan = nonlinearStepPlan(rowCount, colCount, N, dtau, dsigma, field);
                if (checkNonlinearPlan(module, plan, rowCount, N, dtau, dsigma, field, failure)) {
                    output = createOutput(rows, cols);
                    double* result = rows != 0 && cols != 0 ? mxGetPr(output) : nullptr;
                    nonlinearStepApply(rowCount, colCount, plan, field, result);
                    plhs[0] = output;
                    output = nullptr;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        failure.set(module.name, "outOfMemory", "not enough memory for the output or the work arrays of this call; p is unchanged");
    } catch (const std::exception& error) {
        failure.set(module.name, "internalError", "unexpected C++ exception: %s", error.what());
    } catch (...) {
        failure.set(module.name, "internalError", "unexpected C++ exception of unknown type");
    }
    if (output != nullptr) mxDestroyArray(output);
    if (failure.raised) mexErrMsgIdAndTxt(failure.identifier, "%s", failure.message);
}

}  // namespace beamstep::gateway
