// The benchmarks: each kernel routine (the path the modules take) against
// its plain path and, for absorption, LAPACK; the per-call set-up alone; and
// the floors of this machine. Every benchmark reports `unknowns`, the number
// of field values one iteration solves for, so that times per unknown can be
// compared across shapes.
#include "bench_kernels.h"

#include "absorption/absorption_paths.h"
#include "bench_shared.h"
#include "core/kernels.h"
#include "diffraction/diffraction_paths.h"
#include "relaxation/relaxation_paths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace beamstep::bench {

namespace {

// The parameters of the benchmark calls: c = 0.5 for absorption, h = 1 for
// diffraction.
constexpr double absorptionFactorA = 0.5, absorptionSpacing = 1.0, absorptionFactorB = 1.0;
// Constants at namespace scope have static storage, so the lambdas below can pass their addresses
// to the kernels without capturing them.
constexpr double diffractionPosition = 0.5, diffractionStep = 1.0, diffractionSpacing = 1.0;
// The two schemes run with different coefficients. Each place that picks one must pick the same
// way, or the ratios between paths and the set-up share would compare different problems.
constexpr double implicitCoefficient = 6.25, crankNicolsonCoefficient = 4.0;
// Relaxation: the diffusion ratio strength*step/spacing^2 = 0.5 (as absorption's
// c), Crank-Nicolson, at theta/dtau = 10 and 1000.
constexpr double relaxationStrength = 0.5, relaxationSpacing = 1.0, relaxationStep = 1.0, relaxationWeight = 0.5;

// A smooth pulse in time (rows) over a radial profile (columns). With
// `subnormalTails` the pulse is narrow enough that its tails fall through the
// subnormal range: the bit-exact contract rules out flushing them to zero,
// so their cost is real.
std::vector<double> makeField(const Shape& shape) {
    // Both counts are widened before the multiplication, because the product can pass the int32
    // range even when each count fits: 46341 x 46341 is already too large.
    std::vector<double> field(static_cast<std::size_t>(shape.rowCount) * static_cast<std::size_t>(shape.colCount));
    // At the first row t is -3 for the wide pulse, where exp(-9) is about 1e-4, and -40 for the
    // narrow one, where exp(-1600) underflows to zero. Between them, near |t| = 26.6 to 27.3, the
    // narrow pulse passes through the subnormal doubles.
    const double width = shape.subnormalTails ? shape.rowCount / 80.0 : shape.rowCount / 6.0;
    for (std::int32_t j = 0; j < shape.colCount; ++j)
        for (std::int32_t i = 0; i < shape.rowCount; ++i) {
            const double t = (i - shape.rowCount / 2.0) / width;
            const double r = static_cast<double>(j) / shape.colCount;
            // Storage is by column: row i of column j sits at i + j * rowCount. The sine factor
            // stays between 0.75 and 1.25, so it ripples the values without changing their sign.
            field[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * shape.rowCount] =
                std::exp(-t * t) * std::exp(-4.0 * r * r) * (1.0 + 0.25 * std::sin(0.7 * i + 1.3 * j));
        }
    return field;
}

// The fraction of subnormal values, from 0 to 1. The field must not be empty, since its size is
// the divisor.
double subnormalShare(const std::vector<double>& field) {
    std::size_t count = 0;
    for (const double v : field) count += std::fpclassify(v) == FP_SUBNORMAL;
    return static_cast<double>(count) / static_cast<double>(field.size());
}

// The core clock right now: the frequency moves with the load of the whole
// machine, so each benchmark reads it just after its own timing.
double clockNow() { return 1.0 / secondsPerDependentAdd(1 << 18); }

using Step = std::function<void(std::int32_t rowCount, std::int32_t colCount, double* field)>;

// Runs `step` on the field again and again; every `refreshEvery` iterations
// the field is restored, untimed, so that repeated steps do not drift it into
// another numerical regime.
void runStep(benchmark::State& state, const Shape& shape, std::ptrdiff_t unknowns, const Step& step,
             bool countMemory) {
    // Two copies of the field are held for the whole benchmark, so a 256 MiB shape takes 512 MiB
    // here before any work memory.
    const std::vector<double> pristine = makeField(shape);
    std::vector<double> field = pristine;
    state.counters["unknowns"] = static_cast<double>(unknowns);
    state.counters["fieldBytes"] = static_cast<double>(field.size() * sizeof(double));
    if (countMemory) {
        // The byte count only ever grows, so the difference around one untimed call is all that
        // this call asked of the aligned operator new: a total, not a peak. The field is restored
        // afterwards so that the timed loop starts from the same values as without counting.
        const std::size_t before = alignedBytesAllocated();
        step(shape.rowCount, shape.colCount, field.data());
        state.counters["workBytes"] = static_cast<double>(alignedBytesAllocated() - before);
        field = pristine;
    }
    constexpr std::int64_t refreshEvery = 64;
    std::int64_t sinceRefresh = 0;
    for (auto _ : state) {
        step(shape.rowCount, shape.colCount, field.data());
        // Makes the compiler treat the field as read, so the step's stores cannot be dropped or
        // moved across iterations.
        benchmark::ClobberMemory();
        // Iterations 1 to 64 step the same field onward, then the copy brings back the start
        // values with the timer stopped. The counter is reset too, so the next refresh comes after
        // another 64.
        if (++sinceRefresh == refreshEvery) {
            state.PauseTiming();
            std::memcpy(field.data(), pristine.data(), field.size() * sizeof(double));
            sinceRefresh = 0;
            state.ResumeTiming();
        }
    }
    // Taken after the loop, so it describes the field as the last step left it, or the start
    // values if the loop ended just on a refresh.
    state.counters["subnormalShare"] = subnormalShare(field);
    // cycles() in the summary multiplies by this counter. It is read after the loop, outside the
    // timing but close enough to it to see the clock that the benchmark ran at.
    state.counters["hz"] = clockNow();
}

// Registers one kernel call as a benchmark. The name is also the key that printSummary looks up,
// so a change to its parts has to be made in both places.
void registerStep(const std::string& name, const Shape& shape, std::ptrdiff_t unknowns, Step step, bool countMemory,
                  bool once) {
    // The body runs long after this function has returned, so name, shape and step are captured by
    // value; references would dangle by then.
    auto* b = benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        runStep(state, shape, unknowns, step, countMemory);
    });
    // The unit affects only the display, because the reporter converts back to seconds. Real time
    // is chosen since that is the time the reporter reads.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
    if (once) b->Iterations(1);
}

// Times a set-up without the solve. It reports the same unknowns as the kernel of that shape, so
// the ratio of the two per-unknown figures is the set-up's share of a call: 20 µs against 2 ms is
// 1 %.
void registerSetUp(const std::string& name, std::ptrdiff_t unknowns, std::function<void()> setUp, bool once) {
    auto* b = benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        state.counters["unknowns"] = static_cast<double>(unknowns);
        for (auto _ : state) setUp();
        state.counters["hz"] = clockNow();
    });
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
    if (once) b->Iterations(1);
}

// A floor loop: `secondsPer(iterations)` timed by itself, `iterations` units a run.
void registerFloor(const std::string& name, double (*secondsPer)(std::int64_t), std::int64_t iterations, bool once) {
    // The loop returns seconds per unit; multiplying by `iterations` gives a run time that the
    // reporter divides by `unknowns` again. At 0.25 ns an add, 1 << 22 units are set as about 1.05
    // ms. The loops do several operations a trip, eight adds for the clock, so the real run lasts
    // longer than the time set.
    auto* b = benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        state.counters["unknowns"] = static_cast<double>(iterations);
        for (auto _ : state) state.SetIterationTime(secondsPer(iterations) * static_cast<double>(iterations));
        state.counters["hz"] = clockNow();
    });
    b->Unit(benchmark::kMicrosecond)->UseManualTime();
    if (once) b->Iterations(1);
}

// Runs a given path, whichever one the kernel routine would choose. The counts are parameters by
// value, and their addresses are good for the length of the call.
void absorptionCall(AbsorptionPath path, AbsorptionScheme scheme, std::int32_t rowCount, std::int32_t colCount,
                    double* field) {
    absorptionStepOn(path, scheme, &rowCount, &colCount, &absorptionFactorA, &absorptionSpacing,
                     &absorptionFactorB, field);
}

// Picks the coefficient by scheme just as the kernel benchmark and the set-up do, so plain, fused,
// staged and kernel all solve the same problem.
void diffractionCall(DiffractionPath path, DiffractionScheme scheme, std::int32_t rowCount, std::int32_t colCount,
                     double* field) {
    const double coefficient =
        scheme == DiffractionScheme::implicit ? implicitCoefficient : crankNicolsonCoefficient;
    diffractionStepOn(path, scheme, &rowCount, &colCount, &diffractionPosition, &diffractionStep, &coefficient,
                      &diffractionSpacing, field);
}

}  // namespace

// Builds the last part of the benchmark names, such as "4096x256-subnormal". The summary calls it
// too, so both sides agree on the text.
std::string shapeLabel(const Shape& shape) {
    return std::to_string(shape.rowCount) + "x" + std::to_string(shape.colCount) +
           (shape.subnormalTails ? "-subnormal" : "");
}

// Registers the three floors, then the absorption, diffraction and relaxation benchmarks. Nothing
// is timed here; the bodies run when main starts the benchmarks.
void registerKernelBenchmarks(const std::vector<Shape>& shapes, bool once) {
    registerFloor("floor/clock", secondsPerDependentAdd, 1 << 22, once);
    registerFloor("floor/chain", secondsPerDivisionChain, 1 << 18, once);
    registerFloor("floor/divider", secondsPerLaneDivision, 1 << 18, once);

    for (const Shape& shape : shapes) {
        const std::string label = shapeLabel(shape);
        // The first and last row and one column are not solved for: 4096x256 gives 4094 * 255 =
        // 1043970 unknowns. The braces widen the row count, so the product is formed in ptrdiff_t
        // and cannot overflow int32.
        const std::ptrdiff_t absorptionUnknowns = std::ptrdiff_t{shape.rowCount - 2} * (shape.colCount - 1);
        const std::ptrdiff_t diffractionUnknowns = std::ptrdiff_t{shape.rowCount - 2} * (shape.colCount - 1);
        const struct {
            const char* module;
            AbsorptionScheme scheme;
        } absorptionModules[] = {{"Mullrok", AbsorptionScheme::implicit},
                                 {"Mullotane", AbsorptionScheme::crankNicolson}};
        for (const auto& m : absorptionModules) {
            const std::string base = std::string(m.module) + "/";
            const AbsorptionScheme scheme = m.scheme;
            const bool implicit = scheme == AbsorptionScheme::implicit;
            registerStep(base + "kernel/" + label, shape, absorptionUnknowns,
                         [implicit](std::int32_t r, std::int32_t c, double* f) {
                             (implicit ? absorptionImplicitStep : absorptionCrankNicolsonStep)(
                                 &r, &c, &absorptionFactorA, &absorptionSpacing, &absorptionFactorB, f);
                         },
                         true, once);
            // Subnormal shapes run the kernel alone, so their plain, LAPACK and set-up columns
            // show "-" in the table.
            if (shape.subnormalTails) continue;
            registerStep(base + "plain/" + label, shape, absorptionUnknowns,
                         [scheme](std::int32_t r, std::int32_t c, double* f) {
                             absorptionCall(AbsorptionPath::plain, scheme, r, c, f);
                         },
                         true, once);
            // The fastest lanes path with its sweep kept in the field at any
            // size (the kernels do so for tall fields only).
            registerStep(base + "infield/" + label, shape, absorptionUnknowns,
                         [scheme](std::int32_t r, std::int32_t c, double* f) {
                             const double a = absorptionFactorA, spacing = absorptionSpacing, b = absorptionFactorB;
                             absorptionStepOn(fastestAbsorptionPath(), scheme, SweepPlace::field, &r, &c, &a, &spacing,
                                              &b, f);
                         },
                         false, once);
            // Left out where 128-bit lanes are themselves the fastest path, as it would then
            // measure the same path a second time under another name.
            if (absorptionPathAvailable(AbsorptionPath::lanes128) &&
                fastestAbsorptionPath() != AbsorptionPath::lanes128)
                registerStep(base + "lanes128/" + label, shape, absorptionUnknowns,
                             [scheme](std::int32_t r, std::int32_t c, double* f) {
                                 absorptionCall(AbsorptionPath::lanes128, scheme, r, c, f);
                             },
                             false, once);
            // LAPACK gets the same factors and spacing. Its first argument asks for
            // Crank-Nicolson, hence the negation of `implicit`.
            registerStep(base + "lapack/" + label, shape, absorptionUnknowns,
                         [implicit](std::int32_t r, std::int32_t c, double* f) {
                             lapackAbsorptionStep(!implicit, r, c, absorptionFactorA, absorptionSpacing,
                                                  absorptionFactorB, f);
                         },
                         false, once);
            const std::int32_t rowCount = shape.rowCount;
            const std::int32_t colCount = shape.colCount;
            registerSetUp(base + "setup/" + label, absorptionUnknowns,
                          [scheme, rowCount, colCount] {
                              // DoNotOptimize keeps the returned value in use, so the set-up
                              // cannot be removed as dead code. The path is the one
                              // absorptionPathFor picks for this shape, and that choice is timed
                              // along with the set-up.
                              benchmark::DoNotOptimize(absorptionSetUpOn(absorptionPathFor(rowCount, colCount), scheme, rowCount,
                                                                         colCount, absorptionFactorA,
                                                                         absorptionSpacing, absorptionFactorB));
                          },
                          once);
        }

        const struct {
            const char* module;
            DiffractionScheme scheme;
        } diffractionModules[] = {{"Orberok", DiffractionScheme::implicit},
                                  {"Orbetane", DiffractionScheme::crankNicolson}};
        for (const auto& m : diffractionModules) {
            const std::string base = std::string(m.module) + "/";
            const DiffractionScheme scheme = m.scheme;
            const bool implicit = scheme == DiffractionScheme::implicit;
            registerStep(base + "kernel/" + label, shape, diffractionUnknowns,
                         [implicit](std::int32_t r, std::int32_t c, double* f) {
                             // A local inside the lambda, because the kernel takes the coefficient
                             // by address and the value has to live until the call returns.
                             const double coefficient = implicit ? implicitCoefficient : crankNicolsonCoefficient;
                             (implicit ? diffractionImplicitStep : diffractionCrankNicolsonStep)(
                                 &r, &c, &diffractionPosition, &diffractionStep, &coefficient, &diffractionSpacing,
                                 f);
                         },
                         true, once);
            if (shape.subnormalTails) continue;
            // Each path by itself at every shape, so that staging and the
            // fused march can be compared on both sides of the choice.
            const std::pair<const char*, DiffractionPath> paths[] = {{"plain/", DiffractionPath::plain},
                                                                    {"fused/", DiffractionPath::fused},
                                                                    {"staged/", DiffractionPath::staged}};
            for (const auto& [name, path] : paths) {
                // A plain copy, since C++17 does not let a lambda capture a structured binding.
                const DiffractionPath chosen = path;
                registerStep(base + name + label, shape, diffractionUnknowns,
                             [scheme, chosen](std::int32_t r, std::int32_t c, double* f) {
                                 diffractionCall(chosen, scheme, r, c, f);
                             },
                             false, once);
            }
            const std::int32_t rowCount = shape.rowCount;
            const std::int32_t colCount = shape.colCount;
            const double coefficient = implicit ? implicitCoefficient : crankNicolsonCoefficient;
            registerSetUp(base + "setup/" + label, diffractionUnknowns,
                          [scheme, rowCount, colCount, coefficient] {
                              diffractionSetUpOn(scheme, rowCount, colCount, diffractionPosition, diffractionStep,
                                                 coefficient, diffractionSpacing);
                          },
                          once);
        }
    }
    // Relaxation gets its own pass over the shapes, after the other modules. printSummary has no
    // table for it, so these results appear in the console output only.
    for (const Shape& shape : shapes) {
        if (shape.subnormalTails) continue;
        const std::string label = shapeLabel(shape);
        const std::ptrdiff_t unknowns = std::ptrdiff_t{shape.rowCount - 2} * (shape.colCount - 1);
        // With a relaxation step of 1 these times are themselves the theta/dtau ratios, and they
        // name the benchmarks theta10 and theta1000.
        for (const double time : {10.0, 1000.0}) {
            const std::string base = "relaxation_step/theta" + std::to_string(static_cast<int>(time)) + "/";
            const std::pair<const char*, RelaxationPath> paths[] = {{"kernel/", fastestRelaxationPath()},
                                                                   {"plain/", RelaxationPath::plain}};
            for (const auto& [name, path] : paths) {
                const RelaxationPath chosen = path;
                // Work memory is counted for the kernel alone. The name is made a std::string so
                // that the comparison is of text and not of pointers.
                registerStep(base + name + label, shape, unknowns,
                             [chosen, time](std::int32_t r, std::int32_t c, double* f) {
                                 relaxationStepOn(chosen, &r, &c, &relaxationStrength, &time, &relaxationSpacing,
                                                  &relaxationStep, &relaxationWeight, f);
                             },
                             std::string(name) == "kernel/", once);
            }
        }
    }
}

}  // namespace beamstep::bench
