// The two diffraction marches: rows 1 .. rowCount-2 in increasing order, each
// a tridiagonal solve across columns 0 .. colCount-2 (column 0 on the axis,
// column colCount-1 the outer edge, held at zero), coupled to the rows before
// it through the running sum S.
#include "core/kernels.h"
#include "core/square.h"
#include "core/tridiagonal.h"
#include "core/work_memory.h"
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

bool hasUnknowns(std::int32_t rowCount, std::int32_t colCount) { return rowCount >= 3 && colCount >= 2; }

}  // namespace

void diffractionImplicitStep(const std::int32_t* rowCountIn, const std::int32_t* colCountIn,
                             const double* position, const double* step, const double* coefficient,
                             const double* spacing, double* field) {
    const std::int32_t rowCount = *rowCountIn;
    const std::int32_t colCount = *colCountIn;
    const double h = diffractionImplicitMeshRatio(*position, *step, *coefficient, *spacing);
    if (!hasUnknowns(rowCount, colCount)) return;

    DiffractionWork work(colCount);
    const double g = 2.0 / h;
    const TridiagonalFactor matrix = work.factorise(g, 0.5);
    work.stencil.build(1.0);

    const std::ptrdiff_t stride = rowCount;
    const std::ptrdiff_t n = work.n;
    for (std::ptrdiff_t m = 1; m < std::ptrdiff_t{rowCount} - 1; ++m) {
        double* row = field + m;
        work.formRightHandSide(row, stride, g);
        matrix.solve(work.rhs, work.sweep, row, stride);
        for (std::ptrdiff_t k = 0; k < n; ++k) work.runningSum[k] = work.runningSum[k] + row[k * stride];
    }
}

void diffractionCrankNicolsonStep(const std::int32_t* rowCountIn, const std::int32_t* colCountIn,
                                  const double* position, const double* step, const double* coefficient,
                                  const double* spacing, double* field) {
    const std::int32_t rowCount = *rowCountIn;
    const std::int32_t colCount = *colCountIn;
    const double h = diffractionCrankNicolsonMeshRatio(*position, *step, *coefficient, *spacing);
    if (!hasUnknowns(rowCount, colCount)) return;

    DiffractionWork work(colCount);
    const double o = 2.0 / h;
    const double w = 4.0 / h;
    const TridiagonalFactor matrix = work.factorise(o, 0.25);
    work.stencil.build(0.5);

    const std::ptrdiff_t stride = rowCount;
    const std::ptrdiff_t n = work.n;
    for (std::ptrdiff_t m = 1; m < std::ptrdiff_t{rowCount} - 1; ++m) {
        double* row = field + m;
        work.formRightHandSide(row, stride, w);
        // The solution is old plus new; the field keeps its old value until
        // the write-back, which needs it.
        matrix.solve(work.rhs, work.sweep, work.solution, 1);
        for (std::ptrdiff_t k = 0; k < n; ++k) {
            row[k * stride] = work.solution[k] - row[k * stride];
            work.runningSum[k] = work.runningSum[k] + work.solution[k];
        }
    }
}

}  // namespace beamstep
