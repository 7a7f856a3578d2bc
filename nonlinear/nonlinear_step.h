// The nonlinear sub-step: the seam between its gateway and its numerics.
// Plain pointers and values only; nothing here knows the host.
//
// Advances dp/dsigma = N p dp/dtau, in conservation form p_sigma + (f(p))_tau = 0
// with f(p) = -N p^2/2, by dsigma down every column of a rowCount x colCount
// column-major field (F[i,k] = field[i + k*rowCount]; rows are time samples at
// spacing dtau): MUSCL reconstruction with the monotonised-central limiter,
// the exact Godunov flux of f, two-stage strong-stability-preserving
// Runge-Kutta (Heun), M equal sub-steps with Courant number
// |N| max|p| (dsigma/M)/dtau <= 0.5. Rows 0 and rowCount-1 are held; every
// column, the last included, is advanced. docs/nonlinear_step.md fixes the
// arithmetic operation by operation.
//
// The call is split in two so that a caller can refuse a call, or allocate
// the output, between them: nonlinearStepPlan reads the field once (max|p|,
// and whether it is finite) and decides; nonlinearStepApply carries the plan
// out. Too many sub-steps, like a non-finite field, is an outcome of the plan,
// with the largest dsigma that would do; nothing is thrown for it.
//
// Preconditions (the gateway checks them): coefficient finite, dtau > 0 and
// finite, dsigma >= 0 and finite, dsigma/dtau finite; input and output hold
// rowCount*colCount doubles and are either the same array (in place) or do
// not overlap. Work memory (three tiles of a vector path, about 12 KiB; four
// columns on the plain path) comes from the heap once per apply; if it cannot
// be had, std::bad_alloc is thrown before output is written.
// No global state: calls on different fields may run at once from any threads.
#pragma once

#include <cstddef>

namespace beamstep {

// The Courant number of every sub-step, and the most sub-steps one call may take.
inline constexpr double nonlinearCourantNumber = 0.5;
inline constexpr double nonlinearSubstepLimit = 1e6;

enum class NonlinearOutcome {
    advanced,         // substeps >= 1 sub-steps are taken
    copied,           // fewer than 3 rows, no columns, dsigma = 0 or |N| max|p| = 0: output = input, bit for bit
    fieldNotFinite,   // the field holds NaN or Inf (firstNonFinite); output is not written
    tooManySubsteps,  // more than nonlinearSubstepLimit sub-steps; output is not written
    fieldTooLarge,    // 4 max|p| or 2 |N| max|p|^2 overflows (differences or fluxes would); output is not written
};

struct NonlinearPlan {
    NonlinearOutcome outcome = NonlinearOutcome::copied;
    double fieldMax = 0.0;             // max |p| over the whole field
    double substeps = 0.0;             // M; when tooManySubsteps, the count dsigma would need (may be Inf)
    double substepRatio = 0.0;         // lambda = (dsigma/M)/dtau
    double fluxFactor = 0.0;           // -0.5*N: f(u) = (fluxFactor*u)*u
    bool concave = false;              // N > 0: f concave, Godunov flux takes the minimum
    double largestDsigma = 0.0;        // when tooManySubsteps: the largest dsigma whose count is within the limit
    std::ptrdiff_t firstNonFinite = -1;  // when fieldNotFinite: index of the first NaN or Inf
};

// Reads the field once and decides what the call does.
NonlinearPlan nonlinearStepPlan(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, double coefficient, double dtau,
                                double dsigma, const double* field);

// Writes output as planned: the advanced field, or a copy of input. For the
// other outcomes it returns without touching output.
void nonlinearStepApply(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, const NonlinearPlan& plan,
                        const double* input, double* output);

// Plan and apply in one call; returns the plan.
NonlinearPlan nonlinearStep(std::ptrdiff_t rowCount, std::ptrdiff_t colCount, double coefficient, double dtau,
                            double dsigma, const double* input, double* output);

}  // namespace beamstep
