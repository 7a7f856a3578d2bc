// Helpers shared by the kernel tests: calling a kernel by value, comparing
// fields bit for bit, and filling fields with random values.
#pragma once

#include "core/kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <sstream>
#include <vector>

namespace beamstep::testing {

using Field = std::vector<double>;

enum class Absorption { implicit, crankNicolson };
enum class Diffraction { implicit, crankNicolson };

inline const char* name(Absorption scheme) { return scheme == Absorption::implicit ? "implicit" : "Crank-Nicolson"; }
inline const char* name(Diffraction scheme) { return scheme == Diffraction::implicit ? "implicit" : "Crank-Nicolson"; }
inline void PrintTo(Absorption scheme, std::ostream* out) { *out << name(scheme); }
inline void PrintTo(Diffraction scheme, std::ostream* out) { *out << name(scheme); }

struct AbsorptionParameters {
    double factorA = 1.0, spacing = 1.0, factorB = 1.0;
};

struct DiffractionParameters {
    double position = 0.0, step = 1.0, coefficient = 1.0, spacing = 1.0;
};

inline void run(Absorption scheme, std::int32_t rowCount, std::int32_t colCount, AbsorptionParameters p, double* field) {
    if (scheme == Absorption::implicit)
        absorptionImplicitStep(&rowCount, &colCount, &p.factorA, &p.spacing, &p.factorB, field);
    else
        absorptionCrankNicolsonStep(&rowCount, &colCount, &p.factorA, &p.spacing, &p.factorB, field);
}

inline void run(Diffraction scheme, std::int32_t rowCount, std::int32_t colCount, DiffractionParameters p, double* field) {
    if (scheme == Diffraction::implicit)
        diffractionImplicitStep(&rowCount, &colCount, &p.position, &p.step, &p.coefficient, &p.spacing, field);
    else
        diffractionCrankNicolsonStep(&rowCount, &colCount, &p.position, &p.step, &p.coefficient, &p.spacing, field);
}

inline std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Bit-for-bit equality; with nanAsNan, any two NaNs match (a NaN produced by
// arithmetic carries a payload that depends on operand order).
inline ::testing::AssertionResult sameBits(const Field& expected, const Field& actual, bool nanAsNan = false) {
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes differ: " << expected.size() << " vs " << actual.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (nanAsNan && std::isnan(expected[i]) && std::isnan(actual[i])) continue;
        if (bitsOf(expected[i]) != bitsOf(actual[i])) {
            std::ostringstream out;
            out.precision(17);
            out << "first difference at index " << i << ": expected " << expected[i] << " (0x" << std::hex
                << bitsOf(expected[i]) << "), got " << std::dec << actual[i] << " (0x" << std::hex << bitsOf(actual[i]) << ")";
            return ::testing::AssertionFailure() << out.str();
        }
    }
    return ::testing::AssertionSuccess();
}

// A quiet NaN with a recognisable payload: nothing may write it.
inline double markedNaN(std::uint64_t payload = 0x5eed) {
    const std::uint64_t bits = 0x7ff8000000000000ULL | payload;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

inline Field randomField(std::size_t count, std::uint32_t seed, double low = -1.0, double high = 1.0) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> value(low, high);
    Field field(count);
    for (double& x : field) x = value(generator);
    return field;
}

inline double& at(Field& field, std::int32_t rowCount, std::ptrdiff_t row, std::ptrdiff_t col) {
    return field[static_cast<std::size_t>(row + col * rowCount)];
}

}  // namespace beamstep::testing
