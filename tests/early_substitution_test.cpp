// Tall fields solve each chunk of rows early, from bounds that pin the back
// substitution down before the chunks below are solved. Forced here on small
// fields (chunks of aheadTestChunkRows), every lanes path against the plain
// one, bit for bit (a NaN arithmetic makes only as a NaN): fields where the
// bounds meet, where they never do (zeros, huge values), and non-finite
// values below, inside and above a chunk, which the back pass proper must
// carry through chunks already solved early.
#include "absorption/absorption_paths.h"
#include "tests/support/bits.h"
#include "tests/support/fields.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace beamstep {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

enum class Field {
    smooth,          // a pulse with noise on it: the bounds meet in every chunk
    nonFiniteBelow,  // NaN, +Inf, -Inf low in a few columns: their solutions are non-finite above
    nonFiniteInside, // NaN and Inf inside one chunk of a column: that chunk is not solved early
    zeros,           // whole columns and long stretches of zeros: the runs never meet there
    extremes,        // huge values (up to DBL_MAX) and subnormal ones
};

std::vector<double> makeField(std::int32_t rowCount, std::int32_t colCount, Field kind) {
    std::vector<double> field(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(colCount));
    testing::Random noise(static_cast<std::uint64_t>(rowCount + 7 * colCount));
    const auto at = [&](std::int32_t i, std::int32_t j) -> double& {
        return field[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(rowCount)];
    };
    for (std::int32_t j = 0; j < colCount; ++j)
        for (std::int32_t i = 0; i < rowCount; ++i) {
            const double t = (i - rowCount * 0.4) / (rowCount * 0.1);
            at(i, j) = std::exp(-t * t) * std::sin(0.05 * i + j) + 0.01 * noise.between(-0.5, 0.5);
        }
    const std::int32_t last = rowCount - 1;
    switch (kind) {
    case Field::smooth:
        break;
    case Field::nonFiniteBelow:
        at(last - 40, 0) = nan;
        at(last - 3000, 1 % colCount) = inf;
        if (colCount > 3) at(last - 2100, 3) = -inf;
        break;
    case Field::nonFiniteInside:
        at(5000, 0) = nan;
        if (colCount > 2) at(6000, 2) = inf;
        break;
    case Field::zeros:
        for (std::int32_t i = 0; i < rowCount; ++i) at(i, 0) = 0.0;
        if (colCount > 2)
            for (std::int32_t i = 3000; i < 9000 && i < rowCount; ++i) at(i, 2) = 0.0;
        break;
    case Field::extremes:
        for (std::int32_t i = 0; i < rowCount; ++i) {
            at(i, 0) *= 1e307;
            if (colCount > 2) at(i, 2) *= 1e-310;
        }
        at(rowCount / 2, colCount - 1) = DBL_MAX;
        at(rowCount / 2 + 1, colCount - 1) = -DBL_MAX;
        break;
    }
    return field;
}

const char* fieldName(Field kind) {
    switch (kind) {
    case Field::smooth: return "smooth";
    case Field::nonFiniteBelow: return "non-finite below";
    case Field::nonFiniteInside: return "non-finite inside";
    case Field::zeros: return "zeros";
    case Field::extremes: return "extremes";
    }
    return "?";
}

struct MeshRatio {
    const char* name;
    double factorA, spacing, factorB;
};

// c = 0.05 and 0.5 (fast contraction), c = 2 (Crank-Nicolson's off-diagonal
// is -1), c = 4 (slower); c = 1000 contracts too slowly to solve ahead.
const MeshRatio meshRatios[] = {
    {"c=0.05", 0.05, 1.0, 1.0}, {"c=0.5", 0.5, 1.0, 1.0}, {"c=2", 2.0, 1.0, 1.0},
    {"c=4", 2.0, -1.0, 2.0},    {"c=1000", 10.0, 0.1, 1.0},
};

// Two chunks solved early and a last one (chunks of 4096 rows); one column,
// narrow last groups, whole groups and more; row counts that move the first
// block's start.
const std::int32_t shapes[][2] = {{12000, 2}, {12003, 4}, {8197, 6}, {12301, 17}, {9000, 18}, {8200, 33}, {8203, 40}};

std::vector<AbsorptionPath> fastPaths() {
    std::vector<AbsorptionPath> paths;
    for (const AbsorptionPath path : {AbsorptionPath::lanes128, AbsorptionPath::lanes256})
        if (absorptionPathAvailable(path)) paths.push_back(path);
    return paths;
}

TEST(EarlySubstitution, GivesThePlainPathsBits) {
    for (const AbsorptionScheme scheme : {AbsorptionScheme::implicit, AbsorptionScheme::crankNicolson})
        for (const auto& shape : shapes)
            for (const Field kind : {Field::smooth, Field::nonFiniteBelow, Field::nonFiniteInside, Field::zeros,
                                     Field::extremes})
                for (const MeshRatio& c : meshRatios) {
                    std::int32_t rowCount = shape[0];
                    std::int32_t colCount = shape[1];
                    const std::vector<double> original = makeField(rowCount, colCount, kind);
                    std::vector<double> reference = original;
                    absorptionStepOn(AbsorptionPath::plain, scheme, &rowCount, &colCount, &c.factorA, &c.spacing,
                                     &c.factorB, reference.data());
                    for (const AbsorptionPath path : fastPaths()) {
                        std::vector<double> field = original;
                        absorptionStepOn(path, scheme, SweepPlace::fieldInChunks, &rowCount, &colCount, &c.factorA,
                                         &c.spacing, &c.factorB, field.data());
                        const std::ptrdiff_t differ =
                            testing::firstDifference(reference, field, testing::NaNs::anyMatches);
                        ASSERT_EQ(differ, testing::noDifferenceIndex)
                            << (path == AbsorptionPath::lanes256 ? "lanes256" : "lanes128")
                            << (scheme == AbsorptionScheme::implicit ? " implicit " : " Crank-Nicolson ") << c.name
                            << " " << fieldName(kind) << " rowCount " << rowCount << " colCount " << colCount
                            << ": row " << differ % rowCount << " column " << differ / rowCount << " plain "
                            << reference[differ] << " fast " << field[differ];
                    }
                }
}

}  // namespace
}  // namespace beamstep
