// Reproducible test fields, for every test, the fuzzers and the golden tools:
// one stream of pseudo-random numbers and the few kinds of field drawn from
// it. A test shapes its own cases (a pulse, NaN in a chosen chunk) on top.
#pragma once

#include "tests/support/bits.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace beamstep::testing {

using Field = std::vector<double>;

// SplitMix64, turned into doubles by bit operations and exact scaling only,
// so a seed gives the same values on any machine and with any standard
// library (the golden vectors are drawn from it: its sequence must never change).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // 0 .. count-1
    int below(int count) { return static_cast<int>(next() % static_cast<std::uint64_t>(count)); }
    // [0, 1) in steps of 2^-53
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    // [low, high); exact for [-1, 1)
    double between(double low, double high) { return low + (high - low) * unit(); }

private:
    std::uint64_t state_;
};

// `count` values, uniform in [low, high).
inline Field randomField(std::size_t count, std::uint64_t seed, double low = -1.0, double high = 1.0) {
    Random random(seed);
    Field field(count);
    for (double& value : field) value = random.between(low, high);
    return field;
}

// Uniform values in [-1, 1), about `share` of them replaced by values drawn
// from `specials` (NaN, infinities, signed zeros, subnormals, ...), anywhere
// in the field.
inline Field fieldWithSpecials(std::size_t count, std::uint64_t seed, const std::vector<double>& specials,
                               double share) {
    Random random(seed);
    Field field(count);
    for (double& value : field) {
        value = random.between(-1.0, 1.0);
        if (random.unit() < share) value = specials[static_cast<std::size_t>(random.below(static_cast<int>(specials.size())))];
    }
    return field;
}

// sin(first + step*i) at i = 0 .. count-1: smooth values of either sign.
inline Field sineField(std::size_t count, double first, double step) {
    Field field(count);
    for (std::size_t i = 0; i < count; ++i) field[i] = std::sin(first + static_cast<double>(i) * step);
    return field;
}

// A quiet NaN with a recognisable payload: a marker that nothing may write.
inline double markedNaN(std::uint64_t payload = 0x5eed) { return fromBits(0x7ff8000000000000ULL | payload); }

}  // namespace beamstep::testing
