// Golden digests: absorption cases on tall fields, whose sweep no longer fits
// the sweep array of small fields (too large to keep as golden vectors). The
// field comes from a seed through golden_bits.h's stream, the same on any
// machine, and the file keeps the 64-bit FNV-1a digest of the output bits.
// Shared by the generator and the test.
#pragma once

#include "tests/golden/golden_bits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace beamstep::golden {

struct GoldenDigest {
    std::string kernel;
    std::int32_t rowCount;
    std::int32_t colCount;
    std::vector<double> parameters;  // factorA, spacing, factorB
    std::uint64_t seed;
    std::uint64_t digest;
};

// Every value of magnitude in [1/4, 1) with either sign, by bit operations
// alone: nonzero and far from the subnormal range, so every chunk of a tall
// field is solved early where the kernels can do so.
inline std::vector<double> digestField(std::int32_t rowCount, std::int32_t colCount, std::uint64_t seed) {
    Random random(seed);
    std::vector<double> field(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(colCount));
    for (double& value : field) {
        const std::uint64_t bits = random.next();
        const std::uint64_t exponent = 1021 + (bits & 1);  // 2^-2 or 2^-1
        value = fromBits((bits >> 63 << 63) | exponent << 52 | (bits >> 12));
    }
    return field;
}

// FNV-1a over the bytes of each value's bits, least significant first.
inline std::uint64_t digestOf(const std::vector<double>& values) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const double value : values) {
        const std::uint64_t bits = bitsOf(value);
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 0x100000001b3u;
        }
    }
    return hash;
}

// The tall cases: chunks solved early at c = 0.5 (whole groups; three
// columns in one vector of 4 lanes or two of 2), at c = 40 (longer chunks; 70000 rows too few for two of them
// implicit, so the sweep stays in the field there), and never at c = 1000;
// and each side of AVX2's groups of 32 (8192 unknowns), a whole one and a
// narrow one of seven vectors.
struct DigestShape {
    std::int32_t rowCount, colCount;
    double factorA, spacing, factorB;
};
constexpr DigestShape digestShapes[] = {
    {65539, 17, 0.5, 1.0, 1.0},  {262147, 3, 0.5, 1.0, 1.0}, {140002, 5, 40.0, 1.0, 1.0},
    {70000, 17, 40.0, 1.0, 1.0}, {100000, 17, 10.0, 0.1, 1.0}, {8194, 33, 0.5, 1.0, 1.0},
    {8195, 33, 0.5, 1.0, 1.0},   {8194, 26, 10.0, 0.1, 1.0},
};

}  // namespace beamstep::golden
