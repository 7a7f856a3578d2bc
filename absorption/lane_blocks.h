// The pieces of the lanes-across-columns solver (lane_solver.h): where a
// group's columns are, the moves between the field and the transposing
// staging area, where the forward sweep waits, and one row of each pass.
// Included only through lane_solver.h, which defines BEAMSTEP_LANE_TARGET and
// BEAMSTEP_LANE_INLINE first.
//
// A group is V vectors of W lanes, G = V*W columns. Per block of rows, the
// group's column segments are loaded whole and transposed in registers into
// a staging area (row r holds that row of all G columns side by side); the
// recurrence then runs row by row over V independent vectors. The back
// substitution runs the same way upwards and transposes back on the way out.
#pragma once

#include "absorption/lane_columns.h"
#include "core/lane_staging.h"
#include "core/simd.h"

#include <cstddef>
#include <cstdint>

#ifndef BEAMSTEP_LANE_INLINE
#error "include lane_solver.h, not lane_blocks.h"
#endif

namespace beamstep {
namespace {

// Where the group's columns are: a whole group of the field lies at one
// stride, so its addresses need no table; the last, padded group lists them.
// wholeVectors: the vectors whose lanes are all columns of the field (the
// others mix columns and padding).
// isColumn: whether a lane is a column of the field (not padding).
struct StridedColumns {
    double* first;
    std::ptrdiff_t stride;
    double* operator[](int lane) const { return first + lane * stride; }
    static constexpr int wholeVectors() { return 1 << 30; }
    static constexpr bool isColumn(int) { return true; }
};
struct ListedColumns {
    double* const* columns;
    int whole;
    int count;  // lanes 0 .. count-1 are columns, the rest padding
    double* operator[](int lane) const { return columns[lane]; }
    int wholeVectors() const { return whole; }
    bool isColumn(int lane) const { return lane < count; }
};

// Rows from `row` to the next 64-byte boundary, or `block` if it lies on one.
inline std::ptrdiff_t rowsToLine(const double* row, std::ptrdiff_t block) {
    const auto offset = static_cast<std::ptrdiff_t>((reinterpret_cast<std::uintptr_t>(row) / sizeof(double)) % 8);
    return offset == 0 ? block : 8 - offset;
}

// The right-hand side of unknown k0+i, read from staging row i. Crank-Nicolson
// reads field rows k, k+1 and k+2 (staging rows i, i+1 and i+2, the first two
// carried over from the block before); the products of rows k and k+1 are
// added first.
template <class Lanes, int G, bool crankNicolson>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE typename Lanes::Vector rightHandSide(const double* rowAt, typename Lanes::Vector side,
                                                                 typename Lanes::Vector centre) {
    if constexpr (crankNicolson)
        return (side * Lanes::load(rowAt) + centre * Lanes::load(rowAt + G)) + side * Lanes::load(rowAt + 2 * G);
    else
        return Lanes::load(rowAt);
}

// Copies `rows` staging rows of a group of G lanes, one vector at a time.
// std::memcpy of the same bytes becomes `rep movs` on x86-64 once a group
// is wider than 16 lanes, and its start-up cost, paid once a block, was
// 13-16 % of a Crank-Nicolson forward pass in groups of 32.
template <class Lanes, int G>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void copyStagingRows(double* to, const double* from, int rows) {
#pragma GCC unroll 16
    for (int i = 0; i < rows * G; i += Lanes::width) Lanes::store(to + i, Lanes::load(from + i));
}

// One piece of moving a whole block (B rows) between the field and a
// staging block: one transpose of W rows of W columns. Pieces are numbered
// column quartet first, so that consecutive pieces reuse the same lines.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void stagePiece(const Columns& columns, std::ptrdiff_t fieldRow, double* rows, int piece) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    constexpr int perQuartet = static_cast<int>(laneBlockRows) / W;
    const int s = piece / perQuartet;
    const int r = piece % perQuartet * W;
    typename Lanes::Vector v[W];
    for (int l = 0; l < W; ++l) v[l] = Lanes::load(columns[s * W + l] + fieldRow + r);
    Lanes::transpose(v);
    for (int i = 0; i < W; ++i) Lanes::store(rows + (r + i) * G + s * W, v[i]);
}

// How far below the block being staged its lines are asked for early, into
// the L2 cache, on fields of more than lanePrefetchFrom doubles (64 MiB): a
// field larger than the last-level cache streams from memory, and with 32
// columns a group the hardware prefetchers fall behind (8-14 % of a
// Crank-Nicolson step on a 128 MiB field). In cache the hints only add work,
// and with a power-of-two rowCount they evict lines still in use from the
// few L2 sets a group's columns share. One hint per line, on the first of
// its pieces.
constexpr std::ptrdiff_t lanePrefetchBlocks = 2;
constexpr std::ptrdiff_t lanePrefetchFrom = std::ptrdiff_t{1} << 23;

template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void prefetchPiece(const Columns& columns, std::ptrdiff_t fieldRow, int piece) {
    constexpr int W = Lanes::width;
    constexpr int perQuartet = static_cast<int>(laneBlockRows) / W;
    if (piece % perQuartet != 0) return;
#if defined(__GNUC__)
    const int s = piece / perQuartet;
    for (int l = 0; l < W; ++l)
        __builtin_prefetch(columns[s * W + l] + fieldRow + lanePrefetchBlocks * laneBlockRows, 0, 2);
#else
    (void)columns;
    (void)fieldRow;
#endif
}

template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void unstagePiece(const double* rows, const Columns& columns, std::ptrdiff_t fieldRow,
                                              int piece) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    constexpr int perQuartet = static_cast<int>(laneBlockRows) / W;
    const int s = piece / perQuartet;
    const int r = piece % perQuartet * W;
    typename Lanes::Vector v[W];
    for (int i = 0; i < W; ++i) v[i] = Lanes::load(rows + (r + i) * G + s * W);
    Lanes::transpose(v);
    for (int l = 0; l < W; ++l) Lanes::store(columns[s * W + l] + fieldRow + r, v[l]);
}

// Where the forward sweep waits for the back substitution. In a sweep
// array (`rows`, G doubles a row) when the caller gave one; otherwise in
// the field itself, in the rows of the block it belongs to (field rows
// a .. a+count-1 of the group's columns), whose old values are staged by
// then. There row i of vector s goes, as it is, to rows a + W*(i/W) .. of
// column W*s + i%W, so a block of W rows fills exactly the W columns of its
// vector, with no shuffle. Rows past the last whole W, and the vector of a
// last group that mixes columns and padding, keep each lane in its own
// column instead.
template <class Lanes, int V, bool inField, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void keepSweep(const Columns& columns, double* rows, std::ptrdiff_t a,
                                           std::ptrdiff_t quadRows, std::ptrdiff_t i, int s,
                                           typename Lanes::Vector x) {
    constexpr int W = Lanes::width;
    if constexpr (!inField) {
        Lanes::store(rows + (a - 1 + i) * (V * W) + s * W, x);
    } else if (i < quadRows && s < columns.wholeVectors()) {
        Lanes::store(columns[s * W + static_cast<int>(i % W)] + a + i / W * W, x);
    } else {
        for (int l = 0; l < W; ++l) columns[s * W + l][a + i] = x[l];
    }
}

template <class Lanes, int V, bool inField, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE typename Lanes::Vector fetchSweep(const Columns& columns, const double* rows,
                                                              std::ptrdiff_t a, std::ptrdiff_t quadRows,
                                                              std::ptrdiff_t i, int s) {
    constexpr int W = Lanes::width;
    if constexpr (!inField) {
        return Lanes::load(rows + (a - 1 + i) * (V * W) + s * W);
    } else if (i < quadRows && s < columns.wholeVectors()) {
        return Lanes::load(columns[s * W + static_cast<int>(i % W)] + a + i / W * W);
    } else {
        typename Lanes::Vector x;
        for (int l = 0; l < W; ++l) x[l] = columns[s * W + l][a + i];
        return x;
    }
}

// One row of the forward sweep over the group's V vectors: k >= 1, row i of
// the block whose field rows start at a.
//
// With `productsAhead` (Crank-Nicolson, whole-column sweep array) the
// product side*F(k+2) this row needs is also the side*F(k) of row k+2: it
// waits in the sweep array's row k+2 (not yet swept) instead of being
// worked out again, so a row takes two multiplications instead of three,
// with the same bits. Row 0 leaves those of rows 1 and 2 (productsFromTop);
// `aheadFits` says whether row k+2 is an unknown.
template <class Lanes, int V, bool crankNicolson, bool inField, bool productsAhead, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void sweepRow(const LaneColumns& system, const Columns& columns,
                                                        std::ptrdiff_t a, std::ptrdiff_t quadRows, std::ptrdiff_t k,
                                                        std::ptrdiff_t i, const double* staged,
                                                        typename Lanes::Vector* x, typename Lanes::Vector side,
                                                        typename Lanes::Vector centre, bool aheadFits) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    const typename Lanes::Vector lower = Lanes::broadcast(system.offDiagonal);
    const typename Lanes::Vector pivot = Lanes::broadcast(system.pivot[k]);
    if constexpr (productsAhead) {
        static_assert(crankNicolson && !inField, "the products wait in a sweep array");
        double* const row = system.laneSweep + k * G;
        for (int s = 0; s < V; ++s) {
            const typename Lanes::Vector ahead = side * Lanes::load(staged + 2 * G + s * W);
            if (aheadFits) Lanes::store(row + 2 * G + s * W, ahead);
            const typename Lanes::Vector rhs =
                (Lanes::load(row + s * W) + centre * Lanes::load(staged + G + s * W)) + ahead;
            x[s] = (rhs - lower * x[s]) / pivot;
            Lanes::store(row + s * W, x[s]);
        }
    } else {
        for (int s = 0; s < V; ++s) {
            x[s] = (rightHandSide<Lanes, G, crankNicolson>(staged + s * W, side, centre) - lower * x[s]) / pivot;
            keepSweep<Lanes, V, inField>(columns, system.laneSweep, a, quadRows, i, s, x[s]);
        }
    }
}

// Row 0's part of productsAhead: side*F(1) and side*F(2), for rows 1 and 2
// where they are unknowns.
template <class Lanes, int V>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void productsFromTop(const LaneColumns& system, const double* staged,
                                                 typename Lanes::Vector side) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    for (std::ptrdiff_t k = 1; k <= 2 && k < system.n; ++k)
        for (int s = 0; s < V; ++s)
            Lanes::store(system.laneSweep + k * G + s * W, side * Lanes::load(staged + k * G + s * W));
}

// One row of the back substitution over the group's V vectors: k <= n-2.
template <class Lanes, int V, bool inField, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void substituteRow(const LaneColumns& system, const Columns& columns,
                                                             std::ptrdiff_t a, std::ptrdiff_t quadRows,
                                                             std::ptrdiff_t k, std::ptrdiff_t i, double* solved,
                                                             typename Lanes::Vector* x) {
    constexpr int W = Lanes::width;
    const typename Lanes::Vector upper = Lanes::broadcast(system.offDiagonal);
    const typename Lanes::Vector pivot = Lanes::broadcast(system.pivot[k]);
    for (int s = 0; s < V; ++s) {
        x[s] = fetchSweep<Lanes, V, inField>(columns, system.laneSweep, a, quadRows, i, s) - (x[s] * upper) / pivot;
        Lanes::store(solved + s * W, x[s]);
    }
}

// The first unknown of the block that ends at unknown `end`: the first block
// takes the rows up to the first line boundary (firstBlock of them), every
// other block B.
inline std::ptrdiff_t blockStart(std::ptrdiff_t end, std::ptrdiff_t firstBlock) {
    return end <= firstBlock ? 0 : firstBlock + (end - firstBlock - 1) / laneBlockRows * laneBlockRows;
}

// The back substitution, for a sweep kept in the field, of the blocks from
// unknown `bottom` up to unknown `top` (both block boundaries), x holding the
// solution at unknown `bottom` (when bottom == n: nothing, x[n-1] is its
// sweep). The sweep is read back from each block's own rows, and the block's
// solutions wait in staging while the block above is solved, moved out piece
// by piece meanwhile. Leaves in x the solution at unknown `top`.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET void substituteBlocksInField(const LaneColumns& given, const Columns& givenColumns,
                                                  std::ptrdiff_t firstBlock, std::ptrdiff_t top, std::ptrdiff_t bottom,
                                                  double* const buffers[2], typename Lanes::Vector* x) {
    const LaneColumns system = given;  // out of reach of the stores, as in solveGroup
    const Columns columns = givenColumns;
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    constexpr std::ptrdiff_t B = laneBlockRows;
    constexpr int pieces = V * static_cast<int>(B) / W;  // per whole block
    constexpr int piecesPerRow = (pieces + static_cast<int>(B) - 1) / static_cast<int>(B);
    int current = 0;
    std::ptrdiff_t pendingK0 = 0;
    std::ptrdiff_t pendingCount = 0;
    bool lastRow = bottom == system.n;
    for (std::ptrdiff_t end = bottom; end > top;) {
        const std::ptrdiff_t k0 = blockStart(end, firstBlock);
        const std::ptrdiff_t count = end - k0;
        const std::ptrdiff_t a = k0 + 1;
        const std::ptrdiff_t quadRows = count / W * W;
        double* const here = buffers[current];
        const double* const pending = buffers[current ^ 1];
        const bool interleave = pendingCount == B;
        int piece = 0;
        std::ptrdiff_t i = count - 1;
        if (lastRow) {
            for (int s = 0; s < V; ++s) {
                x[s] = fetchSweep<Lanes, V, true>(columns, system.laneSweep, a, quadRows, i, s);
                Lanes::store(here + i * G + s * W, x[s]);
            }
            --i;
            lastRow = false;
        }
        if (interleave && count == B && i == count - 1) {
#pragma GCC unroll 8
            for (int row = static_cast<int>(B) - 1; row >= 0; --row) {
                substituteRow<Lanes, V, true>(system, columns, a, B, k0 + row, row, here + row * G, x);
                const int done = static_cast<int>(B) - 1 - row;
                for (int j = 0; j < piecesPerRow; ++j)
                    if (done * piecesPerRow + j < pieces)
                        unstagePiece<Lanes, V, Columns>(pending, columns, pendingK0 + 1, done * piecesPerRow + j);
            }
            piece = pieces;
            i = -1;
        }
        for (; i >= 0; --i) {
            substituteRow<Lanes, V, true>(system, columns, a, quadRows, k0 + i, i, here + i * G, x);
            if (interleave)
                for (int j = 0; j < piecesPerRow && piece < pieces; ++j, ++piece)
                    unstagePiece<Lanes, V, Columns>(pending, columns, pendingK0 + 1, piece);
        }
        if (interleave) {
            for (; piece < pieces; ++piece) unstagePiece<Lanes, V, Columns>(pending, columns, pendingK0 + 1, piece);
        } else if (pendingCount > 0) {
            unstageRows<Lanes, V, Columns>(pending, pendingCount, columns, V * Lanes::width, pendingK0 + 1);
        }
        pendingK0 = k0;
        pendingCount = count;
        end = k0;
        current ^= 1;
    }
    if (pendingCount > 0)
        unstageRows<Lanes, V, Columns>(buffers[current ^ 1], pendingCount, columns, V * Lanes::width, pendingK0 + 1);
}

}  // namespace
}  // namespace beamstep
