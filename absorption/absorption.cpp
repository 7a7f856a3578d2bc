// The two absorption steps: a diffusion along the time axis, down every column
// but the last, each column an independent tridiagonal solve with one shared
// factorisation. Unknown k of a column is row k+1; rows 0 and rowCount-1 are
// boundary rows that the implicit side takes as zero.
//
// Two ways to run a step: the plain path solves one column after another
// exactly as the arithmetic is written down; the lanes paths (lane_solver.h)
// solve a group of 16 columns (32 with AVX2 on fields of up to 8192
// unknowns a column) at once, one per vector lane, with the same operations
// per column and so the same bits. The kernels take the fastest path the CPU has.
#include "absorption/absorption_paths.h"
#include "absorption/lane_columns.h"
#include "core/kernels.h"
#include "core/simd.h"
#include "core/square.h"
#include "core/tridiagonal.h"
#include "core/work_memory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace beamstep {

double absorptionMeshRatio(double factorA, double spacing, double factorB) {
    return (factorA * factorB) / square(spacing);
}

namespace {

// The matrix and right-hand-side weights of one scheme, from c.
struct SchemeCoefficients {
    double offDiagonal;
    double mainDiagonal;
    double side;    // Crank-Nicolson: weight of rows k and k+2 on the right-hand side
    double centre;  // Crank-Nicolson: weight of row k+1
};

SchemeCoefficients coefficientsOf(AbsorptionScheme scheme, double c) {
    if (scheme == AbsorptionScheme::implicit) return {-c, 1.0 + 2.0 * c, 0.0, 0.0};
    const double side = c * 0.5;
    return {-side, 1.0 + c, side, 1.0 - c};
}

// lower[0] and upper[n-1] are never read; they hold 0.
void fillOffDiagonals(std::ptrdiff_t n, double offDiagonal, double* lower, double* upper) {
    lower[0] = 0.0;
    for (std::ptrdiff_t k = 1; k < n; ++k) lower[k] = offDiagonal;
    for (std::ptrdiff_t k = 0; k < n - 1; ++k) upper[k] = offDiagonal;
    upper[n - 1] = 0.0;
}

struct StepArguments {
    std::ptrdiff_t rowCount;
    std::ptrdiff_t colCount;
    double factorA;
    double spacing;
    double factorB;
    double* field;
};

// Column at a time: the reference for every other path.
std::ptrdiff_t plainStep(AbsorptionScheme scheme, const StepArguments& a, bool solveColumns) {
    const std::ptrdiff_t n = a.rowCount - 2;
    WorkMemory memory(5, static_cast<std::size_t>(n));
    double* const lower = memory.carve(n);
    double* const pivot = memory.carve(n);
    double* const sweep = memory.carve(n);
    double* const upper = memory.carve(n);
    double* const rhs = memory.carve(n);

    const SchemeCoefficients k = coefficientsOf(scheme, absorptionMeshRatio(a.factorA, a.spacing, a.factorB));
    fillOffDiagonals(n, k.offDiagonal, lower, upper);
    const TridiagonalFactor matrix{n, lower, upper, pivot};
    matrix.factor(k.mainDiagonal, k.mainDiagonal);
    if (!solveColumns) return n;

    for (std::ptrdiff_t j = 0; j < a.colCount - 1; ++j) {
        double* column = a.field + j * a.rowCount;
        if (scheme == AbsorptionScheme::implicit) {
            for (std::ptrdiff_t i = 0; i < n; ++i) rhs[i] = column[i + 1];
        } else {
            // The explicit half reads the boundary rows; the sum of the upper
            // two products comes first, then the lower one is added.
            for (std::ptrdiff_t i = 0; i < n; ++i)
                rhs[i] = (k.side * column[i] + k.centre * column[i + 1]) + k.side * column[i + 2];
        }
        matrix.solve(rhs, sweep, column + 1, 1);
    }
    return n;
}

// How a tall field solves its chunks early, if it can: the row map
// x -> s - (x*u)/p must contract, with |u| finite and nonzero and every pivot
// finite with |p| >= 1 (the bounds of lane_early_substitution.h assume it).
// The pivots are run through once beforehand (the recurrence of
// factorUniformPivots, which stops where they repeat), so that the work
// memory can be sized; pivots still changing after the longest chunk rule
// solving ahead out. The bounds close in by a factor `contraction` a row from
// DBL_MAX, so a chunk's window is about 1100 / log2(1/contraction) rows;
// chunks are at least eight windows long.
struct AheadPlan {
    std::ptrdiff_t chunkRows = 0;  // 0: not solved ahead
    double contraction = 0;
    double closeEnough = 0;
    std::ptrdiff_t windowLimit = 0;
};

AheadPlan planAhead(const SchemeCoefficients& k, std::ptrdiff_t n, std::ptrdiff_t forcedChunkRows) {
    AheadPlan plan;
    const double u = k.offDiagonal;
    if (!std::isfinite(u) || u == 0.0 || n < 2) return plan;
    const double coupling = u * u;
    double smallestPivot = std::fabs(k.mainDiagonal);
    double previous = k.mainDiagonal;  // pivot k-1
    double beforeThat = previous;      // pivot k-2, from k = 2 on
    bool settled = false;
    for (std::ptrdiff_t row = 1; row < n && row < laneAheadLongestChunkRows && !settled; ++row) {
        if (!std::isfinite(previous) || !(std::fabs(previous) >= 1.0)) return plan;
        const double pivot = k.mainDiagonal - coupling / previous;
        settled = TridiagonalFactor::sameBits(pivot, previous) ||
                  (row >= 2 && TridiagonalFactor::sameBits(pivot, beforeThat));
        smallestPivot = std::min(smallestPivot, std::fabs(pivot));
        beforeThat = previous;
        previous = pivot;
    }
    if (!settled || !std::isfinite(previous) || !(std::fabs(previous) >= 1.0)) return plan;
    const double contraction = std::fabs(u) / smallestPivot * (1.0 + 0x1.0p-40);
    if (!(contraction < 0.9)) return plan;
    const auto window = static_cast<std::ptrdiff_t>(std::ceil(1100.0 / -std::log2(contraction))) + 64;
    std::ptrdiff_t chunkRows = forcedChunkRows;
    if (chunkRows == 0) {
        chunkRows = std::max(laneAheadChunkRows, (8 * window + laneBlockRows - 1) / laneBlockRows * laneBlockRows);
        if (chunkRows > laneAheadLongestChunkRows || n < 2 * chunkRows) return plan;
    }
    plan.chunkRows = chunkRows;
    plan.contraction = contraction;
    plan.closeEnough = 4.0 / (1.0 - contraction);
    plan.windowLimit = std::min(chunkRows / 2, 2 * window + 256);
    return plan;
}

// A group of columns at a time in vector lanes. The off-diagonals are constant,
// so they need no arrays, and the pivots may stop the recurrence once it
// repeats (factorUniformPivots).
std::ptrdiff_t lanesStep(AbsorptionPath path, AbsorptionScheme scheme, SweepPlace place, const StepArguments& a,
                         bool solveColumns) {
    const std::ptrdiff_t n = a.rowCount - 2;
    const bool wide = path == AbsorptionPath::lanes256;
    const bool wideGroups =
        wide && n <= laneWideGroupRows && (place == SweepPlace::bySize || place == SweepPlace::array);
    const std::ptrdiff_t groupWidth =
        wideGroups ? lanes256WideGroupWidth : wide ? lanes256GroupWidth : lanes128GroupWidth;
    const std::ptrdiff_t sweepRowWidth = laneGroupWidth(a.colCount - 1, groupWidth, wide ? 4 : 2);
    const SchemeCoefficients k = coefficientsOf(scheme, absorptionMeshRatio(a.factorA, a.spacing, a.factorB));
    // Where the forward sweep waits: chunks solved early once a whole-column
    // sweep array would pass laneChunksFrom doubles, where the matrix allows
    // it; else a sweep array up to laneSweepLimit; else the field.
    const std::ptrdiff_t forcedChunkRows = place == SweepPlace::fieldInChunks ? aheadTestChunkRows : 0;
    const bool chunksWanted =
        place == SweepPlace::fieldInChunks || (place == SweepPlace::bySize && n > laneChunksFrom / sweepRowWidth);
    const AheadPlan ahead = chunksWanted ? planAhead(k, n, forcedChunkRows) : AheadPlan{};
    const bool inArray = ahead.chunkRows == 0 && (place == SweepPlace::array ||
                                                  (place == SweepPlace::bySize && n <= laneSweepLimit / sweepRowWidth));
    const std::ptrdiff_t sweepLength = (inArray ? n : ahead.chunkRows) * sweepRowWidth;
    const std::ptrdiff_t windowCount = ahead.chunkRows == 0 ? 0 : n / ahead.chunkRows + 1;
    const auto size = [](std::ptrdiff_t doubles) { return static_cast<std::size_t>(doubles); };
    static_assert(sizeof(std::ptrdiff_t) == sizeof(double), "window tops share the work memory's doubles");
    WorkMemory memory({size(n), size(a.rowCount), size(laneStagingRows * groupWidth), size(sweepLength),
                       size(windowCount)});
    double* const pivot = memory.carve(size(n));
    double* const padding = memory.carve(size(a.rowCount));
    double* const staging = memory.carve(size(laneStagingRows * groupWidth));
    double* const laneSweep = sweepLength == 0 ? nullptr : memory.carve(size(sweepLength));
    auto* const windows = windowCount == 0 ? nullptr : reinterpret_cast<std::ptrdiff_t*>(memory.carve(size(windowCount)));

    std::ptrdiff_t filledFrom = n;
    if (n == 1)
        pivot[0] = k.mainDiagonal;
    else
        filledFrom = TridiagonalFactor::factorUniformPivots(n, k.mainDiagonal, k.mainDiagonal,
                                                            k.offDiagonal * k.offDiagonal, pivot);
    if (!solveColumns) return filledFrom;

    std::fill(padding, padding + a.rowCount, 0.0);
    const LaneColumns columns{n,
                              a.rowCount,
                              a.colCount - 1,
                              a.field,
                              k.offDiagonal,
                              pivot,
                              scheme == AbsorptionScheme::crankNicolson,
                              wideGroups,
                              k.side,
                              k.centre,
                              laneSweep,
                              staging,
                              padding,
                              ahead.chunkRows / laneBlockRows,
                              ahead.contraction,
                              ahead.closeEnough,
                              ahead.windowLimit,
                              windows};
    // Only the solvers this build has are referenced: runStep never sends an
    // unavailable path here, but at -O0 or on another architecture the call
    // would still need the symbol.
#if defined(BEAMSTEP_HAVE_LANES256)
    if (path == AbsorptionPath::lanes256) {
        solveLanes256(columns);
        return filledFrom;
    }
#endif
#if defined(BEAMSTEP_HAVE_LANES128)
    solveLanes128(columns);
#endif
    return filledFrom;
}

std::ptrdiff_t runStep(AbsorptionPath path, AbsorptionScheme scheme, SweepPlace place, const StepArguments& a,
                       bool solveColumns) {
    if (!absorptionPathAvailable(path)) path = AbsorptionPath::plain;
    if (path == AbsorptionPath::plain) return plainStep(scheme, a, solveColumns);
    return lanesStep(path, scheme, place, a, solveColumns);
}

}  // namespace

void absorptionStepOn(AbsorptionPath path, AbsorptionScheme scheme, SweepPlace place, const std::int32_t* rowCount,
                      const std::int32_t* colCount, const double* factorA, const double* spacing,
                      const double* factorB, double* field) {
    const StepArguments a{*rowCount, *colCount, *factorA, *spacing, *factorB, field};
    if (!hasUnknowns(a.rowCount, a.colCount)) return;
    runStep(path, scheme, place, a, true);
}

void absorptionStepOn(AbsorptionPath path, AbsorptionScheme scheme, const std::int32_t* rowCount,
                      const std::int32_t* colCount, const double* factorA, const double* spacing,
                      const double* factorB, double* field) {
    absorptionStepOn(path, scheme, SweepPlace::bySize, rowCount, colCount, factorA, spacing, factorB, field);
}

std::ptrdiff_t absorptionSetUpOn(AbsorptionPath path, AbsorptionScheme scheme, std::int32_t rowCount,
                                 std::int32_t colCount, double factorA, double spacing, double factorB) {
    if (!hasUnknowns(rowCount, colCount)) return 0;
    return runStep(path, scheme, SweepPlace::bySize, {rowCount, colCount, factorA, spacing, factorB, nullptr}, false);
}

// Each parameter is read once, here: the field may share storage with them.
static void absorptionRoutine(AbsorptionScheme scheme, const std::int32_t* rowCount, const std::int32_t* colCount,
                       const double* factorA, const double* spacing, const double* factorB, double* field) {
    const std::int32_t rows = *rowCount;
    const std::int32_t cols = *colCount;
    const double factorAValue = *factorA;
    const double spacingValue = *spacing;
    const double factorBValue = *factorB;
    absorptionStepOn(absorptionPathFor(rows, cols), scheme, &rows, &cols, &factorAValue, &spacingValue, &factorBValue,
                     field);
}

void absorptionImplicitStep(const std::int32_t* rowCount, const std::int32_t* colCount, const double* factorA,
                            const double* spacing, const double* factorB, double* field) {
    absorptionRoutine(AbsorptionScheme::implicit, rowCount, colCount, factorA, spacing, factorB, field);
}

void absorptionCrankNicolsonStep(const std::int32_t* rowCount, const std::int32_t* colCount,
                                 const double* factorA, const double* spacing, const double* factorB,
                                 double* field) {
    absorptionRoutine(AbsorptionScheme::crankNicolson, rowCount, colCount, factorA, spacing, factorB, field);
}

}  // namespace beamstep
