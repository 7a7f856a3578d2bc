// The kernel benchmarks and the shapes they run on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace beamstep::bench {

struct Shape {
    std::int32_t rowCount;
    std::int32_t colCount;
    bool subnormalTails;  // a narrow pulse whose tails are subnormal
};

std::string shapeLabel(const Shape& shape);

// Registers the floors and, for each shape, every kernel against its plain
// path, LAPACK (absorption) and its set-up alone. `once`: one iteration each.
void registerKernelBenchmarks(const std::vector<Shape>& shapes, bool once);

// The nonlinear sub-step on each shape: one sub-step with a new output per
// call (as the module), into a reused output, and on its plain path.
void registerNonlinearBenchmarks(const std::vector<Shape>& shapes, bool once);

}  // namespace beamstep::bench
