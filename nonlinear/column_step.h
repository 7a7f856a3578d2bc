// The passes of one nonlinear sub-step on one column, in the operation order
// of docs/nonlinear_step.md. Each pass is a loop over rows with no dependence
// between iterations, and every selection is `condition ? x : y` of values
// computed unconditionally, so the compiler may vectorise across rows and a
// vector blend gives the bits of the scalar code.
//
// Internal linkage on purpose: nonlinear_step.cpp compiles these passes as the
// kernel; a test compiles its own copy with vectorisation off and compares
// the two bit for bit.
#pragma once

#include <cmath>
#include <cstddef>

namespace beamstep {
namespace {

// Monotonised-central half-slope of a row from its backward and forward
// differences: of a, b and (a+b)/4 the one of smallest magnitude (the first on
// ties), zero unless a and b have one strict sign.
inline double limitedHalfSlope(double a, double b) {
    const double c = (a + b) * 0.25;
    double t = a;
    t = std::fabs(b) < std::fabs(t) ? b : t;
    t = std::fabs(c) < std::fabs(t) ? c : t;
    const bool rising = (a > 0.0) & (b > 0.0);
    const bool falling = (a < 0.0) & (b < 0.0);
    return (rising | falling) ? t : 0.0;
}

// Exact Godunov flux of f(u) = (fluxFactor*u)*u between interface values left and
// right. Concave (fluxFactor < 0, maximum 0 at u = 0): the smaller of f(min(left, 0))
// and f(max(right, 0)); convex: the larger of f(max(left, 0)) and f(min(right, 0)).
template <bool concave>
inline double godunovFlux(double left, double right, double fluxFactor) {
    double A, B;
    if constexpr (concave) {
        A = left < 0.0 ? left : 0.0;
        B = right > 0.0 ? right : 0.0;
    } else {
        A = left > 0.0 ? left : 0.0;
        B = right < 0.0 ? right : 0.0;
    }
    const double fa = (fluxFactor * A) * A;
    const double fb = (fluxFactor * B) * B;
    if constexpr (concave) {
        return fb < fa ? fb : fa;
    } else {
        return fb > fa ? fb : fa;
    }
}

// One forward-Euler stage: reads u[0 .. n-1], writes r[i] = u[i] - lambda*(G[i] - G[i-1])
// for i = 1 .. n-2 and copies u[0], u[n-1]. slope (n) and flux (n-1) are scratch. n >= 3.
template <bool concave>
void eulerStage(const double* __restrict u, double* __restrict r, double* __restrict slope,
                double* __restrict flux, std::ptrdiff_t n, double lambda, double fluxFactor) {
    for (std::ptrdiff_t i = 1; i <= n - 2; ++i) slope[i] = limitedHalfSlope(u[i] - u[i - 1], u[i + 1] - u[i]);
    // The held rows are constant states: no slope on their side of the boundary interfaces.
    flux[0] = godunovFlux<concave>(u[0], u[1] - slope[1], fluxFactor);
    for (std::ptrdiff_t j = 1; j <= n - 3; ++j)
        flux[j] = godunovFlux<concave>(u[j] + slope[j], u[j + 1] - slope[j + 1], fluxFactor);
    flux[n - 2] = godunovFlux<concave>(u[n - 2] + slope[n - 2], u[n - 1], fluxFactor);
    r[0] = u[0];
    for (std::ptrdiff_t i = 1; i <= n - 2; ++i) r[i] = u[i] - lambda * (flux[i] - flux[i - 1]);
    r[n - 1] = u[n - 1];
}

// The work arrays of one column: two stage results, slopes, fluxes (each n doubles).
struct ColumnWork {
    double* first;
    double* second;
    double* slope;
    double* flux;
};

// `substeps` two-stage sub-steps of one column of n >= 3 rows: out may be in.
template <bool concave>
void advanceColumn(const double* in, double* out, std::ptrdiff_t n, long long substeps, double lambda,
                   double fluxFactor, const ColumnWork& work) {
    // The held rows first: from the second sub-step on, the stages read out.
    out[0] = in[0];
    out[n - 1] = in[n - 1];
    const double* base = in;
    for (long long m = 0; m < substeps; ++m) {
        eulerStage<concave>(base, work.first, work.slope, work.flux, n, lambda, fluxFactor);
        eulerStage<concave>(work.first, work.second, work.slope, work.flux, n, lambda, fluxFactor);
        const double* second = work.second;
        for (std::ptrdiff_t i = 1; i <= n - 2; ++i) out[i] = (base[i] + second[i]) * 0.5;
        base = out;
    }
}

}  // namespace
}  // namespace beamstep
