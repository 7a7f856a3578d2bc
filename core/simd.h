// Short vectors of doubles for the lanes-across-columns solvers, written with
// the GCC/Clang vector extensions: every operator acts lane by lane with the
// IEEE operation of the scalar code, so a lane computes exactly the bits that
// the plain path computes for its column.
//
// Two widths: Double2 (SSE2 on x86-64, NEON on AArch64, both baseline) and
// Double4 (AVX2 on x86-64). Code that holds a Double4 must be compiled for
// AVX2, so every Double4 helper carries BEAMSTEP_TARGET_AVX2; callers mark
// themselves the same way and are reached only after the CPU check in
// absorption/dispatch.cpp. AVX2 brings no FMA with it (that is a separate
// target feature), and -ffp-contract=off applies as everywhere.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
#define BEAMSTEP_HAVE_LANES128 1
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#define BEAMSTEP_HAVE_LANES256 1
#define BEAMSTEP_TARGET_AVX2 __attribute__((target("avx2")))
#endif

namespace beamstep::simd {

// Which vector widths this build has and this CPU runs: the one run-time check
// that every kernel subsystem's choice of path asks, on every call.
// __builtin_cpu_supports reads a word that the compiler's runtime filled in
// at load time (the operating system's consent to the AVX registers
// included), so it costs a load and a test and keeps no state of ours.
inline bool lanes128Available() {
#if defined(BEAMSTEP_HAVE_LANES128)
    return true;
#else
    return false;
#endif
}

inline bool lanes256Available() {
#if defined(BEAMSTEP_HAVE_LANES256)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace beamstep::simd

#if defined(BEAMSTEP_HAVE_LANES128)

#include <cstddef>

#if defined(__clang__) || __GNUC__ >= 12
#define BEAMSTEP_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#endif

namespace beamstep::simd {

using Double2 = double __attribute__((vector_size(16)));

// Unaligned loads and stores: the field's columns start anywhere.
inline Double2 load2(const double* p) {
    Double2 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void store2(double* p, Double2 v) { __builtin_memcpy(p, &v, sizeof v); }
inline Double2 broadcast2(double x) { return Double2{x, x}; }

// rows[i] lane l = columns[l] element i.
inline void transpose2(Double2& a, Double2& b) {
#if defined(BEAMSTEP_SHUFFLE)
    const Double2 low = BEAMSTEP_SHUFFLE(a, b, 0, 2);
    const Double2 high = BEAMSTEP_SHUFFLE(a, b, 1, 3);
#else
    using Mask2 = long long __attribute__((vector_size(16)));
    const Double2 low = __builtin_shuffle(a, b, Mask2{0, 2});
    const Double2 high = __builtin_shuffle(a, b, Mask2{1, 3});
#endif
    a = low;
    b = high;
}

struct Lanes128 {
    using Vector = Double2;
    static constexpr int width = 2;
    static Vector load(const double* p) { return load2(p); }
    static void store(double* p, Vector v) { store2(p, v); }
    static Vector broadcast(double x) { return broadcast2(x); }
    static void transpose(Vector* v) { transpose2(v[0], v[1]); }
};

}  // namespace beamstep::simd

#endif  // BEAMSTEP_HAVE_LANES128

#if defined(BEAMSTEP_HAVE_LANES256)

namespace beamstep::simd {

using Double4 = double __attribute__((vector_size(32)));

BEAMSTEP_TARGET_AVX2 inline Double4 load4(const double* p) {
    Double4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
BEAMSTEP_TARGET_AVX2 inline void store4(double* p, Double4 v) { __builtin_memcpy(p, &v, sizeof v); }
BEAMSTEP_TARGET_AVX2 inline Double4 broadcast4(double x) { return Double4{x, x, x, x}; }

// 4x4 transpose in registers: in-lane unpacks, then a swap of 128-bit halves.
BEAMSTEP_TARGET_AVX2 inline void transpose4(Double4& a, Double4& b, Double4& c, Double4& d) {
#if defined(BEAMSTEP_SHUFFLE)
    const Double4 ab0 = BEAMSTEP_SHUFFLE(a, b, 0, 4, 2, 6);
    const Double4 ab1 = BEAMSTEP_SHUFFLE(a, b, 1, 5, 3, 7);
    const Double4 cd0 = BEAMSTEP_SHUFFLE(c, d, 0, 4, 2, 6);
    const Double4 cd1 = BEAMSTEP_SHUFFLE(c, d, 1, 5, 3, 7);
    a = BEAMSTEP_SHUFFLE(ab0, cd0, 0, 1, 4, 5);
    b = BEAMSTEP_SHUFFLE(ab1, cd1, 0, 1, 4, 5);
    c = BEAMSTEP_SHUFFLE(ab0, cd0, 2, 3, 6, 7);
    d = BEAMSTEP_SHUFFLE(ab1, cd1, 2, 3, 6, 7);
#else
    using Mask4 = long long __attribute__((vector_size(32)));
    const Double4 ab0 = __builtin_shuffle(a, b, Mask4{0, 4, 2, 6});
    const Double4 ab1 = __builtin_shuffle(a, b, Mask4{1, 5, 3, 7});
    const Double4 cd0 = __builtin_shuffle(c, d, Mask4{0, 4, 2, 6});
    const Double4 cd1 = __builtin_shuffle(c, d, Mask4{1, 5, 3, 7});
    a = __builtin_shuffle(ab0, cd0, Mask4{0, 1, 4, 5});
    b = __builtin_shuffle(ab1, cd1, Mask4{0, 1, 4, 5});
    c = __builtin_shuffle(ab0, cd0, Mask4{2, 3, 6, 7});
    d = __builtin_shuffle(ab1, cd1, Mask4{2, 3, 6, 7});
#endif
}

struct Lanes256 {
    using Vector = Double4;
    static constexpr int width = 4;
    BEAMSTEP_TARGET_AVX2 static Vector load(const double* p) { return load4(p); }
    BEAMSTEP_TARGET_AVX2 static void store(double* p, Vector v) { store4(p, v); }
    BEAMSTEP_TARGET_AVX2 static Vector broadcast(double x) { return broadcast4(x); }
    BEAMSTEP_TARGET_AVX2 static void transpose(Vector* v) { transpose4(v[0], v[1], v[2], v[3]); }
};

}  // namespace beamstep::simd

#endif  // BEAMSTEP_HAVE_LANES256
