// The early back substitution of a tall field: each chunk of a group's rows
// is solved while the forward sweep has just left it in cache (in a sweep
// array the size of one chunk), instead of when the back pass comes by, long
// after the chunk has gone back to memory. Included only through
// lane_solver.h, after substituteFromArray.
//
// The back substitution of unknown k needs the solution at k+1, which for the
// bottom row of a chunk is not known until the chunks below are solved. But
// one row, x -> s - (x*u)/p with round-to-nearest, is a monotone function of
// x, and so is any run of rows: started from a lower and an upper bound of
// the true solution below the chunk, two runs enclose the true one at every
// row. The map contracts (|u/p| < 1), so the two runs meet; from the row
// where they carry the same nonzero value (nonzero: +0 and -0 enclose both
// zeros), they are the true solution, bit for bit. Only the rows below that
// point (the chunk's window) keep their sweep for the back pass proper.
//
// The bounds: any finite solution lies in [-DBL_MAX, DBL_MAX]. Runs from
// there take long to meet, so a bound is first carried up the rows without
// divisions, B <- (|s| + B*contraction)*grow + floor, with contraction at
// least |u|/min|p| times (1 + 2^-40) and grow and floor covering every
// rounding of a row (relative 2^-53 three times, absolute 2^-1075 in the
// subnormal range). The two runs start from -B and B once B is within a
// few times the largest |s| it has passed, near where it cannot shrink
// further (its fixed point for |s| up to that largest is about
// largest / (1 - contraction)). A bound holds as long as the true solution stays finite; the
// back pass proper checks that (a chunk whose sweeps are all finite cannot
// turn a non-finite solution finite again), and where it fails it works the
// chunk out again from the solution it has, which then no longer depends on
// the (finite) sweeps.
#pragma once


#include <cfloat>
#include <cmath>
#include <cstddef>

#ifndef BEAMSTEP_LANE_INLINE
#error "include lane_solver.h, not lane_early_substitution.h"
#endif

namespace beamstep {
namespace {

template <class Lanes>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE typename Lanes::Vector magnitude(typename Lanes::Vector v) {
    typedef long long Bits __attribute__((vector_size(sizeof(typename Lanes::Vector))));
    constexpr long long noSign = 0x7fffffffffffffffLL;
    return reinterpret_cast<typename Lanes::Vector>(reinterpret_cast<Bits>(v) & (Bits{} + noSign));
}

// Whether a lane-wise comparison holds in every lane.
template <class Lanes, class Mask>
BEAMSTEP_LANE_TARGET BEAMSTEP_LANE_INLINE bool everyLane(Mask m) {
    bool all = true;
    for (int l = 0; l < Lanes::width; ++l) all = all && m[l] != 0;
    return all;
}

// The sweep of unknowns [top, bottom) (block boundaries), from the chunk's
// sweep array (unknown k at laneSweep + (k - origin) * G) to the field rows
// of those unknowns, laid out as a sweep kept in the field (keepSweep), for
// the back pass proper.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET void moveSweepToField(const LaneColumns& system, const Columns& columns, std::ptrdiff_t firstBlock,
                                           std::ptrdiff_t top, std::ptrdiff_t bottom, std::ptrdiff_t origin) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    for (std::ptrdiff_t end = bottom; end > top;) {
        const std::ptrdiff_t k0 = blockStart(end, firstBlock);
        const std::ptrdiff_t count = end - k0;
        const std::ptrdiff_t quadRows = count / W * W;
        const double* const rows = system.laneSweep + (k0 - origin) * G;
        for (std::ptrdiff_t i = 0; i < count; ++i)
            for (int s = 0; s < V; ++s)
                keepSweep<Lanes, V, true>(columns, nullptr, k0 + 1, quadRows, i, s, Lanes::load(rows + i * G + s * W));
        end = k0;
    }
}

// The early back substitution of the chunk of unknowns [chunkTop, chunkEnd)
// (block boundaries), whose sweep is in the sweep array (unknown k at
// laneSweep + (k - chunkTop) * G). Returns the top of the chunk's window:
// unknowns [window, chunkEnd) have their sweep moved to the field, unknowns
// [chunkTop, window) their solutions. Gives up (window = chunkTop) when the
// runs have not met within system.aheadWindowLimit rows.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET std::ptrdiff_t substituteAhead(const LaneColumns& given, const Columns& givenColumns,
                                                    std::ptrdiff_t firstBlock, std::ptrdiff_t chunkTop,
                                                    std::ptrdiff_t chunkEnd) {
    const LaneColumns system = given;  // out of reach of the stores, as in solveGroup
    const Columns columns = givenColumns;
    using Vector = typename Lanes::Vector;
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    constexpr unsigned everyLaneMet = (1u << W) - 1;
    const Vector upper = Lanes::broadcast(system.offDiagonal);
    const Vector contraction = Lanes::broadcast(system.aheadContraction);
    const Vector closeEnough = Lanes::broadcast(system.aheadCloseEnough);
    const Vector grow = Lanes::broadcast(1.0 + 0x1.0p-40);
    const Vector floor = Lanes::broadcast(0x1.0p-1000);
    const Vector zero = Lanes::broadcast(0.0);
    Vector bound[V];
    Vector low[V];
    Vector high[V];
    Vector largest[V];  // the largest |sweep| the bound has passed
    unsigned met[V];    // the lanes whose runs have met, a bit each
    for (int s = 0; s < V; ++s) {
        // Padding lanes start at 0 and count as met: their values are never used.
        met[s] = 0;
        for (int l = 0; l < W; ++l) {
            const bool column = columns.isColumn(s * W + l);
            bound[s][l] = column ? DBL_MAX : 0.0;
            largest[s][l] = column ? 0.0 : HUGE_VAL;
            if (!column) met[s] |= 1u << l;
        }
        low[s] = zero;
        high[s] = zero;
    }
    enum { bounding, enclosing, solving } stage = bounding;
    const std::ptrdiff_t lastWindowRow = chunkEnd - system.aheadWindowLimit;
    std::ptrdiff_t window = chunkTop;
    for (std::ptrdiff_t end = chunkEnd; end > chunkTop && stage != solving;) {
        const std::ptrdiff_t k0 = blockStart(end, firstBlock);
        const double* const rows = system.laneSweep + (k0 - chunkTop) * G;
        for (std::ptrdiff_t i = end - k0 - 1; i >= 0; --i) {
            const Vector pivot = Lanes::broadcast(system.pivot[k0 + i]);
            if (stage == bounding) {
                bool closedIn = true;
                for (int s = 0; s < V; ++s) {
                    const Vector sweep = magnitude<Lanes>(Lanes::load(rows + i * G + s * W));
                    bound[s] = (sweep + bound[s] * contraction) * grow + floor;
                    largest[s] = largest[s] < sweep ? sweep : largest[s];
                    closedIn = closedIn && everyLane<Lanes>(bound[s] <= largest[s] * closeEnough);
                }
                if (closedIn) {
                    for (int s = 0; s < V; ++s) {
                        for (int l = 0; l < W; ++l)
                            if (!columns.isColumn(s * W + l)) bound[s][l] = 0.0;
                        low[s] = zero - bound[s];
                        high[s] = bound[s];
                    }
                    stage = enclosing;
                }
            } else if (stage == enclosing) {
                bool allMet = true;
                for (int s = 0; s < V; ++s) {
                    const Vector sweep = Lanes::load(rows + i * G + s * W);
                    low[s] = sweep - (low[s] * upper) / pivot;
                    high[s] = sweep - (high[s] * upper) / pivot;
                    if (met[s] != everyLaneMet) {
                        const auto same = (low[s] == high[s]) & (low[s] != zero);
                        for (int l = 0; l < W; ++l)
                            if (same[l] != 0) met[s] |= 1u << l;
                    }
                    allMet = allMet && met[s] == everyLaneMet;
                }
                if (allMet) stage = solving;
            } else {
                for (int s = 0; s < V; ++s)
                    low[s] = Lanes::load(rows + i * G + s * W) - (low[s] * upper) / pivot;
            }
        }
        end = k0;
        if (stage == solving) window = end;
        if (end <= lastWindowRow) break;
    }
    if (window > chunkTop)
        substituteFromArray<Lanes, V, Columns>(system, columns, firstBlock, chunkTop, window, chunkTop, low);
    moveSweepToField<Lanes, V, Columns>(system, columns, firstBlock, window, chunkEnd, chunkTop);
    return window;
}

// The back pass proper at the top of a chunk's window [window, ...), x the
// true solution at unknown `window`. Where x is finite, the early solutions
// above it are the true ones and x becomes the one at chunkTop. Where it is
// not, every solution above follows from it alone: with x = +-Inf or NaN and
// a finite sweep s, s - (x*u)/p gives the same bits for any finite s, so 0
// stands in for the sweeps the early solutions have overwritten.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET void finishChunk(const LaneColumns& system, const Columns& columns, std::ptrdiff_t chunkTop,
                                      std::ptrdiff_t window, typename Lanes::Vector* x) {
    constexpr int W = Lanes::width;
    const double upper = system.offDiagonal;
    for (int lane = 0; lane < V * W; ++lane) {
        double* const column = columns[lane];
        double solution = x[lane / W][lane % W];
        if (std::isfinite(solution)) {
            solution = column[chunkTop + 1];
        } else {
            for (std::ptrdiff_t k = window - 1; k >= chunkTop; --k) {
                solution = 0.0 - (solution * upper) / system.pivot[k];
                column[k + 1] = solution;
            }
        }
        x[lane / W][lane % W] = solution;
    }
}

}  // namespace
}  // namespace beamstep
