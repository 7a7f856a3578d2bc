// Helpers shared by the kernel tests: calling a kernel by value, and naming
// a field's elements (the bits and the fields themselves: tests/support/).
#pragma once

#include "core/kernels.h"
#include "tests/support/bits.h"
#include "tests/support/fields.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace beamstep::testing {

// Lets a test choose a scheme by enum and pass sizes and parameters as plain values, although the
// kernel routines take them by address. The enum's type selects the run overload and its value the
// routine, which updates the field in place, so a test that compares before and after must copy
// the field first.
enum class Absorption { implicit, crankNicolson };
enum class Diffraction { implicit, crankNicolson };

inline const char* name(Absorption scheme) { return scheme == Absorption::implicit ? "implicit" : "Crank-Nicolson"; }
inline const char* name(Diffraction scheme) { return scheme == Diffraction::implicit ? "implicit" : "Crank-Nicolson"; }
// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the enum's namespace
// for failures to show the scheme's name.
inline void PrintTo(Absorption scheme, std::ostream* out) { *out << name(scheme); }
inline void PrintTo(Diffraction scheme, std::ostream* out) { *out << name(scheme); }

// Members are all doubles in kernel argument order, so a swapped brace initialiser still compiles.
struct AbsorptionParameters {
    double factorA = 1.0, spacing = 1.0, factorB = 1.0;
};

struct DiffractionParameters {
    double position = 0.0, step = 1.0, coefficient = 1.0, spacing = 1.0;
};

// The addresses passed on are those of this call's own copies, so literals work as arguments.
inline void run(Absorption scheme, std::int32_t rowCount, std::int32_t colCount, AbsorptionParameters parameters,
                double* field) {
    if (scheme == Absorption::implicit)
        absorptionImplicitStep(&rowCount, &colCount, &parameters.factorA, &parameters.spacing, &parameters.factorB,
                               field);
    else
        absorptionCrankNicolsonStep(&rowCount, &colCount, &parameters.factorA, &parameters.spacing, &parameters.factorB,
                                    field);
}

inline void run(Diffraction scheme, std::int32_t rowCount, std::int32_t colCount, DiffractionParameters parameters,
                double* field) {
    if (scheme == Diffraction::implicit)
        diffractionImplicitStep(&rowCount, &colCount, &parameters.position, &parameters.step, &parameters.coefficient,
                                &parameters.spacing, field);
    else
        diffractionCrankNicolsonStep(&rowCount, &colCount, &parameters.position, &parameters.step,
                                     &parameters.coefficient, &parameters.spacing, field);
}

// Columns are contiguous: with rowCount 5, row 2 of column 3 is element 2 + 3 * 5 = 17. A row
// equal to rowCount lands on row 0 of the next column.
inline double& at(Field& field, std::int32_t rowCount, std::ptrdiff_t row, std::ptrdiff_t col) {
    return field[static_cast<std::size_t>(row + col * rowCount)];
}

}  // namespace beamstep::testing
