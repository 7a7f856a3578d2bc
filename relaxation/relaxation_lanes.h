// The lanes-across-columns relaxation solver: G = V*W columns at once, one
// column a vector lane, so that the divisions of G independent recurrences
// overlap. Each lane performs, in the same order, exactly the operations of
// the plain column-at-a-time solve, so the results are the same bits.
//
// A group's rows pass through a staging area a block at a time: the block's
// column segments are loaded whole and transposed in registers (row r of the
// staging area holds that row of all G columns side by side), so the field is
// read and written a cache line at a time whatever the stride between
// columns. The forward sweep of the whole column waits in work memory; the
// back substitution runs upwards block by block and transposes back.
// Included by one source per vector width, which defines BEAMSTEP_LANE_TARGET.
#pragma once

#include "core/lane_staging.h"
#include "core/simd.h"
#include "relaxation/relaxation_paths.h"

#include <algorithm>
#include <cstddef>

#ifndef BEAMSTEP_LANE_TARGET
#error "define BEAMSTEP_LANE_TARGET before including relaxation_lanes.h"
#endif

namespace beamstep {
namespace {

// One group: the forward sweep into lanes.sweep, then the back substitution
// into the field.
template <class Lanes, int V>
BEAMSTEP_LANE_TARGET inline void solveGroup(const RelaxationLanes& lanes, double* const* columns, int written) {
    using Vector = typename Lanes::Vector;
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    const std::ptrdiff_t n = lanes.n;
    const RelaxationCoefficients& k = lanes.coefficients;
    const Vector below = Lanes::broadcast(k.below);
    const Vector centre = Lanes::broadcast(k.centre);
    const Vector above = Lanes::broadcast(k.above);
    const Vector lower = Lanes::broadcast(k.lower);
    const Vector upper = Lanes::broadcast(k.upper);
    double* const staging = lanes.staging;
    double* const sweep = lanes.sweep;

    Vector previous[V];
    for (Vector& v : previous) v = Lanes::broadcast(0.0);
    for (std::ptrdiff_t first = 0; first < n; first += relaxationBlockRows) {
        const std::ptrdiff_t count = std::min(relaxationBlockRows, n - first);
        // Unknowns first .. first+count-1 read rows first .. first+count+1.
        stageRows<Lanes, V>(columns, first, count + 2, staging);
        for (std::ptrdiff_t r = 0; r < count; ++r) {
            const std::ptrdiff_t row = first + r;
            const Vector pivot = Lanes::broadcast(lanes.pivot[row]);
            for (int s = 0; s < V; ++s) {
                const Vector rhs = (below * Lanes::load(staging + r * G + s * W) +
                                    centre * Lanes::load(staging + (r + 1) * G + s * W)) +
                                   above * Lanes::load(staging + (r + 2) * G + s * W);
                const Vector value = row == 0 ? rhs / pivot : (rhs - lower * previous[s]) / pivot;
                previous[s] = value;
                Lanes::store(sweep + row * G + s * W, value);
            }
        }
    }

    Vector next[V];
    for (Vector& v : next) v = Lanes::broadcast(0.0);
    const std::ptrdiff_t lastFirst = (n - 1) / relaxationBlockRows * relaxationBlockRows;
    for (std::ptrdiff_t first = lastFirst; first >= 0; first -= relaxationBlockRows) {
        const std::ptrdiff_t count = std::min(relaxationBlockRows, n - first);
        for (std::ptrdiff_t r = count - 1; r >= 0; --r) {
            const std::ptrdiff_t row = first + r;
            const Vector pivot = Lanes::broadcast(lanes.pivot[row]);
            for (int s = 0; s < V; ++s) {
                const Vector swept = Lanes::load(sweep + row * G + s * W);
                const Vector value = row == n - 1 ? swept : swept - (next[s] * upper) / pivot;
                next[s] = value;
                Lanes::store(staging + r * G + s * W, value);
            }
        }
        unstageRows<Lanes, V>(staging, count, columns, written, first + 1);
    }
}

// Every group of G columns; the last one padded with the zero column.
template <class Lanes, int V>
BEAMSTEP_LANE_TARGET inline void solveAllGroups(const RelaxationLanes& lanes) {
    constexpr int G = V * Lanes::width;
    double* columns[G];
    for (std::ptrdiff_t first = 0; first < lanes.columnCount; first += G) {
        const int written = static_cast<int>(std::min<std::ptrdiff_t>(G, lanes.columnCount - first));
        for (int lane = 0; lane < G; ++lane)
            columns[lane] = lane < written ? lanes.field + (first + lane) * lanes.rowCount
                                           : const_cast<double*>(lanes.padding);
        solveGroup<Lanes, V>(lanes, columns, written);
    }
}

}  // namespace
}  // namespace beamstep
