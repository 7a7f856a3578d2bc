// The nonlinear sub-step on vectors of consecutive rows of one column, in the
// operation order of docs/nonlinear_step.md (the plain passes are in
// column_step.h). Included only by rows_128.cpp and rows_256.cpp, each of which
// first defines BEAMSTEP_LANE_TARGET (the target attribute its vectors need);
// the anonymous namespace gives each its own copy, compiled for its own
// instruction set.
//
// A column is taken in tiles of nonlinearTileRows output rows. Both stages
// and the average of a tile run in small buffers (the first stage on the
// tile plus two rows each side, which reaches four rows each side of the
// sub-step's start), so every pass reads and writes the first level cache,
// and the output is written once. When the start is the output itself
// (later sub-steps, or an in-place call) the tile's rows of it are copied to
// a buffer first, and the next tile takes the last eight of them from there:
// in the output, the first four have just been overwritten.
//
// Each pass is a vector loop whose last vector ends on the last row, an
// overlap that writes the same bits twice (no pass writes what it reads); a range shorter than one vector
// runs the plain functions. A vector lane does exactly the IEEE operations of
// the plain code for its row, and selections are bitwise blends, so every
// bit is the plain path's.
#pragma once

#ifndef BEAMSTEP_LANE_TARGET
#error "define BEAMSTEP_LANE_TARGET before including row_tiles.h"
#endif

#define BEAMSTEP_ROW_INLINE inline __attribute__((always_inline))

#include "nonlinear/column_step.h"
#include "nonlinear/nonlinear_paths.h"
#include "nonlinear/row_paths.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace beamstep {
namespace {

// Bitwise helpers on a vector of doubles and its comparison masks.
template <class Lanes>
struct RowOps {
    using V = typename Lanes::Vector;
    using Mask = decltype(V{} < V{});

    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V select(Mask m, V x, V y) {
        return (V)(((Mask)x & m) | ((Mask)y & ~m));
    }
    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V keep(Mask m, V x) { return (V)((Mask)x & m); }
    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V magnitude(V x) {
        return (V)((Mask)x & (Mask{} + 0x7fffffffffffffffLL));
    }

    // limitedHalfSlope lane by lane; |t| is carried beside t rather than
    // taken again (the magnitude of a selection is the selection of magnitudes).
    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V halfSlope(V a, V b) {
        const V quarter = Lanes::broadcast(0.25);
        const V zero = Lanes::broadcast(0.0);
        const V c = (a + b) * quarter;
        const V absA = magnitude(a), absB = magnitude(b), absC = magnitude(c);
        const Mask bSmaller = absB < absA;
        V t = select(bSmaller, b, a);
        const V absT = select(bSmaller, absB, absA);
        t = select(absC < absT, c, t);
        const Mask oneSign = ((a > zero) & (b > zero)) | ((a < zero) & (b < zero));
        return keep(oneSign, t);
    }

    // godunovFlux lane by lane.
    template <bool concave>
    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V flux(V left, V right, V h) {
        const V zero = Lanes::broadcast(0.0);
        V A, B;
        if constexpr (concave) {
            A = keep(left < zero, left);
            B = keep(right > zero, right);
        } else {
            A = keep(left > zero, left);
            B = keep(right < zero, right);
        }
        const V fa = (h * A) * A;
        const V fb = (h * B) * B;
        if constexpr (concave) {
            return select(fb < fa, fb, fa);
        } else {
            return select(fb > fa, fb, fa);
        }
    }
};

// The local view of a tile: arrays indexed by row - origin, for rows
// [origin, origin + length) of the column; n is the column's row count.
struct TileFrame {
    std::ptrdiff_t origin;
    std::ptrdiff_t n;
};

// The passes of a stage, one vector of rows starting at local index i. A
// pass visits [begin, end) at begin, begin + W, ... and once more at end - W,
// so a range needs W rows at least.
template <class Lanes>
struct RowPasses {
    using Ops = RowOps<Lanes>;
    using V = typename Lanes::Vector;

    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static void slope(const double* v, double* t, std::ptrdiff_t i) {
        const V prev = Lanes::load(v + i - 1), here = Lanes::load(v + i), next = Lanes::load(v + i + 1);
        Lanes::store(t + i, Ops::halfSlope(here - prev, next - here));
    }

    // Interface j lies between rows j and j+1.
    template <bool concave>
    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static void flux(const double* v, const double* t, double* g,
                                                              std::ptrdiff_t j, V h) {
        const V left = Lanes::load(v + j) + Lanes::load(t + j);
        const V right = Lanes::load(v + j + 1) - Lanes::load(t + j + 1);
        Lanes::store(g + j, Ops::template flux<concave>(left, right, h));
    }

    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V updated(const double* v, const double* g, std::ptrdiff_t i,
                                                              V lambda) {
        return Lanes::load(v + i) - lambda * (Lanes::load(g + i) - Lanes::load(g + i - 1));
    }

    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static void average(const double* u, const double* v, const double* g,
                                                                 double* out, std::ptrdiff_t i, V lambda) {
        Lanes::store(out + i, (Lanes::load(u + i) + updated(v, g, i, lambda)) * Lanes::broadcast(0.5));
    }
};

// One stage on the inner rows [x, y) (1 <= x < y <= n-1) of a tile: from v
// (rows [x-2, y+2) within the column) through slopes t and fluxes g to, when
// !average, r[i] = v[i] - lambda*(G[i] - G[i-1]); when average, straight
// into the column's output, out[i] = (u[i] + that) * 0.5. Arrays are in the
// tile frame except out, which is indexed by row.
template <class Lanes, bool concave, bool average>
BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE void tileStage(const TileFrame& f, std::ptrdiff_t x, std::ptrdiff_t y,
                                                        const double* v, double* t, double* g, double* r,
                                                        const double* u, double* out, double lambda, double h) {
    using P = RowPasses<Lanes>;
    using V = typename Lanes::Vector;
    constexpr int W = Lanes::width;
    const std::ptrdiff_t o = f.origin;

    // Slopes on rows [x-1, y+1); a held row (0 or n-1) has none: its +0 gives
    // the plain path's interface value bits (u[0] + 0 differs from u[0] only
    // for -0, which the flux's selections send to +0 either way, and
    // u[n-1] - 0 is u[n-1]).
    const std::ptrdiff_t s0 = (x - 1 < 1 ? 1 : x - 1) - o;
    const std::ptrdiff_t s1 = (y + 1 > f.n - 1 ? f.n - 1 : y + 1) - o;
    if (x - 1 == 0) t[0 - o] = 0.0;
    if (y == f.n - 1) t[f.n - 1 - o] = 0.0;
    if (s1 - s0 >= W) {
        for (std::ptrdiff_t i = s0; i < s1 - W; i += W) P::slope(v, t, i);
        P::slope(v, t, s1 - W);
    } else {
        for (std::ptrdiff_t i = s0; i < s1; ++i) t[i] = limitedHalfSlope(v[i] - v[i - 1], v[i + 1] - v[i]);
    }

    // Fluxes at interfaces [x-1, y).
    const std::ptrdiff_t j0 = x - 1 - o, j1 = y - o;
    if (j1 - j0 >= W) {
        const V hv = Lanes::broadcast(h);
        for (std::ptrdiff_t j = j0; j < j1 - W; j += W) P::template flux<concave>(v, t, g, j, hv);
        P::template flux<concave>(v, t, g, j1 - W, hv);
    } else {
        for (std::ptrdiff_t j = j0; j < j1; ++j) g[j] = godunovFlux<concave>(v[j] + t[j], v[j + 1] - t[j + 1], h);
    }

    // The update, and for the second stage the average with the sub-step's start.
    const std::ptrdiff_t i0 = x - o, i1 = y - o;
    if (i1 - i0 >= W) {
        const V lv = Lanes::broadcast(lambda);
        if constexpr (average) {
            double* const outTile = out + o;
            for (std::ptrdiff_t i = i0; i < i1 - W; i += W) P::average(u, v, g, outTile, i, lv);
            P::average(u, v, g, outTile, i1 - W, lv);
        } else {
            for (std::ptrdiff_t i = i0; i < i1 - W; i += W) Lanes::store(r + i, P::updated(v, g, i, lv));
            Lanes::store(r + i1 - W, P::updated(v, g, i1 - W, lv));
        }
    } else {
        for (std::ptrdiff_t i = i0; i < i1; ++i) {
            const double updated = v[i] - lambda * (g[i] - g[i - 1]);
            if constexpr (average)
                out[i + o] = (u[i] + updated) * 0.5;
            else
                r[i] = updated;
        }
    }
}

// One two-stage sub-step of a column of n >= 3 rows, from source into out
// (rows 1 .. n-2; the held rows are the caller's). source may be out.
template <class Lanes, bool concave>
BEAMSTEP_LANE_TARGET void tiledSubstep(const double* source, double* out, std::ptrdiff_t n, double lambda, double h,
                                       const RowColumns& work) {
    double* const kept = work.values;
    double* const q1 = work.firstStage;
    double* const t = work.slopes;
    double* const g = work.fluxes;
    // A source that is not the output is read where it lies; the output is
    // staged in `kept`, rows [origin, loaded) of the column.
    const bool apart = source != out;
    std::ptrdiff_t loaded = 0;
    std::ptrdiff_t origin = 0;
    for (std::ptrdiff_t lo = 1; lo < n - 1;) {
        const std::ptrdiff_t hi = lo + nonlinearTileRows < n - 1 ? lo + nonlinearTileRows : n - 1;
        const std::ptrdiff_t s = lo - 4 < 0 ? 0 : lo - 4;
        const std::ptrdiff_t e = hi + 4 > n ? n : hi + 4;
        const double* u = source + s;
        if (!apart) {
            // Carry the rows this tile shares with the last one; the rest
            // are below anything written so far.
            if (loaded > s)
                std::memmove(kept, kept + (s - origin), static_cast<std::size_t>(loaded - s) * sizeof(double));
            const std::ptrdiff_t from = loaded > s ? loaded : s;
            std::memcpy(kept + (from - s), source + from, static_cast<std::size_t>(e - from) * sizeof(double));
            origin = s;
            loaded = e;
            u = kept;
        }
        const TileFrame f{s, n};

        // Stage one on the tile and two rows each side, held rows copied.
        const std::ptrdiff_t x1 = lo - 2 < 1 ? 1 : lo - 2;
        const std::ptrdiff_t y1 = hi + 2 > n - 1 ? n - 1 : hi + 2;
        if (x1 == 1) q1[0 - s] = u[0 - s];
        if (y1 == n - 1) q1[n - 1 - s] = u[n - 1 - s];
        tileStage<Lanes, concave, false>(f, x1, y1, u, t, g, q1, u, out, lambda, h);
        // Stage two on the tile, averaged into the output.
        tileStage<Lanes, concave, true>(f, lo, hi, q1, t, g, nullptr, u, out, lambda, h);
        lo = hi;
    }
}

// Every column of a call, each through all its sub-steps before the next.
template <class Lanes, bool concave>
BEAMSTEP_LANE_TARGET void tiledColumns(const RowColumns& c) {
    const std::ptrdiff_t rowCount = c.rowCount;
    for (std::ptrdiff_t k = 0; k < c.colCount; ++k) {
        const double* in = c.input + k * rowCount;
        double* out = c.output + k * rowCount;
        // The held rows first: from the second sub-step on, the stages read out.
        const double top = in[0], bottom = in[rowCount - 1];
        out[0] = top;
        out[rowCount - 1] = bottom;
        const double* source = in;
        for (long long m = 0; m < c.substeps; ++m) {
            tiledSubstep<Lanes, concave>(source, out, rowCount, c.lambda, c.h, c);
            source = out;
        }
    }
}

// max |p| over count values and whether all are finite, in four vectors at
// once; the rest of the field one value at a time. A maximum does not round,
// so the order it is taken in does not change it (when a value is not finite
// the maximum is not used).
template <class Lanes>
BEAMSTEP_LANE_TARGET FieldScan scanField(const double* field, std::ptrdiff_t count) {
    using Ops = RowOps<Lanes>;
    using V = typename Lanes::Vector;
    using Mask = typename Ops::Mask;
    constexpr int W = Lanes::width;
    const V limit = Lanes::broadcast(DBL_MAX);
    V largest[4] = {V{}, V{}, V{}, V{}};
    Mask finite = Mask{} - 1;
    std::ptrdiff_t i = 0;
    for (; i + 4 * W <= count; i += 4 * W) {
        for (int k = 0; k < 4; ++k) {
            const V magnitude = Ops::magnitude(Lanes::load(field + i + k * W));
            finite &= magnitude <= limit;
            largest[k] = Ops::select(magnitude > largest[k], magnitude, largest[k]);
        }
    }
    FieldScan scan{0.0, true};
    for (int k = 0; k < 4; ++k)
        for (int l = 0; l < W; ++l) {
            scan.finite = scan.finite & (finite[l] != 0);
            scan.largest = largest[k][l] > scan.largest ? largest[k][l] : scan.largest;
        }
    for (; i < count; ++i) {
        const double magnitude = std::fabs(field[i]);
        scan.finite = scan.finite & (magnitude <= DBL_MAX);
        scan.largest = magnitude > scan.largest ? magnitude : scan.largest;
    }
    return scan;
}

}  // namespace
}  // namespace beamstep
