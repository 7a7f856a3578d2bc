// Register-only loops that measure this machine's limits in the same run as
// the kernels: the clock, the latency of one diffraction unknown's chain of
// dependent operations, and the divider's throughput per vector lane.
#include "absorption/absorption_paths.h"
#include "bench_shared.h"
#include "core/simd.h"

#include <chrono>

namespace beamstep::bench {

namespace {

// Keeps a value in a register and hides it from the optimiser, so that
// nothing is folded or hoisted; emits no instruction.
template <class T>
inline void opaque(T& value) {
#if defined(__GNUC__)
    __asm__ __volatile__("" : "+r"(value));
#endif
}
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
#if defined(__x86_64__)
#define BEAMSTEP_FP_REGISTER "+x"
#else
#define BEAMSTEP_FP_REGISTER "+w"
#endif
template <>
inline void opaque<double>(double& value) {
    __asm__ __volatile__("" : BEAMSTEP_FP_REGISTER(value));
}
#endif

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

double secondsPerDependentAdd(std::int64_t iterations) {
    std::uint64_t x = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < iterations; ++i) {
        // Eight adds per trip, so the loop's own counter hides beside them.
        x += 1; opaque(x); x += 1; opaque(x); x += 1; opaque(x); x += 1; opaque(x);
        x += 1; opaque(x); x += 1; opaque(x); x += 1; opaque(x); x += 1; opaque(x);
    }
    const double seconds = secondsSince(start);
    opaque(x);
    return seconds / (8.0 * static_cast<double>(iterations));
}

double secondsPerDivisionChain(std::int64_t iterations) {
    double rhs = 1.0, lower = -0.25, upper = -0.25, pivot = 2.2;
    opaque(rhs); opaque(lower); opaque(upper); opaque(pivot);
    // Forward: sweep = (rhs - lower*sweep) / pivot.
    double sweep = 0.5;
    auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < iterations; ++i) {
        sweep = (rhs - lower * sweep) / pivot;
        sweep = (rhs - lower * sweep) / pivot;
        sweep = (rhs - lower * sweep) / pivot;
        sweep = (rhs - lower * sweep) / pivot;
    }
    const double forward = secondsSince(start);
    opaque(sweep);
    // Backward: x = sweep - (x*upper) / pivot.
    double x = 0.5;
    start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < iterations; ++i) {
        x = sweep - (x * upper) / pivot;
        x = sweep - (x * upper) / pivot;
        x = sweep - (x * upper) / pivot;
        x = sweep - (x * upper) / pivot;
    }
    const double backward = secondsSince(start);
    opaque(x);
    return (forward + backward) / (4.0 * static_cast<double>(iterations));
}

namespace {

// Eight independent chains v = c / v: eight divisions in flight, more than
// latency over issue interval, so the divider never waits.
template <class Vector>
inline void divideEight(Vector* v, Vector c) {
    for (int i = 0; i < 8; ++i) v[i] = c / v[i];
}

#if defined(BEAMSTEP_HAVE_LANES256)
BEAMSTEP_TARGET_AVX2 double secondsPerLaneDivision256(std::int64_t iterations) {
    using simd::Double4;
    double seed = 1.5;
    opaque(seed);
    const Double4 c = simd::broadcast4(seed);
    Double4 v[8];
    for (int i = 0; i < 8; ++i) v[i] = simd::broadcast4(seed + i);
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t n = 0; n < iterations; ++n) {
        for (int i = 0; i < 8; ++i) v[i] = c / v[i];
        __asm__ __volatile__("" : "+x"(v[0]), "+x"(v[1]), "+x"(v[2]), "+x"(v[3]), "+x"(v[4]), "+x"(v[5]),
                                  "+x"(v[6]), "+x"(v[7]));
    }
    const double seconds = secondsSince(start);
    double sink = 0;
    for (int i = 0; i < 8; ++i) sink += v[i][0];
    opaque(sink);
    return seconds / (8.0 * 4.0 * static_cast<double>(iterations));
}
#endif

#if defined(BEAMSTEP_HAVE_LANES128)
double secondsPerLaneDivision128(std::int64_t iterations) {
    using simd::Double2;
    double seed = 1.5;
    opaque(seed);
    const Double2 c = simd::broadcast2(seed);
    Double2 v[8];
    for (int i = 0; i < 8; ++i) v[i] = simd::broadcast2(seed + i);
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t n = 0; n < iterations; ++n) {
        for (int i = 0; i < 8; ++i) v[i] = c / v[i];
        for (int i = 0; i < 8; ++i) __asm__ __volatile__("" : BEAMSTEP_FP_REGISTER(v[i]));
    }
    const double seconds = secondsSince(start);
    double sink = 0;
    for (int i = 0; i < 8; ++i) sink += v[i][0];
    opaque(sink);
    return seconds / (8.0 * 2.0 * static_cast<double>(iterations));
}
#endif

double secondsPerScalarDivision(std::int64_t iterations) {
    double seed = 1.5;
    opaque(seed);
    double v[8];
    for (int i = 0; i < 8; ++i) v[i] = seed + i;
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t n = 0; n < iterations; ++n) {
        divideEight(v, seed);
        for (int i = 0; i < 8; ++i) opaque(v[i]);
    }
    const double seconds = secondsSince(start);
    return seconds / (8.0 * static_cast<double>(iterations));
}

}  // namespace

double secondsPerLaneDivision(std::int64_t iterations) {
    switch (fastestAbsorptionPath()) {
#if defined(BEAMSTEP_HAVE_LANES256)
    case AbsorptionPath::lanes256: return secondsPerLaneDivision256(iterations);
#endif
#if defined(BEAMSTEP_HAVE_LANES128)
    case AbsorptionPath::lanes128: return secondsPerLaneDivision128(iterations);
#endif
    default: return secondsPerScalarDivision(iterations);
    }
}

}  // namespace beamstep::bench
