/*
 * Marches small column-major fields in place with the implicit and the Crank-Nicolson diffraction
 * scheme, and checks the outcome against worked fractions, a scalar recurrence and properties of
 * the march. The unknowns are rows 1 to rowCount-2 of columns 0 to colCount-2; the outer rows and
 * the last column must come back unchanged. Because run overwrites its field, tests that need the
 * input afterwards keep a copy or rebuild it. Comparison is mostly by bits; only the worked
 * fractions get a tolerance.
 */
#include "field_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace beamstep::testing {
namespace {

// Multiplied by the expected value where it is used, so expected values must be positive: a
// negative tolerance would fail the comparison.
constexpr double relativeRounding = 1e-14;

// Rows (7,7,7), (1,0,5), (0,2,5), (9,9,9) of a 4 x 3 field, column-major.
Field workedField() { return {7, 1, 0, 9, 7, 0, 2, 9, 7, 5, 5, 9}; }

struct WorkedMarch {
    const char* what;
    Diffraction scheme;
    DiffractionParameters parameters;  // chosen so that the mesh ratio is 1
    // Expected results at columns 0 and 1. Row 2 builds on row 1, which shows in the denominators:
    // 59 * 59 = 3481 and 179 * 179 = 32041.
    double row1[2], row2[2];
};

TEST(Diffraction, WorkedMarches) {
    const std::vector<WorkedMarch> marches = {
        {"implicit", Diffraction::implicit, {0.5, 1.0, 6.25, 1.0}, {40.0 / 59, 2.0 / 59}, {432.0 / 3481, 5780.0 / 3481}},
        {"Crank-Nicolson", Diffraction::crankNicolson, {0.5, 1.0, 4.0, 1.0}, {109.0 / 179, 8.0 / 179},
         {3264.0 / 32041, 52478.0 / 32041}},
    };
    for (const WorkedMarch& w : marches) {
        SCOPED_TRACE(w.what);
        Field field = workedField();
        run(w.scheme, 4, 3, w.parameters, field.data());
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(at(field, 4, 1, k), w.row1[k], relativeRounding * w.row1[k]);
            EXPECT_NEAR(at(field, 4, 2, k), w.row2[k], relativeRounding * w.row2[k]);
        }
        // Of the 12 entries, only 1, 2, 5 and 6 are unknowns (rows 1 and 2 of columns 0 and 1);
        // the other eight must keep their bits.
        const Field before = workedField();
        for (const std::size_t untouched : {0u, 3u, 4u, 7u, 8u, 9u, 10u, 11u}) EXPECT_EQ(bitsOf(field[untouched]), bitsOf(before[untouched]));
    }
}

TEST(Diffraction, MeshRatiosOfTheWorkedMarchesAreOne) {
    EXPECT_EQ(diffractionImplicitMeshRatio(0.5, 1.0, 6.25, 1.0), 1.0);
    EXPECT_EQ(diffractionCrankNicolsonMeshRatio(0.5, 1.0, 4.0, 1.0), 1.0);
    // The geometric factor: at the step's end, and at its midpoint.
    EXPECT_EQ(diffractionImplicitMeshRatio(1.0, 2.0, 8.0, 0.5), 16.0 / (0.25 * 16.0));
    // Both expected quotients read as step * coefficient = 16 over spacing squared = 0.25 times a
    // squared factor: 1 + 1 + 2 = 4 at the step's end, 1 + 1 + 2/2 = 3 at its midpoint.
    EXPECT_EQ(diffractionCrankNicolsonMeshRatio(1.0, 2.0, 8.0, 0.5), 16.0 / (0.25 * 9.0));
}

// With one unknown per row (the axis), each row is a scalar update through
// the running sum of the rows before it.
TEST(Diffraction, AxisOnlyRowsFollowTheScalarUpdate) {
    constexpr std::int32_t rowCount = 7;
    const DiffractionParameters parameters{0.25, 0.5, 3.0, 0.75};
    const Field original = randomField(rowCount * 2, 21);

    Field implicit = original;
    run(Diffraction::implicit, rowCount, 2, parameters, implicit.data());
    Field crankNicolson = original;
    run(Diffraction::crankNicolson, rowCount, 2, parameters, crankNicolson.data());

    const double g = 2.0 / diffractionImplicitMeshRatio(parameters.position, parameters.step, parameters.coefficient,
                                                        parameters.spacing);
    const double hc = diffractionCrankNicolsonMeshRatio(parameters.position, parameters.step, parameters.coefficient,
                                                        parameters.spacing);
    const double o = 2.0 / hc, w = 4.0 / hc;
    double sumImplicit = 0.0, sumCrankNicolson = 0.0;
    for (std::int32_t m = 1; m < rowCount - 1; ++m) {
        // The result is compared by bits, so the grouping matters: an algebraically equal form may
        // round differently. With g = 2 and original values 1, 0 the rows become 2/3 and then
        // (-4/3)/3 = -4/9.
        const double next = ((-2.0 * sumImplicit + 0.0 * 0.0) + g * original[m]) / (g + 1.0);
        EXPECT_EQ(bitsOf(implicit[m]), bitsOf(next)) << "row " << m;
        sumImplicit = sumImplicit + next;

        // Here the unknown is the old value plus the new one, so the field gets solution -
        // original while the running sum takes the whole solution. With o = 2, w = 4 and original
        // values 1, 0 the solutions are 1.6 and -0.64, and the field gets 0.6 and -0.64.
        const double solution = ((-1.0 * sumCrankNicolson + 0.0 * 0.0) + w * original[m]) / (o + 0.5);
        EXPECT_EQ(bitsOf(crankNicolson[m]), bitsOf(solution - original[m])) << "row " << m;
        sumCrankNicolson = sumCrankNicolson + solution;
    }
    EXPECT_EQ(bitDifference(Field(original.begin() + rowCount, original.end()),
                            Field(implicit.begin() + rowCount, implicit.end())),
              noDifference);
    EXPECT_EQ(bitDifference(Field(original.begin() + rowCount, original.end()),
                            Field(crankNicolson.begin() + rowCount, crankNicolson.end())),
              noDifference);
}

class DiffractionSchemes : public ::testing::TestWithParam<Diffraction> {};
// The generator spells the names without a hyphen, which test names may not contain.
INSTANTIATE_TEST_SUITE_P(Both, DiffractionSchemes, ::testing::Values(Diffraction::implicit, Diffraction::crankNicolson),
                         [](const auto& info) { return info.param == Diffraction::implicit ? "Implicit" : "CrankNicolson"; });

constexpr std::int32_t rows = 8, cols = 6;
constexpr DiffractionParameters moderate{0.3, 0.2, 2.5, 0.4};

// Copies out just the unknowns, column by column, so two runs can be compared whatever their edges
// hold.
Field interior(const Field& field, std::int32_t rowCount, std::int32_t colCount) {
    Field values;
    for (std::int32_t k = 0; k < colCount - 1; ++k)
        for (std::int32_t m = 1; m < rowCount - 1; ++m) values.push_back(field[m + k * rowCount]);
    return values;
}

// Rows 0 and rowCount-1, column colCount-1 and a tail hold NaN and infinities:
// they come back bit for bit and the interior is as if they held anything else.
// The last column holds NaNs in one run and distinct finite values (which a
// solve could not leave as they are) in another.
TEST_P(DiffractionSchemes, EdgesAndTailAreNeitherWrittenNorFelt) {
    for (const bool finiteLastColumn : {false, true}) {
        SCOPED_TRACE(finiteLastColumn ? "finite last column" : "NaN last column");
        Field plain = randomField(rows * cols + 5, 22);
        Field poisoned = plain;
        for (std::int32_t k = 0; k < cols; ++k) {
            at(poisoned, rows, 0, k) = markedNaN(k);
            at(poisoned, rows, rows - 1, k) = k % 2 ? -std::numeric_limits<double>::infinity() : markedNaN(50 + k);
        }
        for (std::int32_t m = 0; m < rows; ++m)
            at(poisoned, rows, m, cols - 1) = finiteLastColumn ? (m % 2 ? -1.0 : 1.0) * (m + 1.0) : markedNaN(100 + m);
        for (std::size_t i = rows * cols; i < poisoned.size(); ++i) poisoned[i] = markedNaN(200 + i);
        const Field before = poisoned;

        run(GetParam(), rows, cols, moderate, plain.data());
        run(GetParam(), rows, cols, moderate, poisoned.data());
        EXPECT_EQ(bitDifference(interior(plain, rows, cols), interior(poisoned, rows, cols)), noDifference);
        for (std::size_t i = 0; i < poisoned.size(); ++i) {
            const std::ptrdiff_t m = static_cast<std::ptrdiff_t>(i % rows), k = static_cast<std::ptrdiff_t>(i / rows);
            // The tail needs its own test: index 49 gives m = 1 and k = 6, which none of the other
            // three conditions catches.
            const bool edge = i >= std::size_t{rows * cols} || m == 0 || m == rows - 1 || k == cols - 1;
            if (edge) {
                EXPECT_EQ(bitsOf(poisoned[i]), bitsOf(before[i])) << "index " << i;
            }
        }
    }
}

// Row m depends only on rows 1 .. m: changing row r changes no earlier row,
// and does change a later one.
TEST_P(DiffractionSchemes, RowsDependOnlyOnThemselvesAndEarlierRows) {
    const Field original = randomField(rows * cols, 23);
    Field reference = original;
    run(GetParam(), rows, cols, moderate, reference.data());
    for (std::int32_t changed = 1; changed < rows - 1; ++changed) {
        Field field = original;
        at(field, rows, changed, 1) += 0.5;
        run(GetParam(), rows, cols, moderate, field.data());
        for (std::int32_t m = 1; m < changed; ++m)
            for (std::int32_t k = 0; k < cols - 1; ++k)
                EXPECT_EQ(bitsOf(at(field, rows, m, k)), bitsOf(at(reference, rows, m, k))) << "row " << m << " after changing " << changed;
        // The last interior row has no later row to influence. Elsewhere the change was made in
        // column 1 and is looked for in column 0 of the next row, so it must also have crossed
        // columns.
        if (changed + 1 < rows - 1) {
            EXPECT_NE(at(field, rows, changed + 1, 0), at(reference, rows, changed + 1, 0));
        }
    }
}

TEST_P(DiffractionSchemes, ZeroInteriorStaysZero) {
    Field field(rows * cols, 0.0);
    // Nonzero edges make the check meaningful: if either scheme read them, the interior would not
    // stay zero.
    for (std::int32_t k = 0; k < cols; ++k) at(field, rows, 0, k) = at(field, rows, rows - 1, k) = 3.0;
    for (std::int32_t m = 0; m < rows; ++m) at(field, rows, m, cols - 1) = -2.0;
    run(GetParam(), rows, cols, moderate, field.data());
    for (double x : interior(field, rows, cols)) EXPECT_EQ(x, 0.0);
}

}  // namespace
}  // namespace beamstep::testing
