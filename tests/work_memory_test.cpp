// The work memory of the absorption steps, counted by the allocation
// counter, against the formula docs/performance.md states (section "Work memory"),
// worked out here on its own: n = rowCount - 2 unknowns a column, every
// array rounded up to whole 64-byte lines (8 doubles), [x] below.
//
//   plain path:  5 [n] doubles (lower, pivot, sweep, upper, right-hand side)
//   lanes paths: [n] + [rowCount] + 20 G doubles (the pivots, the
//                padding column of a last group, two staging blocks of
//                10 rows x G lanes; a whole group is G = 16 columns, 32
//                for AVX2 where n <= 8192), plus a sweep array of [n * g]
//                doubles where n * g <= 2^20 (8 MiB), g = the widest
//                group's lanes: G, or colCount - 1 rounded up to whole
//                vectors (4 lanes for AVX2, 2 for SSE2 and NEON); where
//                chunks are solved early instead (n * g > 2^18 and
//                n >= 2C, C = 16384 rows at the c = 0.5 used here), one
//                chunk's sweep, [C * g] doubles,
//                and a window top for each chunk, [n / C + 1]; beyond 2^20
//                without chunks, nothing (the sweep is kept in the field).
//   kernel routines: the fastest path, at every shape.
#include "absorption/absorption_paths.h"
#include "core/kernels.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace beamstep {
namespace {

using testing::allocations;

constexpr std::size_t lines(std::size_t doubles) { return (doubles + 7) / 8 * 8; }

// G: AVX2 takes groups of 32 columns up to 8192 unknowns a column.
std::size_t wholeGroup(AbsorptionPath path, std::size_t n) {
    return path == AbsorptionPath::lanes256 && n <= 8192 ? 32 : 16;
}

std::size_t expectedBytes(AbsorptionPath path, std::int32_t rowCount, std::int32_t colCount) {
    const std::size_t n = static_cast<std::size_t>(rowCount) - 2;
    if (path == AbsorptionPath::plain) return 8 * 5 * lines(n);
    const std::size_t width = path == AbsorptionPath::lanes256 ? 4 : 2;
    const std::size_t groupWidth = wholeGroup(path, n);
    const std::size_t columns = static_cast<std::size_t>(colCount) - 1;
    const std::size_t g = columns >= groupWidth ? groupWidth : (columns + width - 1) / width * width;
    constexpr std::size_t chunkRows = 16384;
    const bool chunks = n * g > (std::size_t{1} << 18) && n >= 2 * chunkRows;
    const std::size_t sweep = chunks ? lines(chunkRows * g) + lines(n / chunkRows + 1)
                              : n * g <= (std::size_t{1} << 20) ? lines(n * g) : 0;
    return 8 * (lines(n) + lines(static_cast<std::size_t>(rowCount)) + 20 * groupWidth + sweep);
}

struct Shape {
    std::int32_t rowCount, colCount;
};

// Small and usual shapes, one column, narrow last groups, each side of the
// sweep array's limit (2^20 doubles) for 16, 2 and 8 lanes, each side of
// solving chunks early (2^18 doubles, two chunks), and each side of AVX2's
// groups of 32 (8192 unknowns).
const Shape shapes[] = {{3, 2},      {10, 2},     {5000, 2},   {37, 3},     {37, 18},    {37, 40},
                        {512, 64},   {516, 64},   {4096, 256}, {1000, 6},   {65538, 17}, {65539, 17},
                        {262146, 3}, {262147, 3}, {131074, 9}, {131075, 9}, {524290, 2}, {524290, 3},
                        {524291, 3}, {32770, 9},  {32771, 9},  {32769, 17}, {32770, 17}, {8194, 33},
                        {8195, 33},  {8194, 25},  {8195, 25}};

std::size_t countedBytes(AbsorptionPath path, AbsorptionScheme scheme, const Shape& shape, bool routine) {
    std::vector<double> field(static_cast<std::size_t>(shape.rowCount) * static_cast<std::size_t>(shape.colCount),
                              0.5);
    const double factorA = 0.5, spacing = 1.0, factorB = 1.0;
    allocations().reset();
    if (routine)
        (scheme == AbsorptionScheme::implicit ? absorptionImplicitStep : absorptionCrankNicolsonStep)(
            &shape.rowCount, &shape.colCount, &factorA, &spacing, &factorB, field.data());
    else
        absorptionStepOn(path, scheme, &shape.rowCount, &shape.colCount, &factorA, &spacing, &factorB,
                         field.data());
    const std::size_t bytes = allocations().largestRequest;
    EXPECT_EQ(allocations().calls, 1u) << "one block per call";
    EXPECT_EQ(allocations().releases, 1u);
    allocations().reset();
    return bytes;
}

TEST(AbsorptionWorkMemory, EveryPathAsksForWhatTheFormulaSays) {
    for (const AbsorptionScheme scheme : {AbsorptionScheme::implicit, AbsorptionScheme::crankNicolson})
        for (const Shape& shape : shapes)
            for (const AbsorptionPath path : {AbsorptionPath::plain, AbsorptionPath::lanes128, AbsorptionPath::lanes256}) {
                if (!absorptionPathAvailable(path)) continue;
                SCOPED_TRACE(::testing::Message() << "path " << static_cast<int>(path) << " rowCount "
                                                  << shape.rowCount << " colCount " << shape.colCount);
                EXPECT_EQ(countedBytes(path, scheme, shape, false), expectedBytes(path, shape.rowCount, shape.colCount));
            }
}

TEST(AbsorptionWorkMemory, KernelRoutinesAskForThatOfTheirPath) {
    for (const AbsorptionScheme scheme : {AbsorptionScheme::implicit, AbsorptionScheme::crankNicolson})
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(::testing::Message() << "rowCount " << shape.rowCount << " colCount " << shape.colCount);
            const AbsorptionPath path = fastestAbsorptionPath();
            EXPECT_EQ(absorptionPathFor(shape.rowCount, shape.colCount), path);
            EXPECT_EQ(countedBytes(path, scheme, shape, true), expectedBytes(path, shape.rowCount, shape.colCount));
        }
}

// The bound docs/performance.md gives: never more than the plain path's plus
// 20 G + 8 doubles (648 for AVX2's groups of 32, 328 else), the sweep array, which is at
// most 8 MiB and at most the solved columns (rounded up to whole vectors)
// of the field, and a window top for every 16384 rows.
TEST(AbsorptionWorkMemory, LanesPathsStayWithinThePlainPathsPlusTheBound) {
    for (const Shape& shape : shapes)
        for (const AbsorptionPath path : {AbsorptionPath::lanes128, AbsorptionPath::lanes256}) {
            if (!absorptionPathAvailable(path)) continue;
            const std::size_t n = static_cast<std::size_t>(shape.rowCount) - 2;
            const std::size_t width = path == AbsorptionPath::lanes256 ? 4 : 2;
            const std::size_t fixed = 20 * wholeGroup(path, n) + 8;
            const std::size_t solved = (static_cast<std::size_t>(shape.colCount) - 1 + width - 1) / width * width;
            const std::size_t sweepBound = std::min<std::size_t>(std::size_t{8} << 20, 8 * lines(n * solved));
            const std::size_t windowTops = 8 * lines(n / 16384 + 1);
            EXPECT_LE(countedBytes(path, AbsorptionScheme::implicit, shape, false),
                      expectedBytes(AbsorptionPath::plain, shape.rowCount, shape.colCount) + 8 * fixed + sweepBound +
                          windowTops)
                << "rowCount " << shape.rowCount << " colCount " << shape.colCount;
        }
}

}  // namespace
}  // namespace beamstep
