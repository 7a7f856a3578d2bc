// The nonlinear sub-step's benchmarks: one sub-step (dsigma inside the
// stability limit) as the module runs it, a new output allocated every call;
// the same into an output reused from call to call (what allocation costs);
// in place, as nonlinear_step_in_place runs it (the field advanced call after
// call: max|p| never grows, so every call stays one sub-step); and the plain
// path (vectorisation off) into a reused output. `unknowns` is
// the number of values the step computes, (rowCount - 2) * colCount.
#include "bench_kernels.h"

#include "bench_shared.h"
#include "nonlinear/nonlinear_step.h"
#include "tests/nonlinear_plain_path.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace beamstep::bench {
namespace {

constexpr double coefficient = 1.0;

// A smooth pulse train over a radial profile, with max|p| = 1.25 or less.
std::vector<double> nonlinearField(const Shape& shape) {
    std::vector<double> field(static_cast<std::size_t>(shape.rowCount) * static_cast<std::size_t>(shape.colCount));
    const double width = shape.subnormalTails ? shape.rowCount / 80.0 : shape.rowCount / 6.0;
    for (std::int32_t j = 0; j < shape.colCount; ++j)
        for (std::int32_t i = 0; i < shape.rowCount; ++i) {
            const double t = (i - shape.rowCount / 2.0) / width;
            const double r = static_cast<double>(j) / shape.colCount;
            field[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * shape.rowCount] =
                std::exp(-t * t) * std::exp(-4.0 * r * r) * std::sin(0.05 * i + 1.3 * j) * 1.25;
        }
    return field;
}

enum class Variant { allocating, reused, inPlace, plain };

void runNonlinear(benchmark::State& state, const Shape& shape, Variant variant) {
    const std::vector<double> field = nonlinearField(shape);
    const std::ptrdiff_t rows = shape.rowCount, cols = shape.colCount;
    const double dtau = 1.0 / shape.rowCount;
    double largest = 0.0;
    for (const double v : field) largest = std::fabs(v) > largest ? std::fabs(v) : largest;
    const double dsigma = 0.8 * nonlinearCourantNumber * dtau / (coefficient * largest);  // one sub-step
    const NonlinearPlan plan = nonlinearStepPlan(rows, cols, coefficient, dtau, dsigma, field.data());
    if (plan.outcome != NonlinearOutcome::advanced || plan.substeps != 1.0) {
        state.SkipWithError("the benchmark's step is not one sub-step");
        return;
    }
    std::vector<double> reused(field.size());
    std::vector<double> stepped = field;
    for (auto _ : state) {
        if (variant == Variant::allocating) {
            // As the module: a new, uninitialised output per call.
            std::unique_ptr<double[]> output(new double[field.size()]);
            nonlinearStep(rows, cols, coefficient, dtau, dsigma, field.data(), output.get());
            benchmark::DoNotOptimize(output.get());
            benchmark::ClobberMemory();
        } else if (variant == Variant::reused) {
            nonlinearStep(rows, cols, coefficient, dtau, dsigma, field.data(), reused.data());
            benchmark::ClobberMemory();
        } else if (variant == Variant::inPlace) {
            const NonlinearPlan p = nonlinearStep(rows, cols, coefficient, dtau, dsigma, stepped.data(), stepped.data());
            if (p.substeps != 1.0) state.SkipWithError("the in-place step grew past one sub-step");
            benchmark::ClobberMemory();
        } else {
            const NonlinearPlan p = nonlinearStepPlan(rows, cols, coefficient, dtau, dsigma, field.data());
            testing::plainNonlinearStep(rows, cols, p, field.data(), reused.data());
            benchmark::ClobberMemory();
        }
    }
    state.counters["unknowns"] = static_cast<double>((rows - 2) * cols);
    state.counters["fieldBytes"] = static_cast<double>(field.size() * sizeof(double));
    state.counters["hz"] = 1.0 / secondsPerDependentAdd(1 << 18);
}

}  // namespace

void registerNonlinearBenchmarks(const std::vector<Shape>& shapes, bool once) {
    for (const Shape& shape : shapes) {
        const std::string label = shapeLabel(shape);
        const std::pair<const char*, Variant> variants[] = {
            {"kernel", Variant::allocating}, {"reused", Variant::reused}, {"inPlace", Variant::inPlace},
            {"plain", Variant::plain}};
        for (const auto& [name, variant] : variants) {
            if (shape.subnormalTails && variant == Variant::plain) continue;
            const Variant v = variant;
            auto* b = benchmark::RegisterBenchmark((std::string("nonlinear_step/") + name + "/" + label).c_str(),
                                                   [shape, v](benchmark::State& state) { runNonlinear(state, shape, v); });
            b->Unit(benchmark::kMillisecond)->UseRealTime();
            if (once) b->Iterations(1);
        }
    }
}

}  // namespace beamstep::bench
