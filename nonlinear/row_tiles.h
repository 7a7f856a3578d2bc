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
// and the output is written once. Every tile reads the sub-step's start
// where it lies. When that is the output itself (later sub-steps, or an
// in-place call), a tile's update writes no vector over rows it has still
// to read, and its last four rows, which the next tile's first stage reads,
// wait in a buffer until that stage has run.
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
    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V magnitude(V x) {
        return (V)((Mask)x & (Mask{} + 0x7fffffffffffffffLL));
    }

    // x < y ? x : y and x > y ? x : y, lane by lane. x86's min and max
    // instructions are exactly these selections (the second operand on
    // equality, signed zeros included), one instruction for a compare and a
    // blend; elsewhere (NEON's fmin and fmax order -0 below +0) the blend.
    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V lessOf(V x, V y) {
#if defined(__x86_64__)
        if constexpr (Lanes::width == 4)
            return __builtin_ia32_minpd256(x, y);
        else
            return __builtin_ia32_minpd(x, y);
#else
        return select(x < y, x, y);
#endif
    }
    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V greaterOf(V x, V y) {
#if defined(__x86_64__)
        if constexpr (Lanes::width == 4)
            return __builtin_ia32_maxpd256(x, y);
        else
            return __builtin_ia32_maxpd(x, y);
#else
        return select(x > y, x, y);
#endif
    }

    // limitedHalfSlope lane by lane; |t| is carried beside t rather than
    // taken again (the magnitude of a selection is the selection of
    // magnitudes). The sign test keeps t where a and b have the same sign
    // bit, which differs from the plain test ("both > 0 or both < 0") only
    // where a or b is a zero: there t is that zero (|b| < |a| and |c| < |t|
    // cannot hold against it), of either sign, where the plain test gives
    // +0. A slope enters
    // nothing but the interface values v + t and v - t, which differ then
    // only when v is a zero, and only in the sign of that zero, which the
    // flux's selections (< 0, > 0) send to +0 either way: the fluxes, and so
    // every value written, keep the plain path's bits.
    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V halfSlope(V a, V b) {
        const V quarter = Lanes::broadcast(0.25);
        const V c = (a + b) * quarter;
        const V absA = magnitude(a), absB = magnitude(b), absC = magnitude(c);
        const Mask bSmaller = absB < absA;
        V t = select(bSmaller, b, a);
        const V absT = lessOf(absB, absA);
        t = select(absC < absT, c, t);
        const Mask signsDiffer = ((Mask)a ^ (Mask)b) < Mask{};
        return (V)((Mask)t & ~signsDiffer);
    }

    // godunovFlux lane by lane.
    template <bool concave>
    BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE static V flux(V left, V right, V h) {
        const V zero = Lanes::broadcast(0.0);
        V A, B;
        if constexpr (concave) {
            A = lessOf(left, zero);
            B = greaterOf(right, zero);
        } else {
            A = greaterOf(left, zero);
            B = lessOf(right, zero);
        }
        const V fa = (h * A) * A;
        const V fb = (h * B) * B;
        if constexpr (concave) {
            return lessOf(fb, fa);
        } else {
            return greaterOf(fb, fa);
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

// The second stage's update averaged with the sub-step's start, rows
// [i0, i1) of the tile frame: outTile[i] = (u[i] + (v[i] - lambda*(G[i] -
// G[i-1]))) * 0.5. Apart, the last vector ends on the last row, overlapping
// the one before; in place (u is the output itself) no row may be read after
// it is written, so whole vectors go first and the rest one row at a time.
template <class Lanes>
BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE void averageRows(const double* u, const double* v, const double* g,
                                                          double* outTile, std::ptrdiff_t i0, std::ptrdiff_t i1,
                                                          double lambda, bool inPlace) {
    using P = RowPasses<Lanes>;
    using V = typename Lanes::Vector;
    constexpr int W = Lanes::width;
    const V lv = Lanes::broadcast(lambda);
    std::ptrdiff_t i = i0;
    if (!inPlace && i1 - i0 >= W) {
        for (; i < i1 - W; i += W) P::average(u, v, g, outTile, i, lv);
        P::average(u, v, g, outTile, i1 - W, lv);
        return;
    }
    for (; i + W <= i1; i += W) P::average(u, v, g, outTile, i, lv);
    for (; i < i1; ++i) {
        const double updated = v[i] - lambda * (g[i] - g[i - 1]);
        outTile[i] = (u[i] + updated) * 0.5;
    }
}

// One stage on the inner rows [x, y) (1 <= x < y <= n-1) of a tile: from v
// (rows [x-2, y+2) within the column) through slopes t and fluxes g to, when
// !average, r[i] = v[i] - lambda*(G[i] - G[i-1]); when average, the column's
// output out[i] = (u[i] + that) * 0.5 (averageRows), except rows [deferFrom,
// y), which go to `deferred` (deferred[0] is row deferFrom). Arrays are in
// the tile frame except out, which is indexed by row.
template <class Lanes, bool concave, bool average>
BEAMSTEP_LANE_TARGET BEAMSTEP_ROW_INLINE void tileStage(const TileFrame& f, std::ptrdiff_t x, std::ptrdiff_t y,
                                                        const double* v, double* t, double* g, double* r,
                                                        const double* u, double* out, double lambda, double h,
                                                        bool inPlace = false, std::ptrdiff_t deferFrom = 0,
                                                        double* deferred = nullptr) {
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
    if constexpr (average) {
        const std::ptrdiff_t d = deferFrom < y ? deferFrom - o : i1;
        averageRows<Lanes>(u, v, g, out + o, i0, d, lambda, inPlace);
        for (std::ptrdiff_t i = d; i < i1; ++i) {
            const double updated = v[i] - lambda * (g[i] - g[i - 1]);
            deferred[i - d] = (u[i] + updated) * 0.5;
        }
    } else if (i1 - i0 >= W) {
        const V lv = Lanes::broadcast(lambda);
        for (std::ptrdiff_t i = i0; i < i1 - W; i += W) Lanes::store(r + i, P::updated(v, g, i, lv));
        Lanes::store(r + i1 - W, P::updated(v, g, i1 - W, lv));
    } else {
        for (std::ptrdiff_t i = i0; i < i1; ++i) r[i] = v[i] - lambda * (g[i] - g[i - 1]);
    }
}

// Rows the first stage of a tile reads below its first output row: the
// last ones the tile before it writes.
inline constexpr std::ptrdiff_t nonlinearSharedRows = 4;
static_assert(nonlinearTileRows > nonlinearSharedRows, "a tile must hold the rows it shares with the next");
static_assert(nonlinearSharedRows <= 8, "the rows held back must fit their buffer");

// One two-stage sub-step of a column of n >= 3 rows, from source into out
// (rows 1 .. n-2; the held rows are the caller's). source may be out.
template <class Lanes, bool concave>
BEAMSTEP_LANE_TARGET void tiledSubstep(const double* source, double* out, std::ptrdiff_t n, double lambda, double h,
                                       const RowColumns& work) {
    double* const q1 = work.firstStage;
    double* const t = work.slopes;
    double* const g = work.fluxes;
    // Every tile reads the source where it lies. In place (the source is the
    // output), the next tile's first stage still needs the old values of
    // this tile's last nonlinearSharedRows rows: their new values wait in
    // `shared` until it has read them.
    const bool inPlace = source == out;
    double* const shared = work.heldBack;
    std::ptrdiff_t sharedAt = 0, sharedCount = 0;
    for (std::ptrdiff_t lo = 1; lo < n - 1;) {
        const std::ptrdiff_t hi = lo + nonlinearTileRows < n - 1 ? lo + nonlinearTileRows : n - 1;
        const std::ptrdiff_t s = lo - 4 < 0 ? 0 : lo - 4;
        const double* const u = source + s;
        const TileFrame f{s, n};

        // Stage one on the tile and two rows each side, held rows copied.
        const std::ptrdiff_t x1 = lo - 2 < 1 ? 1 : lo - 2;
        const std::ptrdiff_t y1 = hi + 2 > n - 1 ? n - 1 : hi + 2;
        if (x1 == 1) q1[0 - s] = u[0 - s];
        if (y1 == n - 1) q1[n - 1 - s] = u[n - 1 - s];
        tileStage<Lanes, concave, false>(f, x1, y1, u, t, g, q1, u, out, lambda, h);
        if (sharedCount > 0) {
            std::memcpy(out + sharedAt, shared, static_cast<std::size_t>(sharedCount) * sizeof(double));
            sharedCount = 0;
        }
        // Stage two on the tile, averaged into the output.
        const std::ptrdiff_t deferFrom = inPlace && hi < n - 1 ? hi - nonlinearSharedRows : hi;
        tileStage<Lanes, concave, true>(f, lo, hi, q1, t, g, nullptr, u, out, lambda, h, inPlace, deferFrom, shared);
        if (deferFrom < hi) {
            sharedAt = deferFrom;
            sharedCount = hi - deferFrom;
        }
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
