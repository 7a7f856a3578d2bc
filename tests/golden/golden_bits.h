// What every golden-vector generator and test does with the bits of a double:
// draw inputs from a fixed-seed stream, write and read them as 16 hex digits,
// compare them bit for bit. One copy, so the writers and the readers of the
// files cannot drift apart; the stream and the comparison are the tests' own
// (tests/support/).
#pragma once

#include "tests/support/bits.h"
#include "tests/support/fields.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace beamstep::golden {

using testing::bitsOf;
using testing::fromBits;
using testing::Random;
using testing::sameBits;
using testing::sameValue;

// The 16 hex digits of the bits, as the files hold them.
inline std::string hexBits(double value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bitsOf(value)));
    return text;
}

// Writes "<label> <hex> <hex> ..." to standard output.
inline void printBits(const char* label, const std::vector<double>& values) {
    std::printf("%s", label);
    for (const double value : values) std::printf(" %016llx", static_cast<unsigned long long>(bitsOf(value)));
    std::printf("\n");
}

// Reads exactly `count` values of 16 lower-case hex digits and nothing after.
inline bool readBits(std::istringstream& in, std::size_t count, std::vector<double>& values) {
    values.resize(count);
    for (double& value : values) {
        std::string token;
        if (!(in >> token) || token.size() != 16 || token.find_first_not_of("0123456789abcdef") != std::string::npos)
            return false;
        const unsigned long long bits = std::stoull(token, nullptr, 16);
        std::memcpy(&value, &bits, sizeof value);
    }
    std::string extra;
    return !(in >> extra);
}

// Reads a line "<label> <count hex values>".
inline bool readLabelledBits(const char* line, const char* label, std::size_t count, std::vector<double>& values) {
    std::istringstream in(line);
    std::string word;
    return in >> word && word == label && readBits(in, count, values);
}

}  // namespace beamstep::golden
