// The moves between a group's columns of the field and a transposing staging
// area, shared by every lanes-across-columns solver. A group is V vectors of
// W lanes, G = V*W columns; staging row r holds field row fieldRow + r of all
// G columns side by side, so a recurrence can run row by row over V
// independent vectors while the field is read and written a cache line at a
// time whatever the stride between its columns. Only data moves here: no
// arithmetic, so every solver keeps the bits of its plain path.
//
// Columns is anything whose operator[](lane) gives that lane's column: an
// array of column pointers, or a strided or listed view of them.
// Included by one source per vector width, which defines BEAMSTEP_LANE_TARGET.
#pragma once

#include "core/simd.h"

#include <cstddef>

#ifndef BEAMSTEP_LANE_TARGET
#error "define BEAMSTEP_LANE_TARGET before including lane_staging.h"
#endif

namespace beamstep {
namespace {

// Staging rows [0, count) receive field rows [fieldRow, fieldRow + count) of
// the group's columns: whole-vector loads and a transpose where W rows
// remain, element by element for the last few. One vector's columns at a
// time: with a power-of-two rowCount all columns of the group fall into the
// same cache set, and going round all of them per transpose would evict each
// line before its second half is read.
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
// [fieldRow, fieldRow + count) of the group's first `written` columns; the
// lanes after them are padding and are not written back.
template <class Lanes, int V, class Columns>
BEAMSTEP_LANE_TARGET inline void unstageRows(const double* staging, std::ptrdiff_t count, const Columns& columns,
                                             int written, std::ptrdiff_t fieldRow) {
    constexpr int W = Lanes::width;
    constexpr int G = V * W;
    const std::ptrdiff_t whole = count / W * W;
    for (int s = 0; s < V && (s + 1) * W <= written; ++s)
        for (std::ptrdiff_t r = 0; r < whole; r += W) {
            typename Lanes::Vector v[W];
            for (int i = 0; i < W; ++i) v[i] = Lanes::load(staging + (r + i) * G + s * W);
            Lanes::transpose(v);
            for (int l = 0; l < W; ++l) Lanes::store(columns[s * W + l] + fieldRow + r, v[l]);
        }
    const int wholeLanes = written / W * W;
    for (std::ptrdiff_t r = 0; r < count; ++r)
        for (int lane = r < whole ? wholeLanes : 0; lane < written; ++lane)
            columns[lane][fieldRow + r] = staging[r * G + lane];
}

}  // namespace
}  // namespace beamstep
