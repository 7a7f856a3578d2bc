// The ways a relaxation step can be carried out, for the kernel, the tests and
// the benchmarks. Every path gives the bits of the plain one.
#pragma once

#include "core/kernels.h"

#include <cstddef>
#include <cstdint>

namespace beamstep {

enum class RelaxationPath {
    plain,     // one column at a time, as the arithmetic is written down: the reference and fallback
    lanes128,  // 8 columns at once in 128-bit vectors (SSE2, NEON)
    lanes256,  // 16 columns at once in 256-bit vectors (AVX2)
};

// Whether this build has the path and this CPU can run it.
bool relaxationPathAvailable(RelaxationPath path);

// The fastest path this build can run on this CPU (asked on every call: a few instructions).
RelaxationPath fastestRelaxationPath();

// The step on `path` (the plain path if that one is not available, or where a
// lanes path's sweep array would pass relaxationLaneSweepLimit doubles).
void relaxationStepOn(RelaxationPath path, const std::int32_t* rowCount, const std::int32_t* colCount,
                      const double* strength, const double* relaxationTime, const double* spacing,
                      const double* step, const double* implicitWeight, double* field);

// Rows of a column moved through the transposing staging area at a time.
constexpr std::ptrdiff_t relaxationBlockRows = 64;
// Vectors a group: four independent recurrences keep the divider busy.
constexpr int relaxationLaneVectors = 4;
// The lanes paths keep a group's forward sweep, n * groupWidth doubles, in
// work memory; beyond this many doubles (32 MiB) the plain path runs instead.
constexpr std::ptrdiff_t relaxationLaneSweepLimit = std::ptrdiff_t{1} << 22;

// One call's factored matrix, its right-hand-side weights and the columns to solve.
struct RelaxationLanes {
    std::ptrdiff_t n;            // unknowns per column: rows 1 .. n
    std::ptrdiff_t rowCount;     // stride between columns
    std::ptrdiff_t columnCount;  // columns 0 .. columnCount-1 are solved
    double* field;
    RelaxationCoefficients coefficients;
    const double* pivot;         // n pivots
    double* sweep;               // n * group width doubles
    double* staging;             // (relaxationBlockRows + 2) * group width doubles
    const double* padding;       // rowCount zeros, read by the unused lanes of the last group
};

// Each overwrites rows 1 .. n of the columns with their solutions; only
// callable where relaxationPathAvailable says the path is.
void relaxationLanes128(const RelaxationLanes& lanes);
void relaxationLanes256(const RelaxationLanes& lanes);

}  // namespace beamstep
