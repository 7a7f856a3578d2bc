// Every fast path against the plain one, bit for bit: the lanes-across-columns
// absorption solvers (each vector width this build and CPU have), the
// settled-pivot shortcut of the factorisation, and the fused and staged
// diffraction marches. A NaN that arithmetic produces is compared only as a
// NaN: its payload depends on which operand the hardware propagates.
#include "absorption/absorption_paths.h"
#include "core/kernels.h"
#include "core/tridiagonal.h"
#include "diffraction/diffraction_paths.h"
#include "tests/support/bits.h"
#include "tests/support/fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace beamstep {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double tiny = std::numeric_limits<double>::denorm_min();
constexpr double smallestNormal = std::numeric_limits<double>::min();

// Index of the first element where the fields differ, or -1.
std::ptrdiff_t firstDifference(const std::vector<double>& a, const std::vector<double>& b) {
    return testing::firstDifference(a, b, testing::NaNs::anyMatches);
}

enum class FieldKind { ordinary, specials, subnormalTails };

// A reproducible field. `specials` scatters NaN, infinities, signed zeros,
// subnormals and huge values everywhere, boundary rows and the last column
// included; `subnormalTails` is a pulse whose tails decay through the
// subnormal range to zero.
std::vector<double> makeField(std::int32_t rowCount, std::int32_t colCount, FieldKind kind, std::uint64_t seed) {
    const std::size_t count = static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(colCount);
    if (kind == FieldKind::specials)
        return testing::fieldWithSpecials(
            count, seed, {nan, inf, -inf, 0.0, -0.0, tiny, -3 * tiny, smallestNormal / 3, 1e300, -1e300}, 0.08);
    std::vector<double> field = testing::randomField(count, seed);
    if (kind == FieldKind::subnormalTails)
        for (std::int32_t j = 0; j < colCount; ++j)
            for (std::int32_t i = 0; i < rowCount; ++i) {
                double& v = field[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * rowCount];
                const double t = (i - rowCount / 2.0) / (rowCount / 40.0 + 1.0);
                v = std::exp(-t * t) * std::ldexp(1.0 + v, -j % 3 * 300);
            }
    return field;
}

std::string pathName(AbsorptionPath path) {
    switch (path) {
    case AbsorptionPath::plain: return "plain";
    case AbsorptionPath::lanes128: return "lanes128";
    case AbsorptionPath::lanes256: return "lanes256";
    }
    return "?";
}

std::vector<AbsorptionPath> fastAbsorptionPaths() {
    std::vector<AbsorptionPath> paths;
    for (const AbsorptionPath path : {AbsorptionPath::lanes128, AbsorptionPath::lanes256})
        if (absorptionPathAvailable(path)) paths.push_back(path);
    return paths;
}

struct AbsorptionParameters {
    const char* name;
    double factorA, spacing, factorB;
};

// c = 0.5 (pivots settle at once), c = 0, c = 1 (centre weight 0), c = 4,
// c = 1000 (the pivots settle late), c large enough that they never settle,
// a zero pivot (c = -0.5 implicit), and infinite and NaN c.
const AbsorptionParameters absorptionParameterTable[] = {
    {"c=0.5", 0.5, 1.0, 1.0},     {"c=0", 0.0, 2.0, 3.0},       {"c=1", 1.0, 1.0, 1.0},
    {"c=4", 2.0, -1.0, 2.0},      {"c=1000", 10.0, 0.1, 1.0},   {"c=1e9", 1e9, 1.0, 1.0},
    {"c=-0.5", -0.5, 1.0, 1.0},   {"spacing=0", 1.0, 0.0, 1.0}, {"c=NaN", nan, 1.0, 1.0},
};

std::string placeName(SweepPlace place) {
    switch (place) {
    case SweepPlace::bySize: return "sweep by size";
    case SweepPlace::array: return "sweep in an array";
    case SweepPlace::field: return "sweep in the field";
    case SweepPlace::fieldInChunks: return "sweep in the field, chunks solved early";
    }
    return "?";
}

// The lanes paths keep the forward sweep in an array or, for tall fields,
// in the field itself: both, on every shape.
const SweepPlace bothSweepPlaces[] = {SweepPlace::array, SweepPlace::field};

void expectAbsorptionPathsAgree(AbsorptionScheme scheme, std::int32_t rowCount, std::int32_t colCount,
                                const AbsorptionParameters& parameters, FieldKind kind,
                                const std::vector<SweepPlace>& places = {SweepPlace::array, SweepPlace::field}) {
    const std::vector<double> original = makeField(rowCount, colCount, kind, 1000u * rowCount + colCount);
    std::vector<double> reference = original;
    absorptionStepOn(AbsorptionPath::plain, scheme, &rowCount, &colCount, &parameters.factorA, &parameters.spacing,
                     &parameters.factorB, reference.data());
    for (const AbsorptionPath path : fastAbsorptionPaths())
        for (const SweepPlace place : places) {
            std::vector<double> field = original;
            absorptionStepOn(path, scheme, place, &rowCount, &colCount, &parameters.factorA, &parameters.spacing,
                             &parameters.factorB, field.data());
            const std::ptrdiff_t at = firstDifference(reference, field);
            ASSERT_EQ(at, -1) << pathName(path) << ", " << placeName(place)
                              << (scheme == AbsorptionScheme::implicit ? " implicit" : " Crank-Nicolson") << " "
                              << parameters.name << " rowCount " << rowCount << " colCount " << colCount << ": row "
                              << at % rowCount << " column " << at / rowCount << " plain " << reference[at]
                              << " fast " << field[at];
        }
}

const AbsorptionScheme absorptionSchemes[] = {AbsorptionScheme::implicit, AbsorptionScheme::crankNicolson};

// Every count of leftover columns (1 .. 67 columns solved: every remainder of
// the groups of 16 and 32 and of the vector width, and more than two whole
// groups), row counts around the transpose
// width and the staging block (16 rows), every count of unknowns modulo the
// block of 8 (the sweep kept in the field goes by whole vectors of rows
// within a block, the rest lane by lane), powers of two and their + 4
// neighbours, and rowCount = 3.
TEST(AbsorptionFastPath, AgreesWithPlainOnEveryShape) {
    const std::int32_t rowCounts[] = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14,  16,  17,  18,  19, 20,
                                      21, 34, 35, 37, 64, 66, 67, 68, 69, 71, 101, 128, 132, 256, 260};
    for (const AbsorptionScheme scheme : absorptionSchemes)
        for (const std::int32_t rowCount : rowCounts)
            for (std::int32_t colCount = 2; colCount <= 68; ++colCount)
                expectAbsorptionPathsAgree(scheme, rowCount, colCount, absorptionParameterTable[0],
                                           FieldKind::ordinary);
}

TEST(AbsorptionFastPath, AgreesWithPlainOnSpecialValuesAndParameters) {
    const std::int32_t shapes[][2] = {{3, 2},   {3, 18},  {5, 2},   {19, 17}, {20, 33},
                                      {67, 40}, {130, 21}, {20, 66}, {35, 58}};
    for (const AbsorptionScheme scheme : absorptionSchemes)
        for (const auto& shape : shapes)
            for (const AbsorptionParameters& parameters : absorptionParameterTable)
                for (const FieldKind kind : {FieldKind::ordinary, FieldKind::specials, FieldKind::subnormalTails})
                    expectAbsorptionPathsAgree(scheme, shape[0], shape[1], parameters, kind);
}

// The lanes solver moves rows in blocks that start on a cache line of the
// first column, so where the field starts decides how its rows are cut into
// blocks: every start within a line, on shapes with several whole groups.
TEST(AbsorptionFastPath, AgreesWithPlainWhereverTheFieldStarts) {
    const std::int32_t shapes[][2] = {{26, 70}, {35, 49}, {64, 33}, {64, 7}, {67, 18}};
    const AbsorptionParameters& parameters = absorptionParameterTable[0];
    for (const AbsorptionScheme scheme : absorptionSchemes)
        for (const auto& shape : shapes) {
            const std::int32_t rowCount = shape[0];
            const std::int32_t colCount = shape[1];
            const std::vector<double> original = makeField(rowCount, colCount, FieldKind::specials, 11);
            std::vector<double> reference = original;
            absorptionStepOn(AbsorptionPath::plain, scheme, &rowCount, &colCount, &parameters.factorA,
                             &parameters.spacing, &parameters.factorB, reference.data());
            for (const AbsorptionPath path : fastAbsorptionPaths())
                for (const SweepPlace place : bothSweepPlaces)
                    for (std::size_t offset = 0; offset < 8; ++offset) {
                        std::vector<double> buffer(original.size() + 8);
                        std::copy(original.begin(), original.end(), buffer.begin() + offset);
                        absorptionStepOn(path, scheme, place, &rowCount, &colCount, &parameters.factorA,
                                         &parameters.spacing, &parameters.factorB, buffer.data() + offset);
                        const std::vector<double> field(buffer.begin() + offset,
                                                        buffer.begin() + offset + original.size());
                        EXPECT_EQ(firstDifference(reference, field), -1)
                            << pathName(path) << ", " << placeName(place) << " offset " << offset << " rowCount "
                            << rowCount << " colCount " << colCount;
                    }
        }
}

// Tall fields: one column, and two, three, 16, 17 and 39 columns, whose sweep does not fit the array of
// small fields; with the sweep kept either way.
TEST(AbsorptionFastPath, AgreesWithPlainOnTallFields) {
    const std::int32_t shapes[][2] = {{5000, 2}, {5001, 3}, {4099, 4}, {3003, 17}, {3000, 18}, {3000, 40}};
    for (const AbsorptionScheme scheme : absorptionSchemes)
        for (const auto& shape : shapes)
            for (const FieldKind kind : {FieldKind::ordinary, FieldKind::subnormalTails})
                expectAbsorptionPathsAgree(scheme, shape[0], shape[1], absorptionParameterTable[4], kind);
}

// The kernels keep the sweep in an array up to laneSweepLimit doubles
// (rows of unknowns times the group's lanes, 16 or fewer columns rounded up
// to whole vectors), in the field beyond: on each side of that limit for a
// whole group, a narrow one and, where 256-bit lanes run, two vectors; on
// each side of solving chunks early instead (2^18 doubles with two chunks
// of 16384 rows: 32768 unknowns at 8 lanes and 16); and, where 256-bit lanes
// run, on each side of their groups of 32 (8192 unknowns), a whole one and
// a narrow one of seven vectors.
TEST(AbsorptionFastPath, AgreesWithPlainOnEachSideOfTheSweepArrayLimit) {
    const std::int32_t shapes[][2] = {{65538, 17}, {65539, 17}, {262146, 3}, {262147, 3}, {131074, 9},
                                      {131075, 9}, {32770, 9},  {32771, 9},  {32769, 17}, {32770, 17},
                                      {8194, 33},  {8195, 33},  {8194, 26},  {8195, 26}};
    for (const AbsorptionScheme scheme : absorptionSchemes)
        for (const auto& shape : shapes)
            expectAbsorptionPathsAgree(scheme, shape[0], shape[1], absorptionParameterTable[0], FieldKind::ordinary,
                                       {SweepPlace::bySize});
}

// Tall fields solve their chunks early where the bounds close in fast
// enough: chunks of 16384 rows at c = 0.5 (above), longer ones at c = 40
// (implicit: chunks of about 39000 rows, so 70000 rows are too few for two
// and keep the sweep in the field, 90000 are not; Crank-Nicolson: both
// solved early), and never at c = 1000; whole groups, and three columns in
// one vector of four.
TEST(AbsorptionFastPath, AgreesWithPlainOnEachSideOfSolvingChunksEarly) {
    const AbsorptionParameters slowerContraction{"c=40", 40.0, 1.0, 1.0};
    const std::int32_t shapes[][2] = {{70000, 17}, {90000, 17}, {300003, 4}};
    for (const AbsorptionScheme scheme : absorptionSchemes)
        for (const auto& shape : shapes)
            for (const AbsorptionParameters& parameters : {slowerContraction, absorptionParameterTable[4]})
                expectAbsorptionPathsAgree(scheme, shape[0], shape[1], parameters, FieldKind::ordinary,
                                           {SweepPlace::bySize});
}

// The routines themselves, one column and more.
TEST(AbsorptionFastPath, KernelRoutinesMatchThePlainPath) {
    const std::int32_t shapes[][2] = {{45, 38}, {45, 2}, {45, 3}, {6000, 2}, {6000, 3}};
    const double factorA = 0.7;
    const double spacing = 1.3;
    const double factorB = 2.0;
    for (const auto& shape : shapes) {
        const std::int32_t rowCount = shape[0];
        const std::int32_t colCount = shape[1];
        const std::vector<double> original = makeField(rowCount, colCount, FieldKind::specials, 7);
        for (const AbsorptionScheme scheme : absorptionSchemes) {
            std::vector<double> reference = original;
            absorptionStepOn(AbsorptionPath::plain, scheme, &rowCount, &colCount, &factorA, &spacing, &factorB,
                             reference.data());
            std::vector<double> field = original;
            (scheme == AbsorptionScheme::implicit ? absorptionImplicitStep : absorptionCrankNicolsonStep)(
                &rowCount, &colCount, &factorA, &spacing, &factorB, field.data());
            EXPECT_EQ(firstDifference(reference, field), -1)
                << pathName(absorptionPathFor(rowCount, colCount)) << " rowCount " << rowCount << " colCount "
                << colCount;
        }
    }
}

// The shortcut fills the pivots once they repeat; the values must be those
// of the full recurrence, whether they settle on one value, alternate
// between two, or never settle.
TEST(SettledPivots, FactorUniformGivesTheBitsOfFactor) {
    struct Case {
        double offDiagonal, mainDiagonal;
    };
    const Case cases[] = {
        {-0.5, 2.0},   {-1.0, 3.0},    {-0.25, 2.0},  {-1000.0, 2001.0}, {-1e9, 2e9 + 1}, {-1.0, 2.0},
        {-1.0, 0.0},   {1.0, 1.0},     {-2.0, 1.0},   {-0.5, 0.0},       {0.0, 1.0},      {-1.0, -0.0},
        {-inf, inf},   {nan, 2.0},     {-1.0, nan},   {-tiny, 1.0},      {-1e200, 1e-200}, {-3.0, -1.0},
    };
    for (const Case& c : cases)
        for (const std::ptrdiff_t n : {1, 2, 3, 4, 5, 17, 100, 5000}) {
            std::vector<double> lower(n, c.offDiagonal), upper(n, c.offDiagonal), plain(n), settled(n, 42.0);
            lower[0] = 0.0;
            upper[n - 1] = 0.0;
            TridiagonalFactor{n, lower.data(), upper.data(), plain.data()}.factor(c.mainDiagonal, c.mainDiagonal);
            const std::ptrdiff_t filledFrom =
                TridiagonalFactor{n, lower.data(), upper.data(), settled.data()}.factorUniform(c.mainDiagonal,
                                                                                               c.mainDiagonal);
            EXPECT_LE(filledFrom, n);
            EXPECT_EQ(firstDifference(plain, settled), -1)
                << "off " << c.offDiagonal << " main " << c.mainDiagonal << " n " << n;
        }
}

TEST(SettledPivots, ModerateMeshRatioSettlesEarly) {
    // c = 0.5: the implicit pivots contract by about 0.07 a row.
    EXPECT_LT(absorptionSetUpOn(AbsorptionPath::lanes128, AbsorptionScheme::implicit, 4096, 256, 0.5, 1.0, 1.0), 40);
    // Plain arithmetic never takes the shortcut.
    EXPECT_EQ(absorptionSetUpOn(AbsorptionPath::plain, AbsorptionScheme::implicit, 4096, 256, 0.5, 1.0, 1.0), 4094);
}

struct DiffractionParameters {
    const char* name;
    double position, step, coefficient, spacing;
};

const DiffractionParameters diffractionParameterTable[] = {
    {"h=1", 0.5, 1.0, 6.25, 1.0},        {"small h", 0.0, 0.01, 0.1, 1.0}, {"large h", 0.0, 1.0, 1e6, 0.01},
    {"zero spacing", 0.0, 1.0, 1.0, 0.0}, {"NaN step", 0.0, nan, 1.0, 1.0},
};

const DiffractionScheme diffractionSchemes[] = {DiffractionScheme::implicit, DiffractionScheme::crankNicolson};

const char* diffractionPathName(DiffractionPath path) {
    switch (path) {
    case DiffractionPath::plain: return "plain";
    case DiffractionPath::fused: return "fused";
    case DiffractionPath::staged: return "staged";
    }
    return "?";
}

// Rows marched (rowCount - 2) on each side of the staged block and of two
// blocks, fewer rows than a block, a block's rows plus or minus one; one
// column (colCount 2), two, tile rows of one and two cache lines and each
// side of those (n = 8, 9, 16, 17), tall and wide fields.
TEST(DiffractionFastPath, FastPathsAgreeWithPlain) {
    constexpr std::int32_t B = diffractionStagedRows;
    const std::int32_t shapes[][2] = {{3, 2},      {4, 3},          {5, 2},          {3, 17},         {17, 5},
                                      {18, 4},     {40, 33},        {64, 65},        {129, 9},        {7, 200},
                                      {B + 1, 9},  {B + 2, 10},     {B + 3, 17},     {B + 2, 18},     {2 * B + 1, 3},
                                      {2 * B + 2, 2}, {2 * B + 3, 16}, {3 * B + 1, 17}, {B, 3},        {200, 3},
                                      {516, 2},    {20, 300},       {B + 2, 257}};
    for (const DiffractionPath path : {DiffractionPath::fused, DiffractionPath::staged})
        for (const DiffractionScheme scheme : diffractionSchemes)
            for (const auto& shape : shapes)
                for (const DiffractionParameters& parameters : diffractionParameterTable)
                    for (const FieldKind kind : {FieldKind::ordinary, FieldKind::specials, FieldKind::subnormalTails}) {
                        const std::int32_t rowCount = shape[0];
                        const std::int32_t colCount = shape[1];
                        const std::vector<double> original =
                            makeField(rowCount, colCount, kind, 31u * rowCount + colCount);
                        std::vector<double> reference = original;
                        std::vector<double> field = original;
                        diffractionStepOn(DiffractionPath::plain, scheme, &rowCount, &colCount, &parameters.position,
                                          &parameters.step, &parameters.coefficient, &parameters.spacing,
                                          reference.data());
                        diffractionStepOn(path, scheme, &rowCount, &colCount, &parameters.position, &parameters.step,
                                          &parameters.coefficient, &parameters.spacing, field.data());
                        const std::ptrdiff_t at = firstDifference(reference, field);
                        ASSERT_EQ(at, -1) << diffractionPathName(path)
                                          << (scheme == DiffractionScheme::implicit ? " implicit " : " Crank-Nicolson ")
                                          << parameters.name << " rowCount " << rowCount << " colCount " << colCount
                                          << ": row " << at % rowCount << " column " << at / rowCount;
                    }
}

// The staged march puts its block boundaries where a cache line of the
// field starts, so its first block depends on where the field lies: every
// offset from a 64-byte boundary, rows marched fewer than a line, a line, a
// block and each side of them, rowCount a multiple of 8 (every column starts
// at the same offset in its line) and not.
TEST(DiffractionFastPath, StagedPathAgreesWithPlainAtEveryFieldOffset) {
    constexpr std::int32_t B = diffractionStagedRows;
    const std::int32_t rowCounts[] = {3, 4, 9, 10, 11, 16, B + 1, B + 2, B + 3, B + 10, 2 * B + 8, 3 * B + 3, 104};
    const std::int32_t colCounts[] = {2, 9, 17};
    const double position = 0.25, step = 0.5, coefficient = 3.0, spacing = 0.5;
    for (const DiffractionScheme scheme : diffractionSchemes)
        for (const std::int32_t rowCount : rowCounts)
            for (const std::int32_t colCount : colCounts) {
                const std::vector<double> original = makeField(rowCount, colCount, FieldKind::specials, 7u * rowCount + colCount);
                std::vector<double> reference = original;
                diffractionStepOn(DiffractionPath::plain, scheme, &rowCount, &colCount, &position, &step, &coefficient,
                                  &spacing, reference.data());
                std::vector<double> storage(original.size() + 16);
                const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(storage.data());
                const std::size_t aligned = (64 - address % 64) % 64 / sizeof(double);
                for (std::size_t offset = 0; offset < 8; ++offset) {
                    double* field = storage.data() + aligned + offset;
                    std::copy(original.begin(), original.end(), field);
                    diffractionStepOn(DiffractionPath::staged, scheme, &rowCount, &colCount, &position, &step,
                                      &coefficient, &spacing, field);
                    const std::vector<double> staged(field, field + original.size());
                    EXPECT_EQ(firstDifference(reference, staged), -1)
                        << (scheme == DiffractionScheme::implicit ? "implicit " : "Crank-Nicolson ") << rowCount << " x "
                        << colCount << ", field at " << offset << " doubles past a 64-byte boundary";
                }
            }
}

// One block and a short one, two whole blocks, fewer rows than a block; and
// each side of the shapes that the kernel routines march staged.
TEST(DiffractionFastPath, KernelRoutinesMatchThePlainPath) {
    constexpr std::int32_t M = diffractionStagedRowMultiple;
    constexpr std::int32_t C = diffractionStagedMinColumns;
    const std::int32_t shapes[][2] = {{30, 21}, {2 * diffractionStagedRows + 2, 9}, {6, 2},     {M, C},
                                      {M, C - 1}, {M - 1, C},                       {M + 1, C}, {M + 4, C + 1},
                                      {2 * M, C}, {3 * M, C + 7},                    {2 * M + 4, C}};
    const double position = 0.25, step = 0.5, coefficient = 3.0, spacing = 0.5;
    for (const auto& shape : shapes) {
        const std::int32_t rowCount = shape[0];
        const std::int32_t colCount = shape[1];
        const std::vector<double> original = makeField(rowCount, colCount, FieldKind::specials, 3);
        for (const DiffractionScheme scheme : diffractionSchemes) {
            std::vector<double> reference = original;
            diffractionStepOn(DiffractionPath::plain, scheme, &rowCount, &colCount, &position, &step, &coefficient,
                              &spacing, reference.data());
            std::vector<double> field = original;
            (scheme == DiffractionScheme::implicit ? diffractionImplicitStep : diffractionCrankNicolsonStep)(
                &rowCount, &colCount, &position, &step, &coefficient, &spacing, field.data());
            EXPECT_EQ(firstDifference(reference, field), -1) << rowCount << " x " << colCount;
        }
    }
}

}  // namespace
}  // namespace beamstep
