#include "field_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace beamstep::testing {
namespace {

constexpr double relativeRounding = 1e-14;

// c = factorA*factorB/spacing^2; these give c = 1 and c = 4.
constexpr AbsorptionParameters cOne{1.0, 1.0, 1.0};
constexpr AbsorptionParameters cFour{2.0, 1.0, 2.0};

struct ColumnExample {
    const char* what;
    Absorption scheme;
    AbsorptionParameters parameters;
    Field column;
    Field expected;
    bool exactBits;  // otherwise to within rounding
};

// Distinct finite values, alternating in sign and growing, so that no row is
// the mean of its neighbours: a solve of this column changes every interior
// row, whatever the scheme. A column of NaNs alone could hide a write, since
// a NaN column solves back to its own bits on x86.
Field solvableColumn(std::size_t rowCount) {
    Field column(rowCount);
    for (std::size_t i = 0; i < rowCount; ++i) column[i] = (i % 2 ? -1.0 : 1.0) * (static_cast<double>(i) + 1.0);
    return column;
}

// The markers of the last column, which no call may write.
struct LastColumn {
    const char* what;
    Field (*make)(std::size_t rowCount);
};
const LastColumn lastColumns[] = {
    {"marked NaNs", [](std::size_t rowCount) { return Field(rowCount, markedNaN()); }},
    {"distinct finite values", solvableColumn},
};

// One column of the example, then a second (last) column of markers that
// must come back as they were; the result is compared by value or by bits.
TEST(Absorption, WorkedColumns) {
    const std::vector<ColumnExample> examples = {
        {"CN, one unknown, centre weight zero", Absorption::crankNicolson, cOne, {2, 3, 5}, {2, 1.75, 5}, true},
        {"CN, one unknown", Absorption::crankNicolson, {0.3, 1.0, 1.0}, {2, 3, 5},
         {2, ((0.3 * 0.5) * 2 + (1 - 0.3) * 3 + (0.3 * 0.5) * 5) / (1 + 0.3), 5}, true},
        {"implicit, one unknown", Absorption::implicit, {0.3, 1.0, 1.0}, {2, 3, 5}, {2, 3 / (1 + 2 * 0.3), 5}, true},
        {"CN, c = 1", Absorption::crankNicolson, cOne, {0, 1, 1, 1, 0}, {0, 3.0 / 7, 5.0 / 7, 3.0 / 7, 0}, false},
        {"CN, boundary rows feed the interior", Absorption::crankNicolson, cOne, {9, 1, 1, 1, 9}, {9, 3, 2, 3, 9}, false},
        // Not symmetric to the last bit: row 3 comes back one ulp below 3.
        {"CN, boundary rows, exact bits", Absorption::crankNicolson, cOne, {9, 1, 1, 1, 9},
         {9, 3, 2, std::nextafter(3.0, 0.0), 9}, true},
        {"CN, interior zero, one boundary row", Absorption::crankNicolson, cOne, {1, 0, 0, 0, 0},
         {1, 15.0 / 56, 1.0 / 14, 1.0 / 56, 0}, false},
        {"CN, c = 4 changes sign", Absorption::crankNicolson, cFour, {0, 1, 1, 1, 0},
         {0, -3.0 / 17, 1.0 / 17, -3.0 / 17, 0}, false},
        {"implicit, boundary rows count as zero", Absorption::implicit, cOne, {9, 1, 1, 1, 9},
         {9, 4.0 / 7, 5.0 / 7, 4.0 / 7, 9}, false},
        {"implicit, c = 4", Absorption::implicit, cFour, {0, 1, 1, 1, 0}, {0, 13.0 / 49, 17.0 / 49, 13.0 / 49, 0}, false},
        {"implicit, c = 1/3 via spacing", Absorption::implicit, {1.0, std::sqrt(3.0), 1.0}, {0, 3, 0},
         {0, 3 / (1 + 2 * (1.0 / (std::sqrt(3.0) * std::sqrt(3.0)))), 0}, true},
    };
    for (const ColumnExample& e : examples) {
        for (const LastColumn& marker : lastColumns) {
            SCOPED_TRACE(std::string(e.what) + ", last column of " + marker.what);
            const auto rowCount = static_cast<std::int32_t>(e.column.size());
            const Field markers = marker.make(e.column.size());
            Field field = e.column;
            field.insert(field.end(), markers.begin(), markers.end());
            run(e.scheme, rowCount, 2, e.parameters, field.data());

            const Field column(field.begin(), field.begin() + rowCount);
            const Field last(field.begin() + rowCount, field.end());
            EXPECT_EQ(bitDifference(markers, last), noDifference) << "last column was written";
            if (e.exactBits) {
                EXPECT_EQ(bitDifference(e.expected, column), noDifference);
            } else {
                for (std::int32_t i = 0; i < rowCount; ++i)
                    EXPECT_NEAR(column[i], e.expected[i], relativeRounding * std::fabs(e.expected[i])) << "row " << i;
            }
        }
    }
}

// The finite markers are what they claim: solved as a column, every interior row changes.
TEST(Absorption, FiniteMarkersChangeWhenSolved) {
    for (const Absorption scheme : {Absorption::implicit, Absorption::crankNicolson})
        for (const AbsorptionParameters& parameters :
             {cOne, cFour, AbsorptionParameters{0.3, 1.0, 1.0}, AbsorptionParameters{0.7, 0.9, 0.4}})
            for (const std::size_t rowCount : {3u, 5u, 9u}) {
                const Field markers = solvableColumn(rowCount);
                Field field = markers;
                field.resize(2 * rowCount, 0.0);
                run(scheme, static_cast<std::int32_t>(rowCount), 2, parameters, field.data());
                for (std::size_t i = 1; i + 1 < rowCount; ++i)
                    EXPECT_NE(field[i], markers[i])
                        << name(scheme) << " c = "
                        << parameters.factorA * parameters.factorB / (parameters.spacing * parameters.spacing)
                        << " row " << i << " of " << rowCount;
            }
}

class AbsorptionSchemes : public ::testing::TestWithParam<Absorption> {};
INSTANTIATE_TEST_SUITE_P(Both, AbsorptionSchemes, ::testing::Values(Absorption::implicit, Absorption::crankNicolson),
                         [](const auto& info) { return info.param == Absorption::implicit ? "Implicit" : "CrankNicolson"; });

constexpr std::int32_t rows = 9, cols = 5;
constexpr AbsorptionParameters moderate{0.7, 0.9, 0.4};

// Boundary rows and the last column hold NaN and infinities, a tail of marked
// NaNs follows the field: none of it may be written.
// The last column holds NaNs in one run and distinct finite values in another.
TEST_P(AbsorptionSchemes, BoundaryRowsLastColumnAndTailAreNeverWritten) {
    for (const bool finiteLastColumn : {false, true}) {
        SCOPED_TRACE(finiteLastColumn ? "finite last column" : "NaN last column");
        Field field = randomField(rows * cols + 4, 11);
        for (std::int32_t k = 0; k < cols; ++k) {
            at(field, rows, 0, k) = markedNaN(k);
            at(field, rows, rows - 1, k) = k % 2 ? std::numeric_limits<double>::infinity() : -0.0;
        }
        const Field finite = solvableColumn(rows);
        for (std::int32_t i = 0; i < rows; ++i) at(field, rows, i, cols - 1) = finiteLastColumn ? finite[i] : markedNaN(100 + i);
        for (std::size_t i = rows * cols; i < field.size(); ++i) field[i] = markedNaN(200 + i);
        const Field before = field;
        run(GetParam(), rows, cols, moderate, field.data());
        for (std::int32_t k = 0; k < cols; ++k) {
            EXPECT_EQ(bitsOf(at(field, rows, 0, k)), bitsOf(before[k * rows]));
            EXPECT_EQ(bitsOf(at(field, rows, rows - 1, k)), bitsOf(before[rows - 1 + k * rows]));
        }
        EXPECT_EQ(bitDifference(Field(before.begin() + (cols - 1) * rows, before.end()),
                                Field(field.begin() + (cols - 1) * rows, field.end())),
                  noDifference);
    }
}

// The last column never feeds any other: changing it changes nothing else.
TEST_P(AbsorptionSchemes, LastColumnTakesNoPart) {
    Field a = randomField(rows * cols, 12);
    Field b = a;
    for (std::int32_t i = 0; i < rows; ++i) at(b, rows, i, cols - 1) = markedNaN(i);
    run(GetParam(), rows, cols, moderate, a.data());
    run(GetParam(), rows, cols, moderate, b.data());
    EXPECT_EQ(bitDifference(Field(a.begin(), a.begin() + (cols - 1) * rows), Field(b.begin(), b.begin() + (cols - 1) * rows)),
              noDifference);
}

// Each column's result depends on that column alone: solved inside a wide
// field or on its own, the bits agree.
TEST_P(AbsorptionSchemes, ColumnsAreIndependent) {
    const Field original = randomField(rows * cols, 13);
    Field whole = original;
    run(GetParam(), rows, cols, moderate, whole.data());
    for (std::int32_t j = 0; j < cols - 1; ++j) {
        Field alone(original.begin() + j * rows, original.begin() + (j + 1) * rows);
        alone.resize(2 * rows, 0.0);
        run(GetParam(), rows, 2, moderate, alone.data());
        EXPECT_EQ(bitDifference(Field(alone.begin(), alone.begin() + rows),
                                Field(whole.begin() + j * rows, whole.begin() + (j + 1) * rows)),
                  noDifference)
            << "column " << j;
    }
}

// Crank-Nicolson reads the boundary rows, implicit does not.
TEST_P(AbsorptionSchemes, BoundaryRowsFeedOnlyTheCrankNicolsonInterior) {
    Field a = randomField(rows * 2, 14);
    Field b = a;
    b[0] += 1.0;
    b[rows - 1] = markedNaN();
    run(GetParam(), rows, 2, moderate, a.data());
    run(GetParam(), rows, 2, moderate, b.data());
    const Field interiorA(a.begin() + 1, a.begin() + rows - 1), interiorB(b.begin() + 1, b.begin() + rows - 1);
    if (GetParam() == Absorption::implicit) {
        EXPECT_EQ(bitDifference(interiorA, interiorB), noDifference);
    } else {
        for (double x : interiorB) EXPECT_TRUE(std::isnan(x));
    }
}

TEST_P(AbsorptionSchemes, ZeroMeshRatioKeepsEveryValue) {
    for (const AbsorptionParameters parameters :
         {AbsorptionParameters{0.0, 2.0, 5.0}, AbsorptionParameters{3.0, 0.5, 0.0}}) {
        Field field = randomField(rows * cols, 15);
        field[3] = -0.0;  // comes back as +0: equal in value
        const Field before = field;
        run(GetParam(), rows, cols, parameters, field.data());
        for (std::size_t i = 0; i < field.size(); ++i) EXPECT_EQ(field[i], before[i]) << i;
    }
}

// Only the product factorA*factorB and the square of spacing enter.
TEST_P(AbsorptionSchemes, ExchangedFactorsAndNegatedSpacingGiveTheSameBits) {
    const Field original = randomField(rows * cols, 16);
    Field reference = original, exchanged = original, negated = original;
    run(GetParam(), rows, cols, {0.3, 0.7, 1.9}, reference.data());
    run(GetParam(), rows, cols, {1.9, 0.7, 0.3}, exchanged.data());
    run(GetParam(), rows, cols, {0.3, -0.7, 1.9}, negated.data());
    EXPECT_EQ(bitDifference(reference, exchanged), noDifference);
    EXPECT_EQ(bitDifference(reference, negated), noDifference);
}

TEST_P(AbsorptionSchemes, ZeroSpacingGivesNaNInterior) {
    Field field = randomField(rows * 2, 17);
    run(GetParam(), rows, 2, {1.0, 0.0, 1.0}, field.data());
    for (std::int32_t i = 1; i < rows - 1; ++i) EXPECT_TRUE(std::isnan(field[i])) << i;
}

TEST(AbsorptionImplicit, InfiniteMeshRatioWithOneUnknownGivesZero) {
    Field field{1.0, 5.0, 1.0, 0.0, 0.0, 0.0};
    run(Absorption::implicit, 3, 2, {1.0, 0.0, 1.0}, field.data());
    EXPECT_EQ(field[1], 0.0);
}

TEST(AbsorptionImplicit, NonNegativeInteriorStaysNonNegative) {
    for (const double c : {0.01, 0.5, 3.0, 250.0}) {
        Field field = randomField(31 * 4, 19, 0.0, 1.0);
        for (std::int32_t k = 0; k < 4; ++k) at(field, 31, 0, k) = at(field, 31, 30, k) = -5.0;
        run(Absorption::implicit, 31, 4, {c, 1.0, 1.0}, field.data());
        for (std::int32_t k = 0; k < 3; ++k)
            for (std::int32_t i = 1; i < 30; ++i) EXPECT_GE(at(field, 31, i, k), 0.0) << "c " << c;
    }
}

TEST(AbsorptionImplicit, ZeroInteriorStaysZeroWhateverTheBoundary) {
    Field field(rows * 2, 0.0);
    field[0] = 7.0;
    field[rows - 1] = markedNaN();
    run(Absorption::implicit, rows, 2, moderate, field.data());
    for (std::int32_t i = 1; i < rows - 1; ++i) EXPECT_EQ(field[i], 0.0);
}

}  // namespace
}  // namespace beamstep::testing
