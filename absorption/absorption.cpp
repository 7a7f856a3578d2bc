// The two absorption steps: a diffusion along the time axis, down every column
// but the last, each column an independent tridiagonal solve with one shared
// factorisation. Unknown k of a column is row k+1; rows 0 and rowCount-1 are
// boundary rows that the implicit side takes as zero.
#include "core/kernels.h"
#include "core/square.h"
#include "core/tridiagonal.h"
#include "core/work_memory.h"

#include <cstddef>

namespace beamstep {

double absorptionMeshRatio(double factorA, double spacing, double factorB) {
    return (factorA * factorB) / square(spacing);
}

namespace {

// The per-call part shared by both schemes: work memory and the factored
// matrix with off-diagonals `offDiagonal` and main diagonal `mainDiagonal`.
struct AbsorptionSystem {
    std::ptrdiff_t n;
    WorkMemory memory;
    double* lower;
    double* pivot;
    double* sweep;
    double* upper;
    double* rhs;

    explicit AbsorptionSystem(std::ptrdiff_t unknowns)
        : n(unknowns), memory(5, static_cast<std::size_t>(unknowns)),
          lower(memory.carve(n)), pivot(memory.carve(n)), sweep(memory.carve(n)),
          upper(memory.carve(n)), rhs(memory.carve(n)) {}

    TridiagonalFactor factorise(double offDiagonal, double mainDiagonal) {
        lower[0] = 0.0;
        for (std::ptrdiff_t k = 1; k < n; ++k) lower[k] = offDiagonal;
        for (std::ptrdiff_t k = 0; k < n - 1; ++k) upper[k] = offDiagonal;
        upper[n - 1] = 0.0;
        const TridiagonalFactor matrix{n, lower, upper, pivot};
        matrix.factor(mainDiagonal, mainDiagonal);
        return matrix;
    }
};

bool hasUnknowns(std::int32_t rowCount, std::int32_t colCount) { return rowCount >= 3 && colCount >= 2; }

}  // namespace

void absorptionImplicitStep(const std::int32_t* rowCountIn, const std::int32_t* colCountIn,
                            const double* factorA, const double* spacing, const double* factorB,
                            double* field) {
    const std::int32_t rowCount = *rowCountIn;
    const std::int32_t colCount = *colCountIn;
    const double c = absorptionMeshRatio(*factorA, *spacing, *factorB);
    if (!hasUnknowns(rowCount, colCount)) return;

    AbsorptionSystem system(std::ptrdiff_t{rowCount} - 2);
    const TridiagonalFactor matrix = system.factorise(-c, 1.0 + 2.0 * c);
    const std::ptrdiff_t n = system.n;
    for (std::ptrdiff_t j = 0; j < std::ptrdiff_t{colCount} - 1; ++j) {
        double* column = field + j * std::ptrdiff_t{rowCount};
        for (std::ptrdiff_t k = 0; k < n; ++k) system.rhs[k] = column[k + 1];
        matrix.solve(system.rhs, system.sweep, column + 1, 1);
    }
}

void absorptionCrankNicolsonStep(const std::int32_t* rowCountIn, const std::int32_t* colCountIn,
                                 const double* factorA, const double* spacing, const double* factorB,
                                 double* field) {
    const std::int32_t rowCount = *rowCountIn;
    const std::int32_t colCount = *colCountIn;
    const double c = absorptionMeshRatio(*factorA, *spacing, *factorB);
    if (!hasUnknowns(rowCount, colCount)) return;

    AbsorptionSystem system(std::ptrdiff_t{rowCount} - 2);
    const double side = c * 0.5;
    const TridiagonalFactor matrix = system.factorise(-side, 1.0 + c);
    const double centre = 1.0 - c;
    const std::ptrdiff_t n = system.n;
    for (std::ptrdiff_t j = 0; j < std::ptrdiff_t{colCount} - 1; ++j) {
        double* column = field + j * std::ptrdiff_t{rowCount};
        // The explicit half reads the boundary rows; the sum of the upper two
        // products comes first, then the lower one is added.
        for (std::ptrdiff_t k = 0; k < n; ++k)
            system.rhs[k] = (side * column[k] + centre * column[k + 1]) + side * column[k + 2];
        matrix.solve(system.rhs, system.sweep, column + 1, 1);
    }
}

}  // namespace beamstep
