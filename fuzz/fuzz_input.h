// Reads a fuzz input as a sequence of fixed-width little-endian fields. Past
// the end of the input every field reads as zero bytes, so every input, even
// an empty one, is a valid call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace beamstep::fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T take() {
        unsigned char bytes[sizeof(T)] = {};
        const std::size_t available = used_ < size_ ? size_ - used_ : 0;
        const std::size_t count = available < sizeof(T) ? available : sizeof(T);
        if (count != 0) std::memcpy(bytes, data_ + used_, count);
        used_ += sizeof(T);
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }

    // The bytes not yet taken.
    const std::uint8_t* rest() const { return used_ < size_ ? data_ + used_ : nullptr; }
    std::size_t restSize() const { return used_ < size_ ? size_ - used_ : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t used_ = 0;
};

// Field values: the rest of the input taken 8 bytes at a time and repeated
// (any bit pattern: NaN payloads, infinities, subnormals), or a fixed ramp
// when fewer than 8 bytes are left.
inline void fillField(double* field, std::size_t length, const std::uint8_t* bytes, std::size_t byteCount) {
    const std::size_t valueCount = byteCount / sizeof(double);
    for (std::size_t i = 0; i < length; ++i) {
        if (valueCount == 0) {
            field[i] = 0.25 * static_cast<double>(i % 17) - 1.0;
        } else {
            std::memcpy(&field[i], bytes + (i % valueCount) * sizeof(double), sizeof(double));
        }
    }
}

// A broken invariant: say which, and abort so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, long long detail) {
    std::fprintf(stderr, "invariant broken: %s (%lld)\n", what, detail);
    std::abort();
}

inline void require(bool condition, const char* what, long long detail = 0) {
    if (!condition) fail(what, detail);
}

}  // namespace beamstep::fuzz
