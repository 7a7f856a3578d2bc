// Bit-for-bit comparison of doubles and of fields, for every test, the
// fuzzers and the golden tools: one definition of "the same", so that no two
// of them can disagree on a signed zero or a NaN. No test framework here (the
// fuzzers and the golden generators have none); a GoogleTest check reads
// EXPECT_EQ(bitDifference(expected, actual), noDifference), which names the
// first difference when there is one.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace beamstep::testing {

inline std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double fromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Bitwise equality: -0 differs from +0, and a NaN equals only the same NaN
// (for values that must not have been touched at all).
inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Bitwise equality except that any two NaNs match: the payload of a NaN that
// arithmetic produces depends on which operand the hardware propagates.
inline bool sameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || sameBits(a, b); }

// How two fields are compared: every bit, or every bit but a NaN's payload.
enum class NaNs { byBits, anyMatches };

inline bool same(double a, double b, NaNs nans) { return nans == NaNs::anyMatches ? sameValue(a, b) : sameBits(a, b); }

constexpr std::ptrdiff_t noDifferenceIndex = -1;

// The index of the first element where the fields differ (where one ends, if
// they differ in length), or noDifferenceIndex.
inline std::ptrdiff_t firstDifference(const std::vector<double>& expected, const std::vector<double>& actual,
                                      NaNs nans = NaNs::byBits) {
    const std::size_t common = expected.size() < actual.size() ? expected.size() : actual.size();
    for (std::size_t i = 0; i < common; ++i)
        if (!same(expected[i], actual[i], nans)) return static_cast<std::ptrdiff_t>(i);
    return expected.size() == actual.size() ? noDifferenceIndex : static_cast<std::ptrdiff_t>(common);
}

inline bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return firstDifference(a, b) == noDifferenceIndex;
}
inline bool sameValues(const std::vector<double>& a, const std::vector<double>& b) {
    return firstDifference(a, b, NaNs::anyMatches) == noDifferenceIndex;
}

inline const std::string noDifference;

// Where and how two fields differ (value and bits of the first difference),
// or noDifference.
inline std::string bitDifference(const std::vector<double>& expected, const std::vector<double>& actual,
                                 NaNs nans = NaNs::byBits) {
    const std::ptrdiff_t at = firstDifference(expected, actual, nans);
    if (at == noDifferenceIndex) return noDifference;
    std::ostringstream out;
    if (expected.size() != actual.size()) {
        out << "sizes differ: " << expected.size() << " vs " << actual.size() << "; ";
        if (static_cast<std::size_t>(at) == expected.size() || static_cast<std::size_t>(at) == actual.size())
            return out.str() + "the shorter ends first";
    }
    const std::size_t i = static_cast<std::size_t>(at);
    out.precision(17);
    out << "first difference at index " << i << ": expected " << expected[i] << " (0x" << std::hex << bitsOf(expected[i])
        << "), got " << std::dec << actual[i] << " (0x" << std::hex << bitsOf(actual[i]) << ")";
    return out.str();
}

}  // namespace beamstep::testing
