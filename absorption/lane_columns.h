// The lanes-across-columns absorption solver: G columns solved at once, one
// column per vector lane, so the divisions of G independent recurrences
// overlap instead of waiting on each other. Each lane performs, in the same
// order, exactly the operations of the plain column-at-a-time solve, so the
// results are the same bits.
#pragma once

#include <cstddef>

namespace beamstep {

// Rows of a column moved through the transposing staging area at a time:
// one cache line.
constexpr std::ptrdiff_t laneBlockRows = 8;
// The staging area: two blocks (one being solved, the next being moved),
// each with two rows carried over for the Crank-Nicolson right-hand side.
constexpr std::ptrdiff_t laneStagingRows = 2 * (laneBlockRows + 2);

// Vectors per group of columns: enough independent recurrences to keep the
// divider busy. One row of a column is a multiply, a subtraction and a
// division in a chain, about four times the divider's issue interval for a
// vector, so four vectors of four lanes leave it idle part of each row, and
// eight (wide groups) also spread a block's fixed costs over more columns.
// AVX2 takes the wide groups where a group's columns and sweep array stay in
// cache between the two passes (up to laneWideGroupRows unknowns a column,
// sweep in an array); beyond, and for tall fields, every group streams
// through memory and wider ones only add to what streams.
constexpr int lanes128Vectors = 8;      // 2 doubles a vector: 16 columns a group
constexpr int lanes256Vectors = 4;      // 4 doubles a vector: 16 columns a group
constexpr int lanes256WideVectors = 8;  // 4 doubles a vector: 32 columns a group
constexpr std::ptrdiff_t lanes128GroupWidth = lanes128Vectors * 2;
constexpr std::ptrdiff_t lanes256GroupWidth = lanes256Vectors * 4;
constexpr std::ptrdiff_t lanes256WideGroupWidth = lanes256WideVectors * 4;
constexpr std::ptrdiff_t laneWideGroupRows = 8192;

// The lanes of the widest group a call solves: the group width, or fewer columns
// rounded up to whole vectors of `width` lanes.
constexpr std::ptrdiff_t laneGroupWidth(std::ptrdiff_t columnCount, std::ptrdiff_t groupWidth, std::ptrdiff_t width) {
    return columnCount >= groupWidth ? groupWidth : (columnCount + width - 1) / width * width;
}

// A sweep array of up to this many doubles per call (8 MiB: the array and
// its columns of the field stay in a shared last-level cache); beyond it the
// sweep is kept in the field.
constexpr std::ptrdiff_t laneSweepLimit = std::ptrdiff_t{1} << 20;
// Beyond this many doubles (2 MiB) a group solves its chunks early where it
// can (laneAheadChunkRows below): a group's columns and a whole-column sweep
// array of more than a few MiB each crowd the last-level cache.
constexpr std::ptrdiff_t laneChunksFrom = std::ptrdiff_t{1} << 18;

// Tall fields solve each chunk of a group's rows early (lane_early_substitution.h):
// chunks of at least laneAheadChunkRows rows (a group's chunk, 2 MiB, stays in
// the last-level cache from its forward sweep to its early solve), more where
// the bounds take longer to close in, up to laneAheadLongestChunkRows.
constexpr std::ptrdiff_t laneAheadChunkRows = 16384;
constexpr std::ptrdiff_t laneAheadLongestChunkRows = 65536;

// One call's factored matrix and the columns to solve with it.
struct LaneColumns {
    std::ptrdiff_t n;            // unknowns per column: rows 1 .. n
    std::ptrdiff_t rowCount;     // stride between columns
    std::ptrdiff_t columnCount;  // columns 0 .. columnCount-1 are solved
    double* field;
    double offDiagonal;          // the matrix: constant off-diagonals (lower[k], k >= 1, and upper[k], k <= n-2)
    const double* pivot;         // and its n pivots
    bool crankNicolson;          // right-hand side: (side*F(k) + centre*F(k+1)) + side*F(k+2), else F(k+1)
    bool wideGroups;             // AVX2 only: groups of lanes256WideVectors vectors, sweep in an array
    double side;
    double centre;
    double* laneSweep;           // n * laneGroupWidth(columnCount) doubles, the forward sweep row by row;
                                 // or null: the sweep is kept in the field (tall fields)
    double* staging;             // laneStagingRows * group width doubles
    double* padding;             // rowCount doubles, zero: read and written by the unused lanes of the last group
    // Early back substitution of tall fields (lane_early_substitution.h), where
    // aheadChunkBlocks > 0: chunks of that many blocks; the contraction bound
    // (at least |offDiagonal| / min |pivot| * (1 + 2^-40), below 1, every pivot
    // finite with |pivot| >= 1), how close to the largest |sweep| a bound must
    // come before the runs start, the rows a chunk may spend before its runs
    // meet, and one window top per chunk.
    std::ptrdiff_t aheadChunkBlocks;
    double aheadContraction;
    double aheadCloseEnough;
    std::ptrdiff_t aheadWindowLimit;
    std::ptrdiff_t* aheadWindows;
};

// Each overwrites rows 1 .. n of the columns with their solutions. Only
// callable where absorption/dispatch.cpp says the path is available.
void solveLanes128(const LaneColumns& columns);
void solveLanes256(const LaneColumns& columns);

}  // namespace beamstep
