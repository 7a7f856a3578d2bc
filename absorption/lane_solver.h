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

#ifndef BEAMSTEP_LANE_TARGET
#error "define BEAMSTEP_LANE_TARGET before including lane_solver.h"
#endif

// The helpers of one group's solve are forced inline: each is called with
// constant arguments from the unrolled blocks, and out of line the compiler
// gives up those constants (and most of the speed) once the solver has
// several instantiations.
#define BEAMSTEP_LANE_INLINE inline __attribute__((always_inline))

#include "absorption/lane_blocks.h"

#include <cstddef>

namespace beamstep {
namespace {

// One piece of the moves of substituteFromArray: vector piece / (B/W) of
// the block waiting for it, if any. Unknown k's row of the sweep array is
// sweep + (k - origin) * G.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void moveWaitingPiece(const std::ptrdiff_t* waiting, double* sweep,
                                                  std::ptrdiff_t origin, const Columns& columns, int piece) {
    constexpr int perVector = static_cast<int>(laneBlockRows) / Lanes::width;
    const std::ptrdiff_t k0 = waiting[piece / perVector];
    if (k0 >= 0) unstagePiece<Lanes, V, Columns>(sweep + (k0 - origin) * (V * Lanes::width), columns, k0 + 1, piece);
}

// After a block: each waiting block moves on to its next vector; a block
// solved whole (count == B) joins, a shorter one goes to the field at once.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void shiftWaiting(std::ptrdiff_t* waiting, double* sweep, std::ptrdiff_t origin,
                                              const Columns& columns, std::ptrdiff_t k0, std::ptrdiff_t count) {
    for (int s = V - 1; s > 0; --s) waiting[s] = waiting[s - 1];
    waiting[0] = -1;
    if (count == laneBlockRows)
        waiting[0] = k0;
    else if (count > 0)
        unstageRows<Lanes, V, Columns>(sweep + (k0 - origin) * (V * Lanes::width), count, columns, V * Lanes::width, k0 + 1);
}

// The back substitution of unknowns [top, bottom) (block boundaries) of a
// group whose forward sweep is in the sweep array, unknown k's row at
// laneSweep + (k - origin) * G; x holds the solution at unknown `bottom`
// (when bottom == n: nothing, x[n-1] is its sweep) and is left holding the
// one at `top`. Each row's solutions overwrite its sweep in the array, and
// vector s of a block is moved to the field s+1 blocks later, while the
// block above that many is solved: at any moment the lines being written
// belong to V different blocks, so with a power-of-two rowCount (all
// columns of a group in one cache set) they fall into V sets instead of all
// into one.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE void substituteFromArray(const LaneColumns& system, const Columns& columns,
                                                                   std::ptrdiff_t firstBlock, std::ptrdiff_t top,
                                                                   std::ptrdiff_t bottom, std::ptrdiff_t origin,
                                                                   typename Lanes::Vector* x) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    constexpr std::ptrdiff_t B = laneBlockRows;
    constexpr int pieces = V * static_cast<int>(B) / W;  // per whole block
    constexpr int piecesPerRow = (pieces + static_cast<int>(B) - 1) / static_cast<int>(B);
    double* const sweep = system.laneSweep;
    // waiting[s]: the first unknown of the whole block whose vector s is
    // moved out during the current block, or -1.
    std::ptrdiff_t waiting[V];
    for (int s = 0; s < V; ++s) waiting[s] = -1;
    bool lastRow = bottom == system.n;
    for (std::ptrdiff_t end = bottom; end > top;) {
        const std::ptrdiff_t k0 = blockStart(end, firstBlock);
        const std::ptrdiff_t count = end - k0;
        const std::ptrdiff_t a = k0 + 1 - origin;
        double* const rows = sweep + (k0 - origin) * G;
        std::ptrdiff_t i = count - 1;
        if (lastRow) {
            // x[n-1] is its sweep, already in place.
            for (int s = 0; s < V; ++s) x[s] = Lanes::load(rows + i * G + s * W);
            --i;
            lastRow = false;
        }
        if (count == B && i == count - 1) {
#pragma GCC unroll 8
            for (int row = static_cast<int>(B) - 1; row >= 0; --row) {
                substituteRow<Lanes, V, false>(system, columns, a, B, k0 + row, row, rows + row * G, x);
                const int done = static_cast<int>(B) - 1 - row;
                for (int j = 0; j < piecesPerRow; ++j)
                    if (done * piecesPerRow + j < pieces)
                        moveWaitingPiece<Lanes, V, Columns>(waiting, sweep, origin, columns, done * piecesPerRow + j);
            }
        } else {
            for (; i >= 0; --i) substituteRow<Lanes, V, false>(system, columns, a, count, k0 + i, i, rows + i * G, x);
            for (int piece = 0; piece < pieces; ++piece)
                moveWaitingPiece<Lanes, V, Columns>(waiting, sweep, origin, columns, piece);
        }
        shiftWaiting<Lanes, V, Columns>(waiting, sweep, origin, columns, k0, count);
        end = k0;
    }
    for (int left = 0; left < V; ++left) {
        for (int piece = 0; piece < pieces; ++piece) moveWaitingPiece<Lanes, V, Columns>(waiting, sweep, origin, columns, piece);
        shiftWaiting<Lanes, V, Columns>(waiting, sweep, origin, columns, 0, 0);
    }
}

}  // namespace
}  // namespace beamstep

#include "absorption/lane_early_substitution.h"

namespace beamstep {
namespace {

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
// while the divisions of that row are in flight. On fields that stream from
// memory the lines of the block two below are asked for meanwhile
// (prefetchPiece). With a whole-column sweep array the Crank-Nicolson rows
// leave their product side*F(k+2) in the array's row k+2 for that row to
// take up (sweepRow).
//
// Tall fields (`chunked`) keep the sweep of one chunk of aheadChunkBlocks
// blocks at a time in the sweep array: as soon as the forward sweep leaves a
// chunk, the chunk is solved early (lane_early_substitution.h) down to its
// window, whose sweep goes to the field for the back pass proper. The forward
// blocks are then those of the back pass, as with a sweep kept in the field.
template <class Lanes, int V, bool crankNicolson, bool inField, bool chunked, class Columns>
BEAMSTEP_LANE_TARGET void solveGroup(const LaneColumns& given, const Columns& givenColumns) {
    using Vector = typename Lanes::Vector;
    // Copies the stores into the field and the arrays cannot alias, so that
    // the matrix, the arrays' addresses and the columns' stride stay in
    // registers instead of being read again after every store.
    const LaneColumns system = given;
    const Columns columns = givenColumns;
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    constexpr std::ptrdiff_t B = laneBlockRows;
    constexpr int pieces = V * static_cast<int>(B) / W;  // per whole block
    constexpr int piecesPerRow = (pieces + static_cast<int>(B) - 1) / static_cast<int>(B);
    static_assert(B == 8, "a block is one cache line of each column");
    constexpr std::ptrdiff_t lead = crankNicolson ? 2 : 0;  // carried rows ahead of a block
    constexpr std::ptrdiff_t firstFieldRow = crankNicolson ? 2 : 1;
    const std::ptrdiff_t n = system.n;
    double* const buffers[2] = {system.staging, system.staging + (B + 2) * G};
    const Vector side = Lanes::broadcast(system.side);
    const Vector centre = Lanes::broadcast(system.centre);
    Vector x[V] = {};
    static_assert(!(inField && chunked), "a chunked sweep is kept in the array");
    constexpr bool productsAhead = crankNicolson && !inField && !chunked;
    const bool fromMemory = system.rowCount * (system.columnCount + 1) > lanePrefetchFrom;
    std::ptrdiff_t blocksDone = 0;
    std::ptrdiff_t chunkTop = 0;
    std::ptrdiff_t chunks = 0;

    // A sweep kept in the field needs the same blocks in both passes; with a
    // sweep array the forward pass aligns the rows it reads instead (for
    // Crank-Nicolson one row further down).
    const std::ptrdiff_t firstBlock = rowsToLine(columns[0] + 1, B);
    const std::ptrdiff_t firstForwardBlock = rowsToLine(columns[0] + (inField || chunked ? 1 : firstFieldRow), B);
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
        const std::ptrdiff_t a = k0 + 1 - chunkTop;  // the field row, or the row of a chunked sweep array
        const std::ptrdiff_t quadRows = count / W * W;
        double* const here = buffers[current];
        double* const next = buffers[current ^ 1];
        double* const nextRows = next + lead * G;
        const std::ptrdiff_t nextFieldRow = end + firstFieldRow;
        if constexpr (crankNicolson) copyStagingRows<Lanes, G>(next, here + count * G, 2);
        const bool interleave = nextCount == B;
        const bool prefetch = fromMemory && nextFieldRow + lanePrefetchBlocks * B < n;
        int piece = 0;
        std::ptrdiff_t i = 0;
        if (k0 == 0) {
            const Vector pivot = Lanes::broadcast(system.pivot[0]);
            for (int s = 0; s < V; ++s) {
                x[s] = rightHandSide<Lanes, G, crankNicolson>(here + s * W, side, centre) / pivot;
                keepSweep<Lanes, V, inField>(columns, system.laneSweep, a, quadRows, 0, s, x[s]);
            }
            if constexpr (productsAhead) productsFromTop<Lanes, V>(system, here, side);
            if (interleave)
                for (int j = 0; j < piecesPerRow && piece < pieces; ++j, ++piece)
                    stagePiece<Lanes, V, Columns>(columns, nextFieldRow, nextRows, piece);
            i = 1;
        }
        if (interleave && count == B && i == 0) {
            // The common block, unrolled so that every piece's place is a constant.
#pragma GCC unroll 8
            for (int row = 0; row < static_cast<int>(B); ++row) {
                sweepRow<Lanes, V, crankNicolson, inField, productsAhead>(system, columns, a, B, k0 + row, row,
                                                                          here + row * G, x, side, centre, true);
                for (int j = 0; j < piecesPerRow; ++j)
                    if (row * piecesPerRow + j < pieces) {
                        stagePiece<Lanes, V, Columns>(columns, nextFieldRow, nextRows, row * piecesPerRow + j);
                        if (prefetch) prefetchPiece<Lanes, V, Columns>(columns, nextFieldRow, row * piecesPerRow + j);
                    }
            }
            piece = pieces;
            i = count;
        }
        for (; i < count; ++i) {
            sweepRow<Lanes, V, crankNicolson, inField, productsAhead>(system, columns, a, quadRows, k0 + i, i,
                                                                      here + i * G, x, side, centre, k0 + i + 2 < n);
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
        if constexpr (chunked) {
            if (++blocksDone % system.aheadChunkBlocks == 0 && end < n) {
                system.aheadWindows[chunks++] =
                    substituteAhead<Lanes, V, Columns>(system, columns, firstBlock, chunkTop, end);
                chunkTop = end;
            }
        }
    }

    // With a sweep array the solutions wait in it instead (substituteFromArray),
    // for a chunked one those of the last chunk.
    if constexpr (!inField) {
        substituteFromArray<Lanes, V, Columns>(system, columns, firstBlock, chunkTop, n, chunkTop, x);
        if constexpr (!chunked) return;
    }
    // Backward, chunk by chunk from the last: the back pass proper solves a
    // chunk's window (all of the last chunk, and of any chunk not solved
    // early) and takes the early solutions above it.
    std::ptrdiff_t end = chunkTop;
    if constexpr (inField) end = n;
    for (std::ptrdiff_t c = chunks - (inField ? 0 : 1); c >= 0; --c) {
        const std::ptrdiff_t top = c == 0 ? 0 : firstBlock + (c * system.aheadChunkBlocks - 1) * B;
        const std::ptrdiff_t window = inField ? top : system.aheadWindows[c];
        substituteBlocksInField<Lanes, V, Columns>(system, columns, firstBlock, window, end, buffers, x);
        if (window > top) finishChunk<Lanes, V, Columns>(system, columns, top, window, x);
        end = top;
    }
}

// The last group, of fewer than G columns, as the narrowest group of whole
// vectors that holds them; its unused lanes read and write `padding`.
template <class Lanes, int V, bool crankNicolson, bool inField, bool chunked>
BEAMSTEP_LANE_TARGET void solveNarrowGroup(const LaneColumns& system, const ListedColumns& columns, int vectors) {
    if constexpr (V > 1) {
        if (vectors < V)
            return solveNarrowGroup<Lanes, V - 1, crankNicolson, inField, chunked>(system, columns, vectors);
    }
    solveGroup<Lanes, V, crankNicolson, inField, chunked>(system, columns);
}

template <class Lanes, int V, bool crankNicolson, bool inField, bool chunked>
BEAMSTEP_LANE_TARGET void solveColumnsKeptIn(const LaneColumns& system) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    std::ptrdiff_t j0 = 0;
    for (; j0 + G <= system.columnCount; j0 += G)
        solveGroup<Lanes, V, crankNicolson, inField, chunked>(
            system, StridedColumns{system.field + j0 * system.rowCount, system.rowCount});
    const std::ptrdiff_t left = system.columnCount - j0;
    if (left == 0) return;
    double* columns[G];
    for (int l = 0; l < G; ++l) columns[l] = l < left ? system.field + (j0 + l) * system.rowCount : system.padding;
    solveNarrowGroup<Lanes, V, crankNicolson, inField, chunked>(
        system, ListedColumns{columns, static_cast<int>(left / W), static_cast<int>(left)},
        static_cast<int>((left + W - 1) / W));
}

template <class Lanes, int V, bool crankNicolson>
BEAMSTEP_LANE_TARGET void solveAllColumns(const LaneColumns& system) {
    if (system.laneSweep == nullptr)
        solveColumnsKeptIn<Lanes, V, crankNicolson, true, false>(system);
    else if (system.aheadChunkBlocks > 0)
        solveColumnsKeptIn<Lanes, V, crankNicolson, false, true>(system);
    else
        solveColumnsKeptIn<Lanes, V, crankNicolson, false, false>(system);
}

}  // namespace
}  // namespace beamstep

#undef BEAMSTEP_LANE_INLINE
