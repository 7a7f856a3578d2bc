// What this CPU and build can run, found out by the tests themselves rather
// than through the library's own dispatch (absorption/dispatch.cpp), so that
// a path the CPU supports cannot drop out of the tests unnoticed, and a
// kernel that stops taking the fastest path is seen.
#pragma once

#include "absorption/absorption_paths.h"

#include <fstream>
#include <sstream>
#include <string>

namespace beamstep::testing {

// SSE2 (x86-64) and NEON (AArch64) belong to the baseline of both targets, so
// a GCC or Clang build for either must offer the 128-bit lanes.
constexpr bool buildHasBaselineVectors() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
    return true;
#else
    return false;
#endif
}

// The CPU's own answer (the compiler's runtime reads CPUID and the operating
// system's consent to the AVX registers).
inline bool cpuRunsAvx2() {
#if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

// The flags line of /proc/cpuinfo split into words, or empty where there is
// none (not Linux, not x86-64, or run under an emulator that shows another CPU).
inline std::string procCpuinfoFlags() {
#if defined(__linux__) && defined(__x86_64__)
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("flags", 0) == 0) return " " + line.substr(line.find(':') + 1) + " ";
#endif
    return "";
}

inline bool expectedAvailable(AbsorptionPath path) {
    switch (path) {
    case AbsorptionPath::plain: return true;
    case AbsorptionPath::lanes128: return buildHasBaselineVectors();
    case AbsorptionPath::lanes256: return cpuRunsAvx2();
    }
    return false;
}

// The fastest path this CPU runs: AVX2 lanes, else the baseline lanes, else plain.
inline AbsorptionPath expectedFastestPath() {
    if (cpuRunsAvx2()) return AbsorptionPath::lanes256;
    if (buildHasBaselineVectors()) return AbsorptionPath::lanes128;
    return AbsorptionPath::plain;
}

inline const char* pathName(AbsorptionPath path) {
    switch (path) {
    case AbsorptionPath::plain: return "plain";
    case AbsorptionPath::lanes128: return "lanes128";
    case AbsorptionPath::lanes256: return "lanes256";
    }
    return "?";
}

}  // namespace beamstep::testing
