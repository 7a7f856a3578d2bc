// Each kernel reads its real parameters once on entry, so a parameter that
// points into the field itself gives the same result as a copy of its value.
#include "field_support.h"

#include <gtest/gtest.h>

namespace beamstep::testing {
namespace {

constexpr std::int32_t rows = 6, cols = 4;

Field aliasedField() {
    Field field = randomField(rows * cols, 31, 0.2, 0.9);
    return field;
}

TEST(ParameterAliasing, AbsorptionParametersInsideTheFieldActAsCopies) {
    for (const Absorption scheme : {Absorption::implicit, Absorption::crankNicolson}) {
        SCOPED_TRACE(name(scheme));
        Field aliased = aliasedField();
        Field copied = aliased;
        // factorA and factorB point at interior elements that the step overwrites.
        const double factorA = copied[1], spacing = copied[rows + 2], factorB = copied[2 * rows + 3];
        run(scheme, rows, cols, {factorA, spacing, factorB}, copied.data());
        const std::int32_t r = rows, c = cols;
        double* f = aliased.data();
        if (scheme == Absorption::implicit)
            absorptionImplicitStep(&r, &c, f + 1, f + rows + 2, f + 2 * rows + 3, f);
        else
            absorptionCrankNicolsonStep(&r, &c, f + 1, f + rows + 2, f + 2 * rows + 3, f);
        EXPECT_TRUE(sameBits(copied, aliased));
    }
}

TEST(ParameterAliasing, DiffractionParametersInsideTheFieldActAsCopies) {
    for (const Diffraction scheme : {Diffraction::implicit, Diffraction::crankNicolson}) {
        SCOPED_TRACE(name(scheme));
        Field aliased = aliasedField();
        Field copied = aliased;
        const double position = copied[1], step = copied[2], coefficient = copied[rows + 1], spacing = copied[rows + 3];
        run(scheme, rows, cols, {position, step, coefficient, spacing}, copied.data());
        const std::int32_t r = rows, c = cols;
        double* f = aliased.data();
        if (scheme == Diffraction::implicit)
            diffractionImplicitStep(&r, &c, f + 1, f + 2, f + rows + 1, f + rows + 3, f);
        else
            diffractionCrankNicolsonStep(&r, &c, f + 1, f + 2, f + rows + 1, f + rows + 3, f);
        EXPECT_TRUE(sameBits(copied, aliased));
    }
}

}  // namespace
}  // namespace beamstep::testing
