// The nonlinear sub-step's benchmarks: one sub-step (dsigma inside the
// stability limit) as the module runs it, a new output allocated every call;
// the same into an output reused from call to call (what allocation costs);
// in place, as nonlinear_step_in_place runs it (the field advanced call after
// call: max|p| never grows, so every call stays one sub-step); and the plain
// path (vectorisation off) into a reused output. Beside them what bounds the
// step: its plan alone (the pass for max|p|), a zero-filled output (calloc,
// as mxCreateDoubleMatrix makes it), and streaming floors over the same
// field that no implementation can beat: one read pass, a copy into a
// reused output, a copy into a new output, and a new output's pages touched
// once (the page faults alone). `unknowns` is the number of values the step
// computes, (rowCount - 2) * colCount.
#include "bench_kernels.h"

#include "bench_shared.h"
#include "nonlinear/nonlinear_step.h"
#include "tests/nonlinear_plain_path.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

enum class Variant { allocating, zeroFilled, reused, inPlace, plain, plan, read, copy, freshCopy, freshTouch };

// One read of every value: the words or-ed together in four vectors (no
// rounding, nothing for the compiler to keep in order), in AVX2 where the
// CPU has it, as the step's own passes are.
using Words4 = std::uint64_t __attribute__((vector_size(32)));
template <class Words>
inline std::uint64_t readWords(const double* field, std::size_t count) {
    constexpr std::size_t width = sizeof(Words) / sizeof(double);
    Words lanes[4] = {};
    std::size_t i = 0;
    for (; i + 4 * width <= count; i += 4 * width)
        for (std::size_t k = 0; k < 4; ++k) {
            Words words;
            std::memcpy(&words, field + i + k * width, sizeof words);
            lanes[k] |= words;
        }
    std::uint64_t all = 0;
    for (const Words& lane : lanes)
        for (std::size_t l = 0; l < width; ++l) all |= lane[l];
    for (; i < count; ++i) {
        std::uint64_t word;
        std::memcpy(&word, field + i, sizeof word);
        all |= word;
    }
    return all;
}
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) std::uint64_t readAllAvx2(const double* field, std::size_t count) {
    return readWords<Words4>(field, count);
}
#endif
std::uint64_t readAll(const double* field, std::size_t count) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx2")) return readAllAvx2(field, count);
#endif
    return readWords<Words4>(field, count);
}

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
        } else if (variant == Variant::zeroFilled) {
            // As mxCreateDoubleMatrix: a zero-filled output (glibc hands out
            // fresh mapped pages as they are, already zero).
            double* output = static_cast<double*>(std::calloc(field.size(), sizeof(double)));
            nonlinearStep(rows, cols, coefficient, dtau, dsigma, field.data(), output);
            benchmark::DoNotOptimize(output);
            benchmark::ClobberMemory();
            std::free(output);
        } else if (variant == Variant::plan) {
            const NonlinearPlan p = nonlinearStepPlan(rows, cols, coefficient, dtau, dsigma, field.data());
            benchmark::DoNotOptimize(p.fieldMax);
        } else if (variant == Variant::read) {
            benchmark::DoNotOptimize(readAll(field.data(), field.size()));
        } else if (variant == Variant::copy) {
            std::memcpy(reused.data(), field.data(), field.size() * sizeof(double));
            benchmark::ClobberMemory();
        } else if (variant == Variant::freshCopy) {
            std::unique_ptr<double[]> output(new double[field.size()]);
            std::memcpy(output.get(), field.data(), field.size() * sizeof(double));
            benchmark::DoNotOptimize(output.get());
            benchmark::ClobberMemory();
        } else if (variant == Variant::freshTouch) {
            // One store a 4 KiB page: what a new output's first touch costs.
            std::unique_ptr<double[]> output(new double[field.size()]);
            for (std::size_t i = 0; i < field.size(); i += 512) output[i] = 0.0;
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
            {"kernel", Variant::allocating}, {"zeroFilled", Variant::zeroFilled}, {"reused", Variant::reused},
            {"inPlace", Variant::inPlace},     {"plain", Variant::plain},            {"plan", Variant::plan},
            {"read", Variant::read},           {"copy", Variant::copy},              {"freshCopy", Variant::freshCopy},
            {"freshTouch", Variant::freshTouch}};
        for (const auto& [name, variant] : variants) {
            if (shape.subnormalTails && variant != Variant::allocating && variant != Variant::reused &&
                variant != Variant::inPlace)
                continue;
            const Variant v = variant;
            auto* b = benchmark::RegisterBenchmark((std::string("nonlinear_step/") + name + "/" + label).c_str(),
                                                   [shape, v](benchmark::State& state) { runNonlinear(state, shape, v); });
            b->Unit(benchmark::kMillisecond)->UseRealTime();
            if (once) b->Iterations(1);
        }
    }
}

}  // namespace beamstep::bench
