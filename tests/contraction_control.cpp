// The contraction probe's a*b - c once more, compiled with the compiler's
// default floating-point flags instead of the kernels' ones.
double contractionControl(double a, double b, double c) { return a * b - c; }

// Whether this file's target has a fused multiply-add instruction: ARM64
// always, x86-64 when built for FMA (-mfma, -march=haswell or later). GCC and
// Clang then contract by default, MSVC does not.
bool contractionControlCanFuse() {
#if !defined(_MSC_VER) && (defined(__aarch64__) || defined(__FMA__))
    return true;
#else
    return false;
#endif
}
