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
#include <cstring>

#ifndef BEAMSTEP_LANE_TARGET
#error "define BEAMSTEP_LANE_TARGET before including lane_solver.h"
#endif

namespace beamstep {
namespace {

// Staging rows [0, count) receive field rows [fieldRow, fieldRow + count) of
// the group's columns: whole-vector loads and a transpose where W rows
// remain, element by element for the last few.
template <class Lanes, int V>
BEAMSTEP_LANE_TARGET inline void stageRows(double* const* columns, std::ptrdiff_t fieldRow, std::ptrdiff_t count,
                                           double* staging) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    std::ptrdiff_t r = 0;
    for (; r + W <= count; r += W)
        for (int s = 0; s < V; ++s) {
            typename Lanes::Vector v[W];
            for (int l = 0; l < W; ++l) v[l] = Lanes::load(columns[s * W + l] + fieldRow + r);
            Lanes::transpose(v);
            for (int i = 0; i < W; ++i) Lanes::store(staging + (r + i) * G + s * W, v[i]);
        }
    for (; r < count; ++r)
        for (int lane = 0; lane < G; ++lane) staging[r * G + lane] = columns[lane][fieldRow + r];
}

// The inverse of stageRows: staging rows [0, count) go to field rows
// [fieldRow, fieldRow + count) of the group's columns.
template <class Lanes, int V>
BEAMSTEP_LANE_TARGET inline void unstageRows(const double* staging, std::ptrdiff_t count, double* const* columns,
                                             std::ptrdiff_t fieldRow) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    std::ptrdiff_t r = 0;
    for (; r + W <= count; r += W)
        for (int s = 0; s < V; ++s) {
            typename Lanes::Vector v[W];
            for (int i = 0; i < W; ++i) v[i] = Lanes::load(staging + (r + i) * G + s * W);
            Lanes::transpose(v);
            for (int l = 0; l < W; ++l) Lanes::store(columns[s * W + l] + fieldRow + r, v[l]);
        }
    for (; r < count; ++r)
        for (int lane = 0; lane < G; ++lane) columns[lane][fieldRow + r] = staging[r * G + lane];
}

// The right-hand side of unknown k0+i, read from staging row i. Crank-Nicolson
// reads field rows k, k+1 and k+2 (staging rows i, i+1 and i+2, the first two
// carried over from the block before); the products of rows k and k+1 are
// added first.
template <class Lanes, int G, bool crankNicolson>
BEAMSTEP_LANE_TARGET inline typename Lanes::Vector rightHandSide(const double* rowAt, typename Lanes::Vector side,
                                                                 typename Lanes::Vector centre) {
    if constexpr (crankNicolson)
        return (side * Lanes::load(rowAt) + centre * Lanes::load(rowAt + G)) + side * Lanes::load(rowAt + 2 * G);
    else
        return Lanes::load(rowAt);
}

// Solves the G columns of one group: forward sweep into laneSweep, then the
// back substitution into the field. Per lane the arithmetic is the plain
// solve's: sweep[0] = rhs[0]/pivot[0], sweep[k] = (rhs[k] - lower[k]*sweep[k-1])/pivot[k],
// x[n-1] = sweep[n-1], x[k] = sweep[k] - (x[k+1]*upper[k])/pivot[k].
template <class Lanes, int V, bool crankNicolson>
BEAMSTEP_LANE_TARGET void solveGroup(const LaneColumns& p, double* const* columns) {
    using Vector = typename Lanes::Vector;
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    constexpr std::ptrdiff_t B = laneBlockRows;
    static_assert(B % W == 0, "blocks hold whole transposes");
    const std::ptrdiff_t n = p.n;
    double* const staging = p.staging;
    double* const sweep = p.laneSweep;
    const Vector side = Lanes::broadcast(p.side);
    const Vector centre = Lanes::broadcast(p.centre);
    // Every lane is written (row 0) before it is read; the initialiser only
    // quiets MinGW GCC's -Wmaybe-uninitialized, which cannot see that.
    Vector x[V]{};
    if constexpr (crankNicolson) stageRows<Lanes, V>(columns, 0, 2, staging);
    double* const blockRows = crankNicolson ? staging + 2 * G : staging;
    const std::ptrdiff_t firstFieldRow = crankNicolson ? 2 : 1;
    for (std::ptrdiff_t k0 = 0; k0 < n; k0 += B) {
        const std::ptrdiff_t count = n - k0 < B ? n - k0 : B;
        stageRows<Lanes, V>(columns, k0 + firstFieldRow, count, blockRows);
        std::ptrdiff_t i = 0;
        if (k0 == 0) {
            const Vector pivot = Lanes::broadcast(p.pivot[0]);
            for (int s = 0; s < V; ++s) {
                x[s] = rightHandSide<Lanes, G, crankNicolson>(staging + s * W, side, centre) / pivot;
                Lanes::store(sweep + s * W, x[s]);
            }
            i = 1;
        }
        for (; i < count; ++i) {
            const std::ptrdiff_t k = k0 + i;
            const Vector lower = Lanes::broadcast(p.lower[k]);
            const Vector pivot = Lanes::broadcast(p.pivot[k]);
            for (int s = 0; s < V; ++s) {
                x[s] = (rightHandSide<Lanes, G, crankNicolson>(staging + i * G + s * W, side, centre) - lower * x[s]) / pivot;
                Lanes::store(sweep + k * G + s * W, x[s]);
            }
        }
        if constexpr (crankNicolson) std::memmove(staging, staging + count * G, 2 * G * sizeof(double));
    }

    bool lastRow = true;
    for (std::ptrdiff_t k0 = (n - 1) / B * B; k0 >= 0; k0 -= B) {
        const std::ptrdiff_t count = n - k0 < B ? n - k0 : B;
        std::ptrdiff_t i = count - 1;
        if (lastRow) {
            for (int s = 0; s < V; ++s) {
                x[s] = Lanes::load(sweep + (n - 1) * G + s * W);
                Lanes::store(staging + i * G + s * W, x[s]);
            }
            --i;
            lastRow = false;
        }
        for (; i >= 0; --i) {
            const std::ptrdiff_t k = k0 + i;
            const Vector upper = Lanes::broadcast(p.upper[k]);
            const Vector pivot = Lanes::broadcast(p.pivot[k]);
            for (int s = 0; s < V; ++s) {
                x[s] = Lanes::load(sweep + k * G + s * W) - (x[s] * upper) / pivot;
                Lanes::store(staging + i * G + s * W, x[s]);
            }
        }
        unstageRows<Lanes, V>(staging, count, columns, k0 + 1);
    }
}

// The last group, of fewer than G columns, as the narrowest group of whole
// vectors that holds them; its unused lanes read and write `padding`.
template <class Lanes, int V, bool crankNicolson>
BEAMSTEP_LANE_TARGET void solveNarrowGroup(const LaneColumns& p, double* const* columns, int vectors) {
    if constexpr (V > 1) {
        if (vectors < V) return solveNarrowGroup<Lanes, V - 1, crankNicolson>(p, columns, vectors);
    }
    solveGroup<Lanes, V, crankNicolson>(p, columns);
}

template <class Lanes, int V, bool crankNicolson>
BEAMSTEP_LANE_TARGET void solveAllColumns(const LaneColumns& p) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    double* columns[G];
    std::ptrdiff_t j0 = 0;
    for (; j0 + G <= p.columnCount; j0 += G) {
        for (int l = 0; l < G; ++l) columns[l] = p.field + (j0 + l) * p.rowCount;
        solveGroup<Lanes, V, crankNicolson>(p, columns);
    }
    const std::ptrdiff_t left = p.columnCount - j0;
    if (left == 0) return;
    for (int l = 0; l < G; ++l) columns[l] = l < left ? p.field + (j0 + l) * p.rowCount : p.padding;
    solveNarrowGroup<Lanes, V, crankNicolson>(p, columns, static_cast<int>((left + W - 1) / W));
}

}  // namespace
}  // namespace beamstep
