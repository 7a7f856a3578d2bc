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
#include <cstdint>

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
// arrays, the stencil, two zero-filled arrays of colCount entries (the
// running sum and, for Crank-Nicolson, the row's solution), and for the
// staged path the tile of a block of rows.
struct DiffractionWork {
    std::ptrdiff_t n;
    std::ptrdiff_t tileRows;    // rows of the staging tile; 0 without one
    std::ptrdiff_t tileStride;  // doubles from one tile row to the next
    WorkMemory memory;
    double* lower;
    double* upper;
    double* rhs;
    double* pivot;
    double* sweep;
    RadialStencil stencil;
    double* solution;
    double* runningSum;
    double* tile;

    DiffractionWork(std::ptrdiff_t colCount, std::ptrdiff_t tileRows_)
        : n(colCount - 1), tileRows(tileRows_), tileStride(stagedTileStride(n)),
          memory(workLengths(colCount, tileRows * tileStride)),
          lower(memory.carve(n)), upper(memory.carve(n)), rhs(memory.carve(n)),
          pivot(memory.carve(n)), sweep(memory.carve(n)),
          stencil{n, memory.carve(n), memory.carve(n), memory.carve(n)},
          solution(memory.carve(colCount)), runningSum(memory.carve(colCount)),
          tile(tileRows == 0 ? nullptr : memory.carve(tileRows * tileStride)) {
        std::fill(solution, solution + colCount, 0.0);
        std::fill(runningSum, runningSum + colCount, 0.0);
    }

    // Ten arrays of colCount doubles (the eight of n = colCount - 1 take
    // the same room), then the tile.
    static WorkMemory workLengths(std::ptrdiff_t colCount, std::ptrdiff_t tileLength) {
        const std::size_t c = static_cast<std::size_t>(colCount);
        return WorkMemory({c, c, c, c, c, c, c, c, c, c, static_cast<std::size_t>(tileLength)});
    }

    // A tile row holds the n unknowns in whole cache lines, and an odd
    // number of lines, so that the rows of one column fall into different
    // cache sets when the tile is filled a column at a time.
    static std::ptrdiff_t stagedTileStride(std::ptrdiff_t n) {
        constexpr std::ptrdiff_t line = static_cast<std::ptrdiff_t>(WorkMemory::doublesPerAlignment);
        const std::ptrdiff_t lines = (n + line - 1) / line;
        return (lines % 2 == 0 ? lines + 1 : lines) * line;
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

// A hint to fetch the line holding *address; no effect on any value.
inline void prefetch(const double* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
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
// With `hinting`, the forward pass also asks for the line at
// hint + k*hintStride for every k: another row's lines, fetched while the
// chain of divisions leaves the memory system idle.
template <bool crankNicolson, bool hinting = false>
void marchRowFused(const TridiagonalFactor& matrix, const RadialStencil& stencil, double* runningSum,
                   double* sweep, double* oldRow, double* row, std::ptrdiff_t stride, double weight,
                   const double* hint = nullptr, std::ptrdiff_t hintStride = 0) {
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
    if (hinting) prefetch(hint);
    for (std::ptrdiff_t k = 1; k < n; ++k) {
        if (k + ahead < n) prefetch(row + (k + ahead) * stride);
        if (hinting) prefetch(hint + k * hintStride);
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

// The staged march. At a power-of-two rowCount all of a row's columns lie
// in the same cache sets, so a row read and written down its columns keeps
// none of its lines for the rows after it. Here a block of rows at a time is
// copied into a tile, a cache line of each column at once, solved there row
// after row (a tile row is contiguous), and copied back. Each row's
// arithmetic is marchRowFused's, in the same order of rows, so the bits are
// the same: a row's right-hand side reads only its own old values and the
// running sum, and its solution writes only its own row, so the whole block
// can be read before its first row is solved. Copying a block back and the
// next one in happens in one pass over the columns, which touches each
// column's lines once for both. So that this pass finds the next block's
// lines in the second-level cache, the last rows of a block, one line each,
// ask for them while they are solved: a hint does not hold up the chain of
// divisions, which a load that misses would.
template <bool crankNicolson>
void marchStaged(const TridiagonalFactor& matrix, DiffractionWork& work, double* field, std::ptrdiff_t rowCount,
                 double weight) {
    const std::ptrdiff_t n = work.n;
    const std::ptrdiff_t lastRow = rowCount - 2;
    const std::ptrdiff_t blockRows = work.tileRows;
    const std::ptrdiff_t ld = work.tileStride;
    double* const tile = work.tile;
    // Column k of rows first .. first+count-1 of the field into or out of
    // the tile; count 0 copies nothing.
    const auto exchange = [&](std::ptrdiff_t outFirst, std::ptrdiff_t outCount, std::ptrdiff_t inFirst,
                              std::ptrdiff_t inCount) {
        for (std::ptrdiff_t k = 0; k < n; ++k) {
            double* column = field + k * rowCount;
            for (std::ptrdiff_t r = 0; r < outCount; ++r) column[outFirst + r] = tile[r * ld + k];
            for (std::ptrdiff_t r = 0; r < inCount; ++r) tile[r * ld + k] = column[inFirst + r];
        }
    };
    std::ptrdiff_t first = 1;
    std::ptrdiff_t count = std::min(blockRows, lastRow);
    exchange(0, 0, first, count);
    for (;;) {
        const std::ptrdiff_t next = first + count;
        const std::ptrdiff_t nextCount = std::min(blockRows, lastRow + 1 - next);
        // The lines that the next block's rows span in every column (the
        // same in each when rowCount is a multiple of 8), from the first.
        const std::ptrdiff_t lineOf = static_cast<std::ptrdiff_t>(WorkMemory::doublesPerAlignment);
        const std::ptrdiff_t lead =
            static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(field + next) % WorkMemory::alignment /
                                        sizeof(double));
        const std::ptrdiff_t nextLines = nextCount == 0 ? 0 : (lead + nextCount - 1) / lineOf + 1;
        for (std::ptrdiff_t r = 0; r < count; ++r) {
            const std::ptrdiff_t line = r - (count - nextLines);
            if (line >= 0)
                marchRowFused<crankNicolson, true>(matrix, work.stencil, work.runningSum, work.sweep, work.rhs,
                                                   tile + r * ld, 1, weight, field + (next - lead) + line * lineOf,
                                                   rowCount);
            else
                marchRowFused<crankNicolson>(matrix, work.stencil, work.runningSum, work.sweep, work.rhs,
                                             tile + r * ld, 1, weight);
        }
        exchange(first, count, next, nextCount);
        if (nextCount == 0) break;
        first = next;
        count = nextCount;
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
    const std::ptrdiff_t rows = std::ptrdiff_t{a.rowCount} - 2;
    const std::ptrdiff_t tileRows =
        path == DiffractionPath::staged ? std::min<std::ptrdiff_t>(diffractionStagedRows, rows) : 0;
    DiffractionWork work(a.colCount, tileRows);
    const bool crankNicolson = scheme == DiffractionScheme::crankNicolson;
    double shift;   // implicit: g = 2/meshRatio; Crank-Nicolson: o = 2/meshRatio
    double weight;  // of the row's old values: g, or w = 4/meshRatio
    if (crankNicolson) {
        const double meshRatio = diffractionCrankNicolsonMeshRatio(a.position, a.step, a.coefficient, a.spacing);
        shift = 2.0 / meshRatio;
        weight = 4.0 / meshRatio;
    } else {
        const double meshRatio = diffractionImplicitMeshRatio(a.position, a.step, a.coefficient, a.spacing);
        shift = 2.0 / meshRatio;
        weight = shift;
    }
    const TridiagonalFactor matrix = work.factorise(shift, crankNicolson ? 0.25 : 0.5);
    work.stencil.build(crankNicolson ? 0.5 : 1.0);
    if (!marchRows) return;

    const std::ptrdiff_t stride = a.rowCount;
    const std::ptrdiff_t n = work.n;
    if (path == DiffractionPath::staged) {
        if (crankNicolson)
            marchStaged<true>(matrix, work, a.field, stride, weight);
        else
            marchStaged<false>(matrix, work, a.field, stride, weight);
        return;
    }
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

DiffractionPath diffractionPathFor(std::int32_t rowCount, std::int32_t colCount) {
    return rowCount % diffractionStagedRowMultiple == 0 && colCount >= diffractionStagedMinColumns
               ? DiffractionPath::staged
               : DiffractionPath::fused;
}

void diffractionImplicitStep(const std::int32_t* rowCount, const std::int32_t* colCount, const double* position,
                             const double* step, const double* coefficient, const double* spacing, double* field) {
    diffractionStepOn(diffractionPathFor(*rowCount, *colCount), DiffractionScheme::implicit, rowCount, colCount,
                      position, step, coefficient, spacing, field);
}

void diffractionCrankNicolsonStep(const std::int32_t* rowCount, const std::int32_t* colCount,
                                  const double* position, const double* step, const double* coefficient,
                                  const double* spacing, double* field) {
    diffractionStepOn(diffractionPathFor(*rowCount, *colCount), DiffractionScheme::crankNicolson, rowCount,
                      colCount, position, step, coefficient, spacing, field);
}

}  // namespace beamstep
