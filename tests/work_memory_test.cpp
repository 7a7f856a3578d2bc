// The work memory of the absorption steps, counted by the allocation
// counter, against the formula docs/performance.md states (section "Work
// memory"): n = rowCount - 2 unknowns a column, every array rounded up to
// whole 64-byte lines (8 doubles), [x] below, in bytes
//
//   plain path:  8 * 5[n]
//   lanes paths: 8 * ([n] + [rowCount] + 20 G + S), where the forward sweep
//                waits in one of three places:
//                  a sweep array,        S = [n g], only while n g <= 2^20;
//                  chunks solved early,  S = [C g] + [n / C + 1], tall fields
//                                        only (C = 16384 rows at c = 0.5);
//                  the field itself,     S = 0, only beyond 2^20,
//
// with G = 32 for AVX2's wide groups (n <= 8192) and 16 otherwise, and g the
// widest group's lanes: G, or the solved columns (colCount - 1) rounded up to
// whole vectors. Which of the three a shape takes is the kernel's tuning,
// not part of the formula: the test finds it in the counted bytes, checks
// the condition the page gives for it, and checks that the table reaches
// each. The numbers are the kernel's own constants, which the page quotes.
//
// And of the diffraction steps, n = colCount - 1 unknowns a row:
//
//   plain and fused paths: 10 [colCount] doubles (lower, upper, right-hand
//                side, pivots, sweep, the three stencil arrays, the row's
//                solution, the running sum)
//   staged path: that plus a tile of b rows of L doubles, b = min(16,
//                rowCount - 2), L = [n] if that is an odd number of lines,
//                [n] + 8 else
//   kernel routines: the staged path where rowCount is a multiple of 512
//                and colCount at least 129, the fused path elsewhere.
#include "absorption/absorption_paths.h"
#include "absorption/lane_columns.h"
#include "core/kernels.h"
#include "diffraction/diffraction_paths.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace beamstep {
namespace {

using testing::allocations;

constexpr std::size_t lines(std::size_t doubles) { return (doubles + 7) / 8 * 8; }

constexpr std::size_t sweepArrayLimit = static_cast<std::size_t>(laneSweepLimit);
constexpr std::size_t chunkRows = static_cast<std::size_t>(laneAheadChunkRows);

std::size_t unknowns(std::int32_t rowCount) { return static_cast<std::size_t>(rowCount) - 2; }

// G
std::size_t groupWidth(AbsorptionPath path, std::size_t n) {
    return path == AbsorptionPath::lanes256 && n <= static_cast<std::size_t>(laneWideGroupRows) ? 32 : 16;
}

// g
std::size_t groupLanes(AbsorptionPath path, std::size_t n, std::int32_t colCount) {
    const std::size_t width = path == AbsorptionPath::lanes256 ? 4 : 2;
    const std::size_t columns = static_cast<std::size_t>(colCount) - 1;
    return std::min(groupWidth(path, n), (columns + width - 1) / width * width);
}

std::size_t plainBytes(std::int32_t rowCount) { return 8 * 5 * lines(unknowns(rowCount)); }

enum class SweepIn { array, chunks, field };
const char* sweepName(SweepIn place) {
    return place == SweepIn::array ? "sweep array" : place == SweepIn::chunks ? "chunks" : "field";
}

// What a lanes path may ask for at a shape: each place the page allows
// there, with its bytes.
std::vector<std::pair<SweepIn, std::size_t>> documentedLanesBytes(AbsorptionPath path, std::int32_t rowCount,
                                                                     std::int32_t colCount) {
    const std::size_t n = unknowns(rowCount);
    const std::size_t g = groupLanes(path, n, colCount);
    const std::size_t fixed = lines(n) + lines(static_cast<std::size_t>(rowCount)) + 20 * groupWidth(path, n);
    std::vector<std::pair<SweepIn, std::size_t>> allowed;
    if (n * g <= sweepArrayLimit) allowed.push_back({SweepIn::array, 8 * (fixed + lines(n * g))});
    if (n >= chunkRows)
        allowed.push_back({SweepIn::chunks, 8 * (fixed + lines(chunkRows * g) + lines(n / chunkRows + 1))});
    if (n * g > sweepArrayLimit) allowed.push_back({SweepIn::field, 8 * fixed});
    return allowed;
}

struct Shape {
    std::int32_t rowCount, colCount;
    double factorA = 0.5;  // c = factorA (spacing and factorB 1): 0.5 lets tall fields solve chunks early
};

// Small and usual shapes, one column, narrow last groups, each side of the
// sweep array's limit (2^20 doubles) for 16, 2 and 8 lanes, each side of
// solving chunks early (2^18 doubles, two chunks), each side of AVX2's
// groups of 32 (8192 unknowns), and tall fields whose mesh ratio (c = 1000)
// contracts too slowly to solve chunks early, which keep the sweep in the field.
const Shape shapes[] = {{3, 2},          {10, 2},         {5000, 2},   {37, 3},     {37, 18},    {37, 40},
                        {512, 64},       {516, 64},       {4096, 256}, {1000, 6},   {65538, 17}, {65539, 17},
                        {262146, 3},     {262147, 3},     {131074, 9}, {131075, 9}, {524290, 2}, {524290, 3},
                        {524291, 3},     {32770, 9},      {32771, 9},  {32769, 17}, {32770, 17}, {8194, 33},
                        {8195, 33},      {8194, 25},      {8195, 25},  {65539, 17, 1000.0}, {262147, 3, 1000.0}};

std::string describe(const Shape& shape) {
    std::ostringstream out;
    out << "rowCount " << shape.rowCount << " colCount " << shape.colCount << " c " << shape.factorA;
    return out.str();
}

std::size_t countedBytes(AbsorptionPath path, AbsorptionScheme scheme, const Shape& shape, bool routine) {
    std::vector<double> field(static_cast<std::size_t>(shape.rowCount) * static_cast<std::size_t>(shape.colCount),
                              0.5);
    const double spacing = 1.0, factorB = 1.0;
    allocations().reset();
    if (routine)
        (scheme == AbsorptionScheme::implicit ? absorptionImplicitStep : absorptionCrankNicolsonStep)(
            &shape.rowCount, &shape.colCount, &shape.factorA, &spacing, &factorB, field.data());
    else
        absorptionStepOn(path, scheme, &shape.rowCount, &shape.colCount, &shape.factorA, &spacing, &factorB,
                         field.data());
    const std::size_t bytes = allocations().largestRequest;
    EXPECT_EQ(allocations().calls, 1u) << "one block per call";
    EXPECT_EQ(allocations().releases, 1u);
    allocations().reset();
    return bytes;
}

TEST(AbsorptionWorkMemory, EveryPathAsksForWhatTheFormulaSays) {
    for (const AbsorptionPath path : {AbsorptionPath::plain, AbsorptionPath::lanes128, AbsorptionPath::lanes256}) {
        if (!absorptionPathAvailable(path)) continue;
        std::set<SweepIn> reached;
        for (const AbsorptionScheme scheme : {AbsorptionScheme::implicit, AbsorptionScheme::crankNicolson})
            for (const Shape& shape : shapes) {
                SCOPED_TRACE(::testing::Message() << "path " << static_cast<int>(path) << " " << describe(shape));
                const std::size_t counted = countedBytes(path, scheme, shape, false);
                if (path == AbsorptionPath::plain) {
                    EXPECT_EQ(counted, plainBytes(shape.rowCount));
                    continue;
                }
                std::ostringstream allowed;
                bool documented = false;
                for (const auto& [place, bytes] : documentedLanesBytes(path, shape.rowCount, shape.colCount)) {
                    allowed << " " << sweepName(place) << " " << bytes;
                    if (bytes == counted) {
                        documented = true;
                        reached.insert(place);
                    }
                }
                EXPECT_TRUE(documented) << "asked for " << counted << " bytes; the formula allows" << allowed.str();
            }
        if (path == AbsorptionPath::plain) continue;
        for (const SweepIn place : {SweepIn::array, SweepIn::chunks, SweepIn::field}) {
            EXPECT_EQ(reached.count(place), 1u)
                << "no shape keeps its sweep in the " << sweepName(place) << " on path " << static_cast<int>(path);
        }
    }
}

TEST(AbsorptionWorkMemory, KernelRoutinesAskForThatOfTheirPath) {
    for (const AbsorptionScheme scheme : {AbsorptionScheme::implicit, AbsorptionScheme::crankNicolson})
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(describe(shape));
            const AbsorptionPath path = fastestAbsorptionPath();
            EXPECT_EQ(absorptionPathFor(shape.rowCount, shape.colCount), path);
            EXPECT_EQ(countedBytes(path, scheme, shape, true), countedBytes(path, scheme, shape, false));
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
            const std::size_t n = unknowns(shape.rowCount);
            const std::size_t width = path == AbsorptionPath::lanes256 ? 4 : 2;
            const std::size_t fixed = 20 * groupWidth(path, n) + 8;
            const std::size_t solved = (static_cast<std::size_t>(shape.colCount) - 1 + width - 1) / width * width;
            const std::size_t sweepBound = std::min<std::size_t>(std::size_t{8} << 20, 8 * lines(n * solved));
            const std::size_t windowTops = 8 * lines(n / 16384 + 1);
            EXPECT_LE(countedBytes(path, AbsorptionScheme::implicit, shape, false),
                      plainBytes(shape.rowCount) + 8 * fixed + sweepBound + windowTops)
                << describe(shape);
        }
}

std::size_t expectedDiffractionBytes(DiffractionPath path, std::int32_t rowCount, std::int32_t colCount) {
    const std::size_t plain = 10 * lines(static_cast<std::size_t>(colCount));
    if (path != DiffractionPath::staged) return 8 * plain;
    const std::size_t rows = std::min<std::size_t>(16, static_cast<std::size_t>(rowCount) - 2);
    const std::size_t row = lines(static_cast<std::size_t>(colCount) - 1);
    const std::size_t tileRow = row / 8 % 2 == 1 ? row : row + 8;
    return 8 * (plain + rows * tileRow);
}

std::size_t countedDiffractionBytes(DiffractionPath path, DiffractionScheme scheme, const Shape& shape, bool routine) {
    std::vector<double> field(static_cast<std::size_t>(shape.rowCount) * static_cast<std::size_t>(shape.colCount),
                              0.5);
    const double position = 0.5, step = 1.0, coefficient = 6.25, spacing = 1.0;
    allocations().reset();
    if (routine)
        (scheme == DiffractionScheme::implicit ? diffractionImplicitStep : diffractionCrankNicolsonStep)(
            &shape.rowCount, &shape.colCount, &position, &step, &coefficient, &spacing, field.data());
    else
        diffractionStepOn(path, scheme, &shape.rowCount, &shape.colCount, &position, &step, &coefficient, &spacing,
                          field.data());
    const std::size_t bytes = allocations().largestRequest;
    EXPECT_EQ(allocations().calls, 1u) << "one block per call";
    EXPECT_EQ(allocations().releases, 1u);
    allocations().reset();
    return bytes;
}

// One row and a few, each side of the block of 16 rows; one column; tile
// rows of an odd and an even number of lines (n = 8, 9, 16, 17, 255, 1023).
// Each side of the shapes the kernel routines march staged (rowCount a
// multiple of 512, colCount at least 129).
const Shape diffractionShapes[] = {{3, 2},     {5, 2},     {17, 9},     {18, 10},   {19, 17},   {34, 18},
                                   {40, 256},  {4096, 256}, {37, 1024}, {516, 64},  {512, 64},  {511, 129},
                                   {513, 129}, {512, 129}, {512, 128},  {1024, 130}, {1028, 130}};

TEST(DiffractionWorkMemory, EveryPathAsksForWhatTheFormulaSays) {
    for (const DiffractionScheme scheme : {DiffractionScheme::implicit, DiffractionScheme::crankNicolson})
        for (const Shape& shape : diffractionShapes)
            for (const DiffractionPath path : {DiffractionPath::plain, DiffractionPath::fused, DiffractionPath::staged}) {
                SCOPED_TRACE(::testing::Message() << "path " << static_cast<int>(path) << " rowCount "
                                                  << shape.rowCount << " colCount " << shape.colCount);
                EXPECT_EQ(countedDiffractionBytes(path, scheme, shape, false),
                          expectedDiffractionBytes(path, shape.rowCount, shape.colCount));
            }
}

TEST(DiffractionWorkMemory, KernelRoutinesAskForThatOfTheirPath) {
    for (const DiffractionScheme scheme : {DiffractionScheme::implicit, DiffractionScheme::crankNicolson})
        for (const Shape& shape : diffractionShapes) {
            SCOPED_TRACE(::testing::Message() << "rowCount " << shape.rowCount << " colCount " << shape.colCount);
            const DiffractionPath path = shape.rowCount % 512 == 0 && shape.colCount >= 129 ? DiffractionPath::staged
                                                                                           : DiffractionPath::fused;
            EXPECT_EQ(diffractionPathFor(shape.rowCount, shape.colCount), path);
            EXPECT_EQ(countedDiffractionBytes(path, scheme, shape, true),
                      expectedDiffractionBytes(path, shape.rowCount, shape.colCount));
        }
}

}  // namespace
}  // namespace beamstep
