// The two diffraction marches: rows 1 .. rowCount-2 in increasing order, each
// a tridiagonal solve across columns 0 .. colCount-2 (column 0 on the axis,
// column colCount-1 the outer edge, held at zero), coupled to the rows before
// it through the running sum S.
#include "core/kernels.h"
#include "core/square.h"
#include "core/tridiagonal.h"
#include "core/work_memory.h"
#include "diffraction/diffraction_paths.h"
#include "diffraction/radial_stencil.h"

#include <algorithm>
#include <cstddef>

namespace beamstep {

double diffractionImplicitMeshRatio(double position, double step, double coefficient, double spacing) {
    const double numerator = step * coefficient;
    const double geometry = (position + step) + 1.0;
    return numerator / (square(spacing) * square(geometry));
}

double diffractionCrankNicolsonMeshRatio(double position, double step, double coefficient, double spacing) {
    const double numerator = step * coefficient;
    const double geometry = (step * 0.5 + position) + 1.0;
    return numerator / (square(spacing) * square(geometry));
}

namespace {

// Work arrays of one march, from one heap block: the factor, the per-row
// arrays, the stencil, and two zero-filled arrays of colCount entries (the
// running sum and, for Crank-Nicolson, the row's solution).
struct DiffractionWork {
    std::ptrdiff_t n;
    WorkMemory memory;
    double* lower;
    double* upper;
    double* rhs;
    double* pivot;
    double* sweep;
    RadialStencil stencil;
    double* solution;
    double* runningSum;

    explicit DiffractionWork(std::ptrdiff_t colCount)
        : n(colCount - 1), memory(10, static_cast<std::size_t>(colCount)),
          lower(memory.carve(n)), upper(memory.carve(n)), rhs(memory.carve(n)),
          pivot(memory.carve(n)), sweep(memory.carve(n)),
          stencil{n, memory.carve(n), memory.carve(n), memory.carve(n)},
          solution(memory.carve(colCount)), runningSum(memory.carve(colCount)) {
        std::fill(solution, solution + colCount, 0.0);
        std::fill(runningSum, runningSum + colCount, 0.0);
    }

    // The row matrix shift*I - mu*L, factored once.
    TridiagonalFactor factorise(double shift, double mu) {
        buildRadialMatrix(n, mu, lower, upper);
        const TridiagonalFactor matrix{n, lower, upper, pivot};
        matrix.factor(shift + 2.0 * mu, shift + mu);
        return matrix;
    }

    // rhs[k] = (s*L S)[k] + weight*F[m,k], the field term added last.
    void formRightHandSide(const double* row, std::ptrdiff_t rowStride, double weight) {
        for (std::ptrdiff_t k = 0; k < n; ++k) rhs[k] = stencil.apply(runningSum, k) + weight * row[k * rowStride];
    }
};

// A hint to fetch the line holding *p; no effect on any value.
inline void prefetch(const double* p) {
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// One row of the march in two passes instead of four. The forward pass forms
// rhs[k] and takes the sweep step for k at once; the back pass stores each
// x[k] and adds it to the running sum as soon as it is known. The operations
// on every value are those of the plain passes, in the same order, so the
// bits are the same; only the independent work now hides behind the chain of
// divisions instead of running after it. The running sum is read only by the
// forward pass and written only by the back pass, so merging them changes no
// value that is read. Crank-Nicolson stores x - F[m,k] and adds x.
template <bool crankNicolson>
void marchRowFused(const TridiagonalFactor& matrix, const RadialStencil& stencil, double* runningSum,
                   double* sweep, double* oldRow, double* row, std::ptrdiff_t stride, double weight) {
    const std::ptrdiff_t n = matrix.n;
    const double* S = runningSum;
    // The field is read and written down a row, one element per column, so
    // each access is a cache miss of its own; the loads are asked for a few
    // columns ahead. Crank-Nicolson keeps the old row in `oldRow` for the
    // write-back: reading it again from the field right after a store to
    // the same page offset would stall on the store.
    constexpr std::ptrdiff_t ahead = 8;
    double old = row[0];
    if (crankNicolson) oldRow[0] = old;
    double previous = ((stencil.main[0] * S[0] + stencil.super[0] * S[1]) + weight * old) / matrix.pivot[0];
    sweep[0] = previous;
    for (std::ptrdiff_t k = 1; k < n; ++k) {
        if (k + ahead < n) prefetch(row + (k + ahead) * stride);
        old = row[k * stride];
        if (crankNicolson) oldRow[k] = old;
        const double rhs =
            ((stencil.sub[k] * S[k - 1] + stencil.main[k] * S[k]) + stencil.super[k] * S[k + 1]) + weight * old;
        previous = (rhs - matrix.lower[k] * previous) / matrix.pivot[k];
        sweep[k] = previous;
    }
    double x = sweep[n - 1];
    for (std::ptrdiff_t k = n - 1;; --k) {
        row[k * stride] = crankNicolson ? x - oldRow[k] : x;
        runningSum[k] = runningSum[k] + x;
        if (k == 0) break;
        x = sweep[k - 1] - (x * matrix.upper[k - 1]) / matrix.pivot[k - 1];
    }
}

struct MarchArguments {
    std::int32_t rowCount;
    std::int32_t colCount;
    double position;
    double step;
    double coefficient;
    double spacing;
    double* field;
};

// Work memory first, then the coefficients, the stencil and the factor; the
// rows are marched when `marchRows`.
void march(DiffractionPath path, DiffractionScheme scheme, const MarchArguments& a, bool marchRows) {
    DiffractionWork work(a.colCount);
    const bool crankNicolson = scheme == DiffractionScheme::crankNicolson;
    double shift;   // implicit: g = 2/h; Crank-Nicolson: o = 2/h
    double weight;  // of the row's old values: g, or w = 4/h
    if (crankNicolson) {
        const double h = diffractionCrankNicolsonMeshRatio(a.position, a.step, a.coefficient, a.spacing);
        shift = 2.0 / h;
        weight = 4.0 / h;
    } else {
        const double h = diffractionImplicitMeshRatio(a.position, a.step, a.coefficient, a.spacing);
        shift = 2.0 / h;
        weight = shift;
    }
    const TridiagonalFactor matrix = work.factorise(shift, crankNicolson ? 0.25 : 0.5);
    work.stencil.build(crankNicolson ? 0.5 : 1.0);
    if (!marchRows) return;

    const std::ptrdiff_t stride = a.rowCount;
    const std::ptrdiff_t n = work.n;
    for (std::ptrdiff_t m = 1; m < std::ptrdiff_t{a.rowCount} - 1; ++m) {
        double* row = a.field + m;
        if (path == DiffractionPath::fused) {
            if (crankNicolson)
                marchRowFused<true>(matrix, work.stencil, work.runningSum, work.sweep, work.rhs, row, stride, weight);
            else
                marchRowFused<false>(matrix, work.stencil, work.runningSum, work.sweep, work.rhs, row, stride, weight);
        } else if (crankNicolson) {
            work.formRightHandSide(row, stride, weight);
            // The solution is old plus new; the field keeps its old value
            // until the write-back, which needs it.
            matrix.solve(work.rhs, work.sweep, work.solution, 1);
            for (std::ptrdiff_t k = 0; k < n; ++k) {
                row[k * stride] = work.solution[k] - row[k * stride];
                work.runningSum[k] = work.runningSum[k] + work.solution[k];
            }
        } else {
            work.formRightHandSide(row, stride, weight);
            matrix.solve(work.rhs, work.sweep, row, stride);
            for (std::ptrdiff_t k = 0; k < n; ++k) work.runningSum[k] = work.runningSum[k] + row[k * stride];
        }
    }
}

}  // namespace

void diffractionStepOn(DiffractionPath path, DiffractionScheme scheme, const std::int32_t* rowCount,
                       const std::int32_t* colCount, const double* position, const double* step,
                       const double* coefficient, const double* spacing, double* field) {
    const MarchArguments a{*rowCount, *colCount, *position, *step, *coefficient, *spacing, field};
    if (!hasUnknowns(a.rowCount, a.colCount)) return;
    march(path, scheme, a, true);
}

void diffractionSetUpOn(DiffractionScheme scheme, std::int32_t rowCount, std::int32_t colCount, double position,
                        double step, double coefficient, double spacing) {
    if (!hasUnknowns(rowCount, colCount)) return;
    march(DiffractionPath::plain, scheme, {rowCount, colCount, position, step, coefficient, spacing, nullptr}, false);
}

void diffractionImplicitStep(const std::int32_t* rowCount, const std::int32_t* colCount, const double* position,
                             const double* step, const double* coefficient, const double* spacing, double* field) {
    diffractionStepOn(DiffractionPath::fused, DiffractionScheme::implicit, rowCount, colCount, position, step,
                      coefficient, spacing, field);
}

void diffractionCrankNicolsonStep(const std::int32_t* rowCount, const std::int32_t* colCount,
                                  const double* position, const double* step, const double* coefficient,
                                  const double* spacing, double* field) {
    diffractionStepOn(DiffractionPath::fused, DiffractionScheme::crankNicolson, rowCount, colCount, position, step,
                      coefficient, spacing, field);
}

}  // namespace beamstep
