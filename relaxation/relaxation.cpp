// One sub-step of one relaxation process, down every column but the last:
//     (1 + theta d/dtau) dp/dsigma = C d2p/dtau2,
// each column an independent tridiagonal solve along the rows with one
// shared factorisation. Central differences in tau; in sigma the theta
// method: a weight w of the step implicit, 1 - w explicit (w = 1/2 is
// Crank-Nicolson, w = 1 backward Euler). With theta = 0 the step is the
// thermoviscous one of the absorption kernels, to the bit.
//
// Unknown k of a column is row k+1; rows 0 and rowCount-1 are boundary rows
// that the explicit side reads and the implicit side takes as zero.
//
// Two ways to run a step: the plain path solves one column after another
// exactly as the arithmetic is written down; the lanes paths
// (relaxation_lanes.h) solve a group of columns at once, one a vector lane,
// with the same operations per column and so the same bits.
#include "core/kernels.h"
#include "core/simd.h"
#include "core/square.h"
#include "core/tridiagonal.h"
#include "core/work_memory.h"
#include "relaxation/relaxation_paths.h"

#include <algorithm>
#include <cstddef>

namespace beamstep {

RelaxationCoefficients relaxationCoefficients(double strength, double relaxationTime, double spacing, double step,
                                              double implicitWeight) {
    const double diffusionRatio = (strength * step) / square(spacing);
    const double skew = relaxationTime / (2.0 * spacing);
    const double implicitRatio = implicitWeight * diffusionRatio;
    const double explicitRatio = (1.0 - implicitWeight) * diffusionRatio;
    RelaxationCoefficients k;
    k.lower = -(implicitRatio + skew);
    k.main = 1.0 + 2.0 * implicitRatio;
    k.upper = skew - implicitRatio;
    k.below = explicitRatio - skew;
    k.centre = 1.0 - 2.0 * explicitRatio;
    k.above = explicitRatio + skew;
    return k;
}

namespace {

std::ptrdiff_t groupWidthOf(RelaxationPath path) {
    return relaxationLaneVectors * (path == RelaxationPath::lanes256 ? 4 : 2);
}

// Column at a time: the reference for every other path.
void plainStep(std::ptrdiff_t rows, std::ptrdiff_t cols, const RelaxationCoefficients& k, double* field) {
    const std::ptrdiff_t n = rows - 2;
    WorkMemory memory(5, static_cast<std::size_t>(n));
    double* const lower = memory.carve(n);
    double* const pivot = memory.carve(n);
    double* const sweep = memory.carve(n);
    double* const upper = memory.carve(n);
    double* const rhs = memory.carve(n);
    lower[0] = 0.0;
    for (std::ptrdiff_t i = 1; i < n; ++i) lower[i] = k.lower;
    for (std::ptrdiff_t i = 0; i < n - 1; ++i) upper[i] = k.upper;
    upper[n - 1] = 0.0;
    const TridiagonalFactor matrix{n, lower, upper, pivot};
    matrix.factor(k.main, k.main);

    for (std::ptrdiff_t j = 0; j < cols - 1; ++j) {
        double* column = field + j * rows;
        // The whole right-hand side from the old values before the first new
        // one is stored; the two lower rows' products are added first.
        for (std::ptrdiff_t i = 0; i < n; ++i)
            rhs[i] = (k.below * column[i] + k.centre * column[i + 1]) + k.above * column[i + 2];
        matrix.solve(rhs, sweep, column + 1, 1);
    }
}

// A group of columns at a time in vector lanes. The off-diagonals are
// constant, so the pivots may stop the recurrence once it repeats
// (factorUniformPivots gives the bits of factor()).
void lanesStep(RelaxationPath path, std::ptrdiff_t rows, std::ptrdiff_t cols, const RelaxationCoefficients& k,
               double* field) {
    const std::ptrdiff_t n = rows - 2;
    const std::ptrdiff_t groupWidth = groupWidthOf(path);
    const auto size = [](std::ptrdiff_t doubles) { return static_cast<std::size_t>(doubles); };
    WorkMemory memory({size(n), size(rows), size((relaxationBlockRows + 2) * groupWidth), size(n * groupWidth)});
    double* const pivot = memory.carve(size(n));
    double* const padding = memory.carve(size(rows));
    double* const staging = memory.carve(size((relaxationBlockRows + 2) * groupWidth));
    double* const sweep = memory.carve(size(n * groupWidth));
    if (n == 1)
        pivot[0] = k.main;
    else
        TridiagonalFactor::factorUniformPivots(n, k.main, k.main, k.lower * k.upper, pivot);
    std::fill(padding, padding + rows, 0.0);
    const RelaxationLanes lanes{n, rows, cols - 1, field, k, pivot, sweep, staging, padding};
    // Only the solvers this build has are referenced.
#if defined(BEAMSTEP_HAVE_LANES256)
    if (path == RelaxationPath::lanes256) {
        relaxationLanes256(lanes);
        return;
    }
#endif
#if defined(BEAMSTEP_HAVE_LANES128)
    relaxationLanes128(lanes);
#endif
}

}  // namespace

bool relaxationPathAvailable(RelaxationPath path) {
    switch (path) {
    case RelaxationPath::plain:
        return true;
    case RelaxationPath::lanes128:
        return simd::lanes128Available();
    case RelaxationPath::lanes256:
        return simd::lanes256Available();
    }
    return false;
}

RelaxationPath fastestRelaxationPath() {
    if (simd::lanes256Available()) return RelaxationPath::lanes256;
    if (simd::lanes128Available()) return RelaxationPath::lanes128;
    return RelaxationPath::plain;
}

// Each parameter is read once, here, before the field is written: the field
// may share storage with them.
void relaxationStepOn(RelaxationPath path, const std::int32_t* rowCount, const std::int32_t* colCount,
                      const double* strength, const double* relaxationTime, const double* spacing,
                      const double* step, const double* implicitWeight, double* field) {
    const std::ptrdiff_t rows = *rowCount;
    const std::ptrdiff_t cols = *colCount;
    if (!hasUnknowns(*rowCount, *colCount)) return;
    const RelaxationCoefficients k =
        relaxationCoefficients(*strength, *relaxationTime, *spacing, *step, *implicitWeight);
    if (!relaxationPathAvailable(path) || (rows - 2) * groupWidthOf(path) > relaxationLaneSweepLimit)
        path = RelaxationPath::plain;
    if (path == RelaxationPath::plain)
        plainStep(rows, cols, k, field);
    else
        lanesStep(path, rows, cols, k, field);
}

void relaxationStep(const std::int32_t* rowCount, const std::int32_t* colCount, const double* strength,
                    const double* relaxationTime, const double* spacing, const double* step,
                    const double* implicitWeight, double* field) {
    relaxationStepOn(fastestRelaxationPath(), rowCount, colCount, strength, relaxationTime, spacing, step,
                     implicitWeight, field);
}

}  // namespace beamstep
