// What every golden-vector generator and test does with the bits of a double:
// draw inputs from a fixed-seed stream, write and read them as 16 hex digits,
// compare them bit for bit. One copy, so the writers and the readers of the
// files cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace beamstep::golden {

// SplitMix64, turned into doubles by bit operations and exact scaling only,
// so a seed gives the same inputs on any machine.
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
    double between(double low, double high) { return low + (high - low) * unit(); }

private:
    std::uint64_t state_;
};

inline double fromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline std::uint64_t toBits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The 16 hex digits of the bits, as the files hold them.
inline std::string hexBits(double value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(toBits(value)));
    return text;
}

// Writes "<label> <hex> <hex> ..." to standard output.
inline void printBits(const char* label, const std::vector<double>& values) {
    std::printf("%s", label);
    for (const double value : values) std::printf(" %016llx", static_cast<unsigned long long>(toBits(value)));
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
