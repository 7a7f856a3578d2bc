// The body of the lanes-across-columns solver, written once for any vector
// width. Included only by lanes_128.cpp and lanes_256.cpp, each of which first
// defines BEAMSTEP_LANE_TARGET (the target attribute its vectors need). The
// anonymous namespace gives each of them its own copy, compiled for its own
// instruction set, so no out-of-line copy built for AVX2 can stand in for one
// that a CPU without it runs.
//
// A group is V vectors of W lanes, G = V*W columns. Per block of rows, the
// group's column segments are loaded whole and transposed in registers into
// a staging area (row r holds that row of all G columns side by side); the
// recurrence then runs row by row over V independent vectors. The back
// substitution runs the same way upwards and transposes back on the way out.
#pragma once

#include "absorption/lane_columns.h"
#include "core/simd.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef BEAMSTEP_LANE_TARGET
#error "define BEAMSTEP_LANE_TARGET before including lane_solver.h"
#endif

// The helpers of one group's solve are forced inline: each is called with
// constant arguments from the unrolled blocks, and out of line the compiler
// gives up those constants (and most of the speed) once the solver has
// several instantiations.
#define BEAMSTEP_LANE_INLINE inline __attribute__((always_inline))

namespace beamstep {
namespace {

// Where the group's columns are: a whole group of the field lies at one
// stride, so its addresses need no table; the last, padded group lists them.
// wholeVectors: the vectors whose lanes are all columns of the field (the
// others mix columns and padding).
struct StridedColumns {
    double* first;
    std::ptrdiff_t stride;
    double* operator[](int lane) const { return first + lane * stride; }
    static constexpr int wholeVectors() { return 1 << 30; }
};
struct ListedColumns {
    double* const* columns;
    int whole;
    double* operator[](int lane) const { return columns[lane]; }
    int wholeVectors() const { return whole; }
};

// Staging rows [0, count) receive field rows [fieldRow, fieldRow + count) of
// the group's columns: whole-vector loads and a transpose where W rows
// remain, element by element for the last few. One column quartet at a time:
// with a power-of-two rowCount all columns of the group fall into the same
// cache set, and going round all of them per transpose would evict each line
// before its second half is read.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET inline void stageRows(const Columns& columns, std::ptrdiff_t fieldRow, std::ptrdiff_t count,
                                           double* staging) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    const std::ptrdiff_t whole = count / W * W;
    for (int s = 0; s < V; ++s)
        for (std::ptrdiff_t r = 0; r < whole; r += W) {
            typename Lanes::Vector v[W];
            for (int l = 0; l < W; ++l) v[l] = Lanes::load(columns[s * W + l] + fieldRow + r);
            Lanes::transpose(v);
            for (int i = 0; i < W; ++i) Lanes::store(staging + (r + i) * G + s * W, v[i]);
        }
    for (std::ptrdiff_t r = whole; r < count; ++r)
        for (int lane = 0; lane < G; ++lane) staging[r * G + lane] = columns[lane][fieldRow + r];
}

// The inverse of stageRows: staging rows [0, count) go to field rows
// [fieldRow, fieldRow + count) of the group's columns.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET inline void unstageRows(const double* staging, std::ptrdiff_t count, const Columns& columns,
                                             std::ptrdiff_t fieldRow) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    const std::ptrdiff_t whole = count / W * W;
    for (int s = 0; s < V; ++s)
        for (std::ptrdiff_t r = 0; r < whole; r += W) {
            typename Lanes::Vector v[W];
            for (int i = 0; i < W; ++i) v[i] = Lanes::load(staging + (r + i) * G + s * W);
            Lanes::transpose(v);
            for (int l = 0; l < W; ++l) Lanes::store(columns[s * W + l] + fieldRow + r, v[l]);
        }
    for (std::ptrdiff_t r = whole; r < count; ++r)
        for (int lane = 0; lane < G; ++lane) columns[lane][fieldRow + r] = staging[r * G + lane];
}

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
template <class Lanes, int V, bool crankNicolson, bool inField, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void sweepRow(const LaneColumns& p, const Columns& columns, std::ptrdiff_t a,
                                          std::ptrdiff_t quadRows, std::ptrdiff_t k, std::ptrdiff_t i,
                                          const double* staged, typename Lanes::Vector* x,
                                          typename Lanes::Vector side, typename Lanes::Vector centre) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    const typename Lanes::Vector lower = Lanes::broadcast(p.offDiagonal);
    const typename Lanes::Vector pivot = Lanes::broadcast(p.pivot[k]);
    for (int s = 0; s < V; ++s) {
        x[s] = (rightHandSide<Lanes, G, crankNicolson>(staged + s * W, side, centre) - lower * x[s]) / pivot;
        keepSweep<Lanes, V, inField>(columns, p.laneSweep, a, quadRows, i, s, x[s]);
    }
}

// One row of the back substitution over the group's V vectors: k <= n-2.
template <class Lanes, int V, bool inField, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void substituteRow(const LaneColumns& p, const Columns& columns, std::ptrdiff_t a,
                                               std::ptrdiff_t quadRows, std::ptrdiff_t k, std::ptrdiff_t i,
                                               double* solved, typename Lanes::Vector* x) {
    constexpr int W = Lanes::width;
    const typename Lanes::Vector upper = Lanes::broadcast(p.offDiagonal);
    const typename Lanes::Vector pivot = Lanes::broadcast(p.pivot[k]);
    for (int s = 0; s < V; ++s) {
        x[s] = fetchSweep<Lanes, V, inField>(columns, p.laneSweep, a, quadRows, i, s) - (x[s] * upper) / pivot;
        Lanes::store(solved + s * W, x[s]);
    }
}

// One piece of the moves of substituteFromArray: vector piece / (B/W) of
// the block waiting for it, if any.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void moveWaitingPiece(const std::ptrdiff_t* waiting, double* sweep,
                                                  const Columns& columns, int piece) {
    constexpr int perVector = static_cast<int>(laneBlockRows) / Lanes::width;
    const std::ptrdiff_t k0 = waiting[piece / perVector];
    if (k0 >= 0) unstagePiece<Lanes, V, Columns>(sweep + k0 * (V * Lanes::width), columns, k0 + 1, piece);
}

// After a block: each waiting block moves on to its next vector; a block
// solved whole (count == B) joins, a shorter one goes to the field at once.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void shiftWaiting(std::ptrdiff_t* waiting, double* sweep, const Columns& columns,
                                              std::ptrdiff_t k0, std::ptrdiff_t count) {
    for (int s = V - 1; s > 0; --s) waiting[s] = waiting[s - 1];
    waiting[0] = -1;
    if (count == laneBlockRows)
        waiting[0] = k0;
    else if (count > 0)
        unstageRows<Lanes, V, Columns>(sweep + k0 * (V * Lanes::width), count, columns, k0 + 1);
}

// The back substitution of a group whose forward sweep is in the sweep
// array. Each row's solutions overwrite its sweep in the array, and vector s
// of a block is moved to the field s+1 blocks later, while the block above
// that many is solved: at any moment the lines being written belong to V
// different blocks, so with a power-of-two rowCount (all columns of a group
// in one cache set) they fall into V sets instead of all into one.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void substituteFromArray(const LaneColumns& p, const Columns& columns) {
    using Vector = typename Lanes::Vector;
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    constexpr std::ptrdiff_t B = laneBlockRows;
    constexpr int pieces = V * static_cast<int>(B) / W;  // per whole block
    constexpr int piecesPerRow = (pieces + static_cast<int>(B) - 1) / static_cast<int>(B);
    const std::ptrdiff_t n = p.n;
    double* const sweep = p.laneSweep;
    const std::ptrdiff_t firstBlock = rowsToLine(columns[0] + 1, B);
    // waiting[s]: the first unknown of the whole block whose vector s is
    // moved out during the current block, or -1.
    std::ptrdiff_t waiting[V];
    for (int s = 0; s < V; ++s) waiting[s] = -1;
    Vector x[V] = {};
    bool lastRow = true;
    for (std::ptrdiff_t end = n; end > 0;) {
        const std::ptrdiff_t k0 = end <= firstBlock ? 0 : firstBlock + (end - firstBlock - 1) / B * B;
        const std::ptrdiff_t count = end - k0;
        const std::ptrdiff_t a = k0 + 1;
        std::ptrdiff_t i = count - 1;
        if (lastRow) {
            // x[n-1] is its sweep, already in place.
            for (int s = 0; s < V; ++s) x[s] = Lanes::load(sweep + (k0 + i) * G + s * W);
            --i;
            lastRow = false;
        }
        if (count == B && i == count - 1) {
#pragma GCC unroll 8
            for (int row = static_cast<int>(B) - 1; row >= 0; --row) {
                substituteRow<Lanes, V, false>(p, columns, a, B, k0 + row, row, sweep + (k0 + row) * G, x);
                const int done = static_cast<int>(B) - 1 - row;
                for (int j = 0; j < piecesPerRow; ++j)
                    if (done * piecesPerRow + j < pieces) moveWaitingPiece<Lanes, V, Columns>(waiting, sweep, columns, done * piecesPerRow + j);
            }
        } else {
            for (; i >= 0; --i) substituteRow<Lanes, V, false>(p, columns, a, count, k0 + i, i, sweep + (k0 + i) * G, x);
            for (int piece = 0; piece < pieces; ++piece) moveWaitingPiece<Lanes, V, Columns>(waiting, sweep, columns, piece);
        }
        shiftWaiting<Lanes, V, Columns>(waiting, sweep, columns, k0, count);
        end = k0;
    }
    for (int left = 0; left < V; ++left) {
        for (int piece = 0; piece < pieces; ++piece) moveWaitingPiece<Lanes, V, Columns>(waiting, sweep, columns, piece);
        shiftWaiting<Lanes, V, Columns>(waiting, sweep, columns, 0, 0);
    }
}

// Solves the G columns of one group: the forward sweep, kept in the field
// (keepSweep), then the back substitution, which overwrites it with the
// solution. Per lane the arithmetic is the plain solve's:
// sweep[0] = rhs[0]/pivot[0], sweep[k] = (rhs[k] - lower[k]*sweep[k-1])/pivot[k],
// x[n-1] = sweep[n-1], x[k] = sweep[k] - (x[k+1]*upper[k])/pivot[k].
//
// The rows go in blocks of B unknowns that start on a cache line of the
// first column (all columns share its alignment when rowCount is a multiple
// of 8, the case where they also share cache sets); the first block takes
// the rows up to the first line boundary. The back pass aligns the rows it
// writes; so does the forward pass when the sweep is kept in the field,
// where a block's sweep goes into the field rows of its own unknowns (for
// Crank-Nicolson the two old rows the next block still needs are carried
// over in staging by then); with a sweep array it aligns the rows it reads. The moves of the
// next block (forward) or of the block just solved (backward) are spread
// over the rows being solved, one piece after each row, so that they run
// while the divisions of that row are in flight.
template <class Lanes, int V, bool crankNicolson, bool inField, class Columns>
BEAMSTEP_LANE_TARGET void solveGroup(const LaneColumns& p, const Columns& columns) {
    using Vector = typename Lanes::Vector;
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    constexpr std::ptrdiff_t B = laneBlockRows;
    constexpr int pieces = V * static_cast<int>(B) / W;  // per whole block
    constexpr int piecesPerRow = (pieces + static_cast<int>(B) - 1) / static_cast<int>(B);
    static_assert(B == 8, "a block is one cache line of each column");
    constexpr std::ptrdiff_t lead = crankNicolson ? 2 : 0;  // carried rows ahead of a block
    constexpr std::ptrdiff_t firstFieldRow = crankNicolson ? 2 : 1;
    const std::ptrdiff_t n = p.n;
    double* const buffers[2] = {p.staging, p.staging + (B + 2) * G};
    const Vector side = Lanes::broadcast(p.side);
    const Vector centre = Lanes::broadcast(p.centre);
    Vector x[V] = {};

    // A sweep kept in the field needs the same blocks in both passes; with a
    // sweep array the forward pass aligns the rows it reads instead (for
    // Crank-Nicolson one row further down).
    const std::ptrdiff_t firstBlock = rowsToLine(columns[0] + 1, B);
    const std::ptrdiff_t firstForwardBlock = rowsToLine(columns[0] + (inField ? 1 : firstFieldRow), B);
    const auto blockEnd = [n, firstForwardBlock](std::ptrdiff_t start) {
        const std::ptrdiff_t end = start == 0 ? firstForwardBlock : start + B;
        return end < n ? end : n;
    };
    int current = 0;
    if constexpr (crankNicolson) stageRows<Lanes, V, Columns>(columns, 0, 2, buffers[0]);
    stageRows<Lanes, V, Columns>(columns, firstFieldRow, blockEnd(0), buffers[0] + lead * G);
    for (std::ptrdiff_t k0 = 0; k0 < n;) {
        const std::ptrdiff_t end = blockEnd(k0);
        const std::ptrdiff_t count = end - k0;
        const std::ptrdiff_t nextCount = end < n ? blockEnd(end) - end : 0;
        const std::ptrdiff_t a = k0 + 1;
        const std::ptrdiff_t quadRows = count / W * W;
        double* const here = buffers[current];
        double* const next = buffers[current ^ 1];
        double* const nextRows = next + lead * G;
        const std::ptrdiff_t nextFieldRow = end + firstFieldRow;
        if constexpr (crankNicolson) std::memcpy(next, here + count * G, 2 * G * sizeof(double));
        const bool interleave = nextCount == B;
        int piece = 0;
        std::ptrdiff_t i = 0;
        if (k0 == 0) {
            const Vector pivot = Lanes::broadcast(p.pivot[0]);
            for (int s = 0; s < V; ++s) {
                x[s] = rightHandSide<Lanes, G, crankNicolson>(here + s * W, side, centre) / pivot;
                keepSweep<Lanes, V, inField>(columns, p.laneSweep, a, quadRows, 0, s, x[s]);
            }
            if (interleave)
                for (int j = 0; j < piecesPerRow && piece < pieces; ++j, ++piece)
                    stagePiece<Lanes, V, Columns>(columns, nextFieldRow, nextRows, piece);
            i = 1;
        }
        if (interleave && count == B && i == 0) {
            // The common block, unrolled so that every piece's place is a constant.
#pragma GCC unroll 8
            for (int row = 0; row < static_cast<int>(B); ++row) {
                sweepRow<Lanes, V, crankNicolson, inField>(p, columns, a, B, k0 + row, row, here + row * G, x, side, centre);
                for (int j = 0; j < piecesPerRow; ++j)
                    if (row * piecesPerRow + j < pieces)
                        stagePiece<Lanes, V, Columns>(columns, nextFieldRow, nextRows, row * piecesPerRow + j);
            }
            piece = pieces;
            i = count;
        }
        for (; i < count; ++i) {
            sweepRow<Lanes, V, crankNicolson, inField>(p, columns, a, quadRows, k0 + i, i, here + i * G, x, side, centre);
            if (interleave)
                for (int j = 0; j < piecesPerRow && piece < pieces; ++j, ++piece)
                    stagePiece<Lanes, V, Columns>(columns, nextFieldRow, nextRows, piece);
        }
        if (interleave) {
            for (; piece < pieces; ++piece) stagePiece<Lanes, V, Columns>(columns, nextFieldRow, nextRows, piece);
        } else if (nextCount > 0) {
            stageRows<Lanes, V, Columns>(columns, nextFieldRow, nextCount, nextRows);
        }
        k0 = end;
        current ^= 1;
    }

    // With a sweep array the solutions wait in it instead (substituteFromArray).
    if constexpr (!inField) {
        substituteFromArray<Lanes, V, Columns>(p, columns);
        return;
    }
    // Backward, block by block from the last: the sweep is read back from
    // the block's own rows, and its solutions wait in staging while the
    // block above is solved, and are moved out piece by piece meanwhile.
    std::ptrdiff_t pendingK0 = 0;
    std::ptrdiff_t pendingCount = 0;
    bool lastRow = true;
    for (std::ptrdiff_t end = n; end > 0;) {
        const std::ptrdiff_t k0 = end <= firstBlock ? 0 : firstBlock + (end - firstBlock - 1) / B * B;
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
                x[s] = fetchSweep<Lanes, V, inField>(columns, p.laneSweep, a, quadRows, i, s);
                Lanes::store(here + i * G + s * W, x[s]);
            }
            --i;
            lastRow = false;
        }
        if (interleave && count == B && i == count - 1) {
#pragma GCC unroll 8
            for (int row = static_cast<int>(B) - 1; row >= 0; --row) {
                substituteRow<Lanes, V, inField>(p, columns, a, B, k0 + row, row, here + row * G, x);
                const int done = static_cast<int>(B) - 1 - row;
                for (int j = 0; j < piecesPerRow; ++j)
                    if (done * piecesPerRow + j < pieces)
                        unstagePiece<Lanes, V, Columns>(pending, columns, pendingK0 + 1, done * piecesPerRow + j);
            }
            piece = pieces;
            i = -1;
        }
        for (; i >= 0; --i) {
            substituteRow<Lanes, V, inField>(p, columns, a, quadRows, k0 + i, i, here + i * G, x);
            if (interleave)
                for (int j = 0; j < piecesPerRow && piece < pieces; ++j, ++piece)
                    unstagePiece<Lanes, V, Columns>(pending, columns, pendingK0 + 1, piece);
        }
        if (interleave) {
            for (; piece < pieces; ++piece) unstagePiece<Lanes, V, Columns>(pending, columns, pendingK0 + 1, piece);
        } else if (pendingCount > 0) {
            unstageRows<Lanes, V, Columns>(pending, pendingCount, columns, pendingK0 + 1);
        }
        pendingK0 = k0;
        pendingCount = count;
        end = k0;
        current ^= 1;
    }
    unstageRows<Lanes, V, Columns>(buffers[current ^ 1], pendingCount, columns, pendingK0 + 1);
}

// The last group, of fewer than G columns, as the narrowest group of whole
// vectors that holds them; its unused lanes read and write `padding`.
template <class Lanes, int V, bool crankNicolson, bool inField>
BEAMSTEP_LANE_TARGET void solveNarrowGroup(const LaneColumns& p, const ListedColumns& columns, int vectors) {
    if constexpr (V > 1) {
        if (vectors < V) return solveNarrowGroup<Lanes, V - 1, crankNicolson, inField>(p, columns, vectors);
    }
    solveGroup<Lanes, V, crankNicolson, inField>(p, columns);
}

template <class Lanes, int V, bool crankNicolson, bool inField>
BEAMSTEP_LANE_TARGET void solveColumnsKeptIn(const LaneColumns& p) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    std::ptrdiff_t j0 = 0;
    for (; j0 + G <= p.columnCount; j0 += G)
        solveGroup<Lanes, V, crankNicolson, inField>(p, StridedColumns{p.field + j0 * p.rowCount, p.rowCount});
    const std::ptrdiff_t left = p.columnCount - j0;
    if (left == 0) return;
    double* columns[G];
    for (int l = 0; l < G; ++l) columns[l] = l < left ? p.field + (j0 + l) * p.rowCount : p.padding;
    solveNarrowGroup<Lanes, V, crankNicolson, inField>(p, ListedColumns{columns, static_cast<int>(left / W)},
                                                       static_cast<int>((left + W - 1) / W));
}

template <class Lanes, int V, bool crankNicolson>
BEAMSTEP_LANE_TARGET void solveAllColumns(const LaneColumns& p) {
    if (p.laneSweep == nullptr)
        solveColumnsKeptIn<Lanes, V, crankNicolson, true>(p);
    else
        solveColumnsKeptIn<Lanes, V, crankNicolson, false>(p);
}

}  // namespace
}  // namespace beamstep

#undef BEAMSTEP_LANE_INLINE
