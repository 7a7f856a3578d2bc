// The gateway of nonlinear_step_in_place: the nonlinear sub-step in the
// in-place modules' form,
//
//     nonlinear_step_in_place(rowCount, colCount, N, dtau, dsigma, field)
//
// with their checks and protections (binding.h: the shape checks, the
// field's size, Octave's converted copies refused with fieldNotStored, the
// shape warning) and nonlinear_step's refusals of its parameters and of the
// field's values (output_binding.h), each raising beamstep:<module>:<reason>
// before the field is written. The field is planned once (max|p|, whether
// it is finite) and the plan carried out in place: no array of the field's
// size is made, only the kernel's small work memory (outOfMemory, field
// unchanged, if even that cannot be had).
#pragma once

#include "gateway/binding.h"
#include "nonlinear/nonlinear_step.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace beamstep::gateway {

struct NonlinearInPlaceModule {
    static constexpr int realCount = 3;
    static constexpr const char* realNames[realCount] = {"N", "dtau", "dsigma"};
    static constexpr int fieldInput = realCount + 2;

    const char* name;
};
static_assert(std::is_trivially_destructible_v<NonlinearInPlaceModule>);

inline NonlinearInPlaceModule nonlinearInPlaceModule(const char* name) { return {name}; }

// The kernel advances every column: it has rows to advance from one column on.
inline bool nonlinearWrites(std::int32_t rowCount, std::int32_t colCount) { return rowCount >= 3 && colCount >= 1; }

// nonlinear_step's rules for its reals, at this form's input numbers.
inline bool checkNonlinearReals(const NonlinearInPlaceModule& module, double N, double dtau, double dsigma,
                                Failure& failure) {
    if (!std::isfinite(N)) {
        return failure.set(module.name, "badParameter", "N (input 3) must be finite, but is %s", NumberText(N).text);
    }
    if (!(dtau > 0.0) || !std::isfinite(dtau)) {
        return failure.set(module.name, "badParameter", "dtau (input 4) must be positive and finite, but is %s",
                           NumberText(dtau).text);
    }
    if (!(dsigma >= 0.0) || !std::isfinite(dsigma)) {
        return failure.set(module.name, "badParameter",
                           "dsigma (input 5) must be zero or positive and finite, but is %s", NumberText(dsigma).text);
    }
    if (!std::isfinite(dsigma / dtau)) {
        return failure.set(module.name, "badParameter",
                           "dsigma/dtau must be finite, but overflows (dsigma = %s, dtau = %s)",
                           NumberText(dsigma).text, NumberText(dtau).text);
    }
    return true;
}

// The plan's refusals, with the element named as the sizes lay the field out.
inline bool checkNonlinearInPlacePlan(const NonlinearInPlaceModule& module, const NonlinearPlan& plan,
                                      std::ptrdiff_t rowCount, double N, double dtau, double dsigma,
                                      const double* field, Failure& failure) {
    if (plan.outcome == NonlinearOutcome::fieldNotFinite) {
        const std::ptrdiff_t index = plan.firstNonFinite;
        return failure.set(module.name, "fieldNotFinite",
                           "field (input 6) must hold finite values only (the sub-step count needs max|field|), "
                           "but element (%lld, %lld) of the rowCount-by-colCount field is %s",
                           static_cast<long long>(index % rowCount + 1), static_cast<long long>(index / rowCount + 1),
                           NumberText(field[index]).text);
    }
    if (plan.outcome == NonlinearOutcome::tooManySubsteps) {
        return failure.set(module.name, "tooManySubsteps",
                           "dsigma = %s needs %s sub-steps at Courant number %g (|N|*max|field| = %s, dtau = %s), "
                           "more than the limit of %.0f; dsigma <= %s would do, in several calls",
                           NumberText(dsigma).text, NumberText(plan.substeps).text, nonlinearCourantNumber,
                           NumberText(std::fabs(N) * plan.fieldMax).text, NumberText(dtau).text,
                           nonlinearSubstepLimit, NumberText(plan.largestDsigma).text);
    }
    if (plan.outcome == NonlinearOutcome::fieldTooLarge) {
        return failure.set(module.name, "fieldTooLarge",
                           "max|field| = %s with N = %s would overflow the arithmetic (4*max|field| and "
                           "2*|N|*max|field|^2 must be finite); the step is the same for field*s and N/s, so scale "
                           "the field down and N up",
                           NumberText(plan.fieldMax).text, NumberText(N).text);
    }
    return true;
}

// A checked call, ready for the kernel.
struct NonlinearInPlaceCall {
    std::ptrdiff_t rowCount = 0;
    std::ptrdiff_t colCount = 0;
    double* field = nullptr;
    NonlinearPlan plan;
};
static_assert(std::is_trivially_destructible_v<NonlinearInPlaceCall>);

// Binds in the in-place modules' order (the sizes, each real, the field),
// checks the values, and plans. The field's kind is asked before its
// mxGetPr, which in Octave would make the converted copy.
inline bool bindNonlinearInPlace(const NonlinearInPlaceModule& module, const mxArray* const prhs[],
                                 NonlinearInPlaceCall& call, Failure& failure) {
    constexpr int fieldInput = NonlinearInPlaceModule::fieldInput;
    const std::int32_t rowCount = *static_cast<const std::int32_t*>(mxGetData(prhs[0]));
    const std::int32_t colCount = *static_cast<const std::int32_t*>(mxGetData(prhs[1]));
    const FieldKind kind = nonlinearWrites(rowCount, colCount) ? fieldKind(prhs[fieldInput]) : FieldKind{};
    const double N = *mxGetPr(prhs[2]);
    const double dtau = *mxGetPr(prhs[3]);
    const double dsigma = *mxGetPr(prhs[4]);
    double* const field = mxGetPr(prhs[fieldInput]);
    if (rowCount > 0 && colCount > 0) {
        // In 64 bits: 65536 x 65536 wraps to 0 in int32.
        const std::uint64_t needed = std::uint64_t(rowCount) * std::uint64_t(colCount);
        const std::uint64_t given = mxGetNumberOfElements(prhs[fieldInput]);
        if (given < needed) {
            return failure.set(module.name, "fieldTooSmall",
                               "field (input %d) has %llu elements, but rowCount*colCount = %llu", fieldInput + 1,
                               static_cast<unsigned long long>(given), static_cast<unsigned long long>(needed));
        }
    }
    // As for every in-place module, a call that writes nothing checks no values.
    if (!nonlinearWrites(rowCount, colCount)) return true;
    if (!checkNonlinearReals(module, N, dtau, dsigma, failure)) return false;
    if (!kind.stored) {
        return failure.set(module.name, "fieldNotStored",
                           "field (input %d) is an Octave %s, which reaches a module only as a converted copy, so the "
                           "step would be lost. Make it a matrix of its own first: p = full(p); p(1) = p(1);",
                           fieldInput + 1, kind.typeName);
    }
    call.rowCount = rowCount;
    call.colCount = colCount;
    call.field = field;
    call.plan = nonlinearStepPlan(call.rowCount, call.colCount, N, dtau, dsigma, call.field);
    return checkNonlinearInPlacePlan(module, call.plan, call.rowCount, N, dtau, dsigma, call.field, failure);
}

// The whole gateway, in binding.h's order: checks, binding and plan; the
// shape warning; the step. Reads prhs (and nlhs, nrhs for the checks),
// never writes plhs; the host calls that may not return come between the
// try blocks, with nothing on this stack to destroy.
inline void run(const NonlinearInPlaceModule& module, int nlhs, int nrhs, const mxArray* prhs[]) {
    constexpr int fieldInput = NonlinearInPlaceModule::fieldInput;
    Failure failure;
    NonlinearInPlaceCall call;
    bool bound = false;
    catchingExceptions(module.name, failure, [&] {
        bound = checkShapes(module, nlhs, nrhs, prhs, failure) && bindNonlinearInPlace(module, prhs, call, failure);
    });
    if (failure.raised) mexErrMsgIdAndTxt(failure.identifier, "%s", failure.message);
    if (!bound) return;
    const auto rowCount = static_cast<std::int32_t>(call.rowCount), colCount = static_cast<std::int32_t>(call.colCount);
    if (shapeContradictsSizes(prhs[fieldInput], rowCount, colCount))
        warnShapeMismatch(module, prhs[fieldInput], rowCount, colCount);
    catchingExceptions(module.name, failure,
                       [&] { nonlinearStepApply(call.rowCount, call.colCount, call.plan, call.field, call.field); });
    if (failure.raised) mexErrMsgIdAndTxt(failure.identifier, "%s", failure.message);
}

}  // namespace beamstep::gateway
