// What the benchmark sources share: the field shapes, the floors and clock
// measured in this run, and the byte count of the work memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace beamstep::bench {

// Bytes handed out by the aligned operator new (the kernels' work memory)
// since the program started.
std::size_t alignedBytesAllocated();

// Register-only loops, each returning seconds per iteration for `iterations`.
// One dependent add per iteration: one core clock cycle on the x86-64 and
// AArch64 cores in use, so it reads the clock.
double secondsPerDependentAdd(std::int64_t iterations);
// The dependent chain of one diffraction unknown: forward (mul, sub, div)
// then backward (mul, div, sub).
double secondsPerDivisionChain(std::int64_t iterations);
// Independent divisions in the widest vectors of the fastest absorption path,
// enough of them in flight to keep the divider busy; per lane.
double secondsPerLaneDivision(std::int64_t iterations);

// The system's LAPACK (dgttrf once, dgttrs over all columns) doing the
// absorption step of the kernel routines; Crank-Nicolson forms its
// right-hand sides first.
void lapackAbsorptionStep(bool crankNicolson, std::int32_t rowCount, std::int32_t colCount, double factorA,
                          double spacing, double factorB, double* field);

}  // namespace beamstep::bench
