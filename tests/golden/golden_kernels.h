// The kernels by name, with their real parameters packed into one array
// as the golden-vector file stores them, and the ways each can be run: the
// kernel routine itself (whichever path it picks on this CPU) or one path
// forced. Shared by the generator and the test, so both run a kernel alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace beamstep::golden {

struct GoldenKernel {
    const char* name;             // the kernel routine's own name
    bool absorption;              // else diffraction (or relaxation)
    bool implicit;                // else Crank-Nicolson
    std::size_t parameterCount;   // absorption: factorA, spacing, factorB; diffraction: position, step, coefficient, spacing
    bool relaxation = false;      // relaxation: strength, relaxationTime, spacing, step, implicitWeight
};

extern const GoldenKernel goldenKernels[5];

const GoldenKernel* findGoldenKernel(const std::string& name);

using GoldenRun = std::function<void(std::int32_t rowCount, std::int32_t colCount, const double* parameters, double* field)>;

struct GoldenRoute {
    std::string name;  // "routine", or the name of the forced path
    GoldenRun run;
};

// The kernel routine, then every path of the kernel that this build and CPU
// can run, each forced ("plain" first).
std::vector<GoldenRoute> goldenRoutes(const GoldenKernel& kernel);

// The plain path, which generated the file.
GoldenRun plainRoute(const GoldenKernel& kernel);

}  // namespace beamstep::golden
