// The relaxation step against its definition (a dense solve in long double),
// against the absorption kernels it must reproduce bit for bit when the
// relaxation time is zero, and what it must leave untouched.
#include "dense_reference.h"
#include "field_support.h"
#include "relaxation/relaxation_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace beamstep::testing {
namespace {

struct RelaxationParameters {
    double strength = 0.5, relaxationTime = 1.0, spacing = 0.25, step = 0.1, implicitWeight = 0.5;
};

void runRelaxation(std::int32_t rowCount, std::int32_t colCount, RelaxationParameters p, double* field) {
    relaxationStep(&rowCount, &colCount, &p.strength, &p.relaxationTime, &p.spacing, &p.step, &p.implicitWeight,
                   field);
}

// (1 + theta D1)(x - v) = step C D2 (w x + (1-w) v) for one column, solved
// densely from the definition: the implicit side takes the boundary rows as
// zero, the explicit side reads them.
std::vector<long double> referenceColumn(const double* column, std::ptrdiff_t rowCount, RelaxationParameters p) {
    const std::ptrdiff_t n = rowCount - 2;
    const long double a = static_cast<long double>(p.strength) * p.step / (static_cast<long double>(p.spacing) * p.spacing);
    const long double s = static_cast<long double>(p.relaxationTime) / (2.0L * p.spacing);
    const long double w = p.implicitWeight;
    DenseSystem system(static_cast<std::size_t>(n));
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const auto row = static_cast<std::size_t>(k);
        system.matrix(row, row) = 1.0L + 2.0L * w * a;
        if (k > 0) system.matrix(row, row - 1) = -s - w * a;
        if (k + 1 < n) system.matrix(row, row + 1) = s - w * a;
        const long double below = column[k], centre = column[k + 1], above = column[k + 2];
        system.rhs(row) = centre + s * (above - below) + (1.0L - w) * a * (above - 2.0L * centre + below);
    }
    return system.solve();
}

// theta/(2 dtau) from 0 to 2000, diffusion ratios from 0 to 8, the
// Crank-Nicolson, backward-Euler and an intermediate weight.
TEST(Relaxation, AgreesWithTheDenseDefinition) {
    const double times[] = {0.0, 0.125, 0.25, 2.5, 250.0, 500.0};
    const double strengths[] = {0.0, 0.3, 5.0, 20.0};
    const double weights[] = {0.5, 0.75, 1.0};
    const std::int32_t rowCount = 41;
    const std::int32_t colCount = 3;
    for (double time : times) {
        for (double strength : strengths) {
            for (double weight : weights) {
                const RelaxationParameters p{strength, time, 0.25, 0.1, weight};
                Field field = randomField(static_cast<std::size_t>(rowCount) * colCount, 7);
                const Field before = field;
                runRelaxation(rowCount, colCount, p, field.data());
                for (std::ptrdiff_t j = 0; j + 1 < colCount; ++j) {
                    const std::vector<long double> expected = referenceColumn(before.data() + j * rowCount, rowCount, p);
                    long double scale = 1;
                    for (long double x : expected) scale = std::fmax(scale, std::fabs(x));
                    for (std::ptrdiff_t k = 0; k < rowCount - 2; ++k) {
                        const double got = field[static_cast<std::size_t>(k + 1 + j * rowCount)];
                        EXPECT_NEAR(got, static_cast<double>(expected[static_cast<std::size_t>(k)]),
                                    1e-12 * static_cast<double>(scale))
                            << "theta " << time << ", C " << strength << ", w " << weight << ", row " << k + 1
                            << ", column " << j;
                    }
                }
            }
        }
    }
}

// Relaxation time 0 is thermoviscous diffusion with c = C*step/dtau^2: the
// Crank-Nicolson weight gives Mullotane's bits, the backward-Euler weight
// Mullrok's (on a field without signed zeros, whose sum 0*v + v may flip).
TEST(Relaxation, ZeroRelaxationTimeIsTheAbsorptionStepBitForBit) {
    struct Case {
        double implicitWeight;
        Absorption scheme;
    };
    const Case cases[] = {{0.5, Absorption::crankNicolson}, {1.0, Absorption::implicit}};
    const std::int32_t shapes[][2] = {{3, 2}, {5, 4}, {64, 7}, {517, 3}, {300, 40}};
    const double strengths[] = {0.3, 1.0, 7.5};
    for (const Case& c : cases) {
        for (const auto& shape : shapes) {
            for (double strength : strengths) {
                const std::size_t count = static_cast<std::size_t>(shape[0]) * static_cast<std::size_t>(shape[1]);
                Field relaxed = randomField(count, 11);
                Field absorbed = relaxed;
                runRelaxation(shape[0], shape[1], {strength, 0.0, 0.125, 0.2, c.implicitWeight}, relaxed.data());
                run(c.scheme, shape[0], shape[1], {strength, 0.125, 0.2}, absorbed.data());
                EXPECT_EQ(bitDifference(absorbed, relaxed), noDifference)
                    << name(c.scheme) << " " << shape[0] << "x" << shape[1] << ", C " << strength;
            }
        }
    }
}

// Rows 0 and rowCount-1, the last column and everything past rowCount*colCount
// keep their bits; a column's result depends on that column alone.
TEST(Relaxation, WritesOnlyTheInteriorOfEachColumnFromThatColumn) {
    const std::int32_t rowCount = 33;
    const std::int32_t colCount = 4;
    const std::size_t count = static_cast<std::size_t>(rowCount) * colCount;
    const RelaxationParameters p{2.0, 40.0, 0.125, 0.05, 0.5};
    Field field = randomField(count + 5, 3);
    for (std::size_t i = count - static_cast<std::size_t>(rowCount); i < count + 5; ++i) field[i] = markedNaN();
    const Field before = field;
    runRelaxation(rowCount, colCount, p, field.data());
    for (std::ptrdiff_t j = 0; j < colCount; ++j) {
        EXPECT_EQ(bitsOf(field[static_cast<std::size_t>(j * rowCount)]), bitsOf(before[static_cast<std::size_t>(j * rowCount)]));
        EXPECT_EQ(bitsOf(field[static_cast<std::size_t>(rowCount - 1 + j * rowCount)]),
                  bitsOf(before[static_cast<std::size_t>(rowCount - 1 + j * rowCount)]));
    }
    for (std::size_t i = count - static_cast<std::size_t>(rowCount); i < count + 5; ++i)
        EXPECT_EQ(bitsOf(field[i]), bitsOf(markedNaN())) << "index " << i;
    // Column 1 alone, as a field of two columns, gives the same bits.
    Field alone(before.begin() + rowCount, before.begin() + 3 * rowCount);
    runRelaxation(rowCount, 2, p, alone.data());
    for (std::ptrdiff_t i = 0; i < rowCount; ++i)
        EXPECT_EQ(bitsOf(alone[static_cast<std::size_t>(i)]), bitsOf(field[static_cast<std::size_t>(i + rowCount)])) << "row " << i;
}

// Without diffusion (C = 0) the step is (1 + theta D1)(x - v) = 0: a field
// with quiet boundary rows stays what it was, to within rounding.
TEST(Relaxation, NoStrengthLeavesAQuietColumnAsItWas) {
    const std::int32_t rowCount = 50;
    for (double time : {0.5, 10.0, 1000.0}) {
        Field field = randomField(static_cast<std::size_t>(rowCount) * 2, 5);
        field[0] = 0.0;
        field[static_cast<std::size_t>(rowCount - 1)] = 0.0;
        const Field before = field;
        runRelaxation(rowCount, 2, {0.0, time, 0.1, 0.3, 0.5}, field.data());
        for (std::ptrdiff_t i = 0; i < rowCount; ++i)
            EXPECT_NEAR(field[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)], 1e-12 * (1 + time)) << "theta " << time << ", row " << i;
    }
}

// Every lanes path against the plain path, bit for bit: shapes on each side
// of the block (64 unknowns), the vector widths (2, 4) and the group widths
// (8, 16 columns), fields with large and tiny values, a NaN and an infinity.
TEST(Relaxation, EveryPathGivesThePlainBits) {
    const std::int32_t rowCounts[] = {3, 4, 5, 6, 7, 65, 66, 67, 69, 130, 131, 1027};
    const std::int32_t colCounts[] = {2, 3, 4, 5, 9, 10, 16, 17, 18, 33};
    const RelaxationParameters parameters[] = {
        {0.5, 0.16, 0.157, 0.01, 0.5}, {3.0, 300.0, 0.157, 0.2, 0.5}, {0.05, 15.0, 0.1, 0.3, 1.0},
        {2.0, 0.0, 0.25, 0.1, 0.75}};
    const RelaxationPath paths[] = {RelaxationPath::lanes128, RelaxationPath::lanes256};
    for (RelaxationPath path : paths) {
        if (!relaxationPathAvailable(path)) continue;
        for (std::int32_t rowCount : rowCounts) {
            for (std::int32_t colCount : colCounts) {
                for (const RelaxationParameters& p : parameters) {
                    const std::size_t count = static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(colCount);
                    Field plain = randomField(count + 3, static_cast<std::uint32_t>(rowCount * 31 + colCount), -1e3, 1e3);
                    plain[count / 2] *= 1e-300;
                    if (colCount > 3) {
                        plain[static_cast<std::size_t>(rowCount + 1)] = markedNaN();
                        plain[static_cast<std::size_t>(2 * rowCount + rowCount / 2)] = -HUGE_VAL;
                    }
                    Field lanes = plain;
                    relaxationStepOn(RelaxationPath::plain, &rowCount, &colCount, &p.strength, &p.relaxationTime,
                                     &p.spacing, &p.step, &p.implicitWeight, plain.data());
                    relaxationStepOn(path, &rowCount, &colCount, &p.strength, &p.relaxationTime, &p.spacing,
                                     &p.step, &p.implicitWeight, lanes.data());
                    ASSERT_EQ(bitDifference(plain, lanes, NaNs::anyMatches), noDifference)
                        << (path == RelaxationPath::lanes256 ? "lanes256 " : "lanes128 ") << rowCount << "x"
                        << colCount << ", theta " << p.relaxationTime << ", w " << p.implicitWeight;
                }
            }
        }
    }
}

// A call with no unknowns leaves the field alone.
TEST(Relaxation, NoUnknownsNoChange) {
    const std::int32_t shapes[][2] = {{2, 5}, {1, 5}, {0, 5}, {5, 1}, {5, 0}, {-3, 4}};
    for (const auto& shape : shapes) {
        Field field = randomField(32, 2);
        const Field before = field;
        runRelaxation(shape[0], shape[1], {}, field.data());
        EXPECT_EQ(bitDifference(before, field), noDifference) << shape[0] << "x" << shape[1];
    }
}

}  // namespace
}  // namespace beamstep::testing
