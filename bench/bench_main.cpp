// beamstep_bench: runs the benchmarks, then prints one table of medians and
// ratios, all from this run. Flags are Google Benchmark's, plus --smoke (one
// iteration of everything on a small shape, to prove the benchmarks work) and
// --shapes=RxC,RxC,... (these shapes instead of the usual ones; a shape
// written RxC-subnormal has subnormal tails).
//
//   taskset -c 3 build/bench/bench/beamstep_bench --benchmark_repetitions=5
#include "absorption/absorption_paths.h"
#include "bench_kernels.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace beamstep::bench {
namespace {

// One benchmark's result as the summary uses it: the time per unknown in seconds, and the counters
// copied by name. cycles() needs the "hz" counter and throws std::out_of_range without it.
struct Measurement {
    double secondsPerUnknown = 0;
    std::map<std::string, double> counters;
};

// Console output as usual, and the median of each benchmark (or its only
// run, without repetitions) kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Google Benchmark passes in the single runs of a benchmark and then, with repetitions, its
    // aggregates. The console gets all of them; the summary keys what it keeps by function_name,
    // the registered name without suffixes such as /real_time, so that find("floor/clock")
    // matches.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // The "cv" aggregate holds a plain ratio in its time field, so it is read raw, not
            // through GetAdjustedRealTime: 0.012 is kept as it is and printed later as 1.2 %.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "cv") {
                spreads_[run.run_name.function_name] = run.real_accumulated_time;
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Mean, standard deviation and other aggregates stop here, since their times are not a
            // measurement to build ratios from.
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.function_name;
            // Without a median the first run stands for the benchmark. Further repetitions are
            // passed over until the median arrives and takes its place.
            if (!median && medians_.count(name) != 0) continue;
            if (median) medians_.erase(name);
            Measurement m;
            for (const auto& [key, counter] : run.counters) m.counters[key] = counter.value;
            // The adjusted time is per iteration in the benchmark's own unit, and the multiplier
            // is units per second. A step of 8 ms over 4e6 unknowns gives 8 / 1000 = 0.008 s, then
            // 2e-9 s per unknown.
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            m.secondsPerUnknown = seconds / m.counters["unknowns"];
            if (median) medians_[name] = m; else medians_.emplace(name, m);
        }
    }

    // Null means that the benchmark did not run, for instance because a filter left it out; the
    // tables then print "-" or drop the row. The pointer stays good while later results are added,
    // as map nodes do not move, but not once that name's entry is erased for its median.
    const Measurement* find(const std::string& name) const {
        const auto it = medians_.find(name);
        return it == medians_.end() ? nullptr : &it->second;
    }

    // The coefficient of variation of a benchmark's repetitions, or -1.
    double spread(const std::string& name) const {
        // The library computes a coefficient of variation from repeated runs, so a benchmark run
        // once has no entry. No real spread is negative, which leaves -1 free to mean "none".
        const auto it = spreads_.find(name);
        return it == spreads_.end() ? -1 : it->second;
    }

private:
    std::map<std::string, Measurement> medians_;
    std::map<std::string, double> spreads_;
};

// Cycles per unknown: the time per unknown at the clock read just after
// that benchmark, so that ratios do not depend on frequency changes.
double cycles(const Measurement& m) { return m.secondsPerUnknown * m.counters.at("hz"); }

// Above 1 means that the numerator is slower: 12 cycles against 4 prints "3.00". Each side is
// converted with its own clock reading, so the two may have run at different frequencies.
std::string ratio(const Measurement* numerator, const Measurement* denominator) {
    if (numerator == nullptr || denominator == nullptr) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", cycles(*numerator) / cycles(*denominator));
    return text;
}

// Despite the name the unit is MiB, 2^20 bytes: a 4096x256 field of doubles is 8388608 bytes and
// prints "8.00".
std::string megabytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", bytes / (1024.0 * 1024.0));
    return text;
}

// Prints the tables from what the reporter kept. The three floors are needed by the header and the
// ratios, so a run whose filter leaves one of them out prints no summary at all, not even the
// nonlinear tables.
void printSummary(const SummaryReporter& r, const std::vector<Shape>& shapes) {
    const Measurement* clock = r.find("floor/clock");
    const Measurement* chain = r.find("floor/chain");
    const Measurement* divider = r.find("floor/divider");
    if (clock == nullptr || chain == nullptr || divider == nullptr) return;
    // Absorption: two divisions per unknown at the divider's rate per lane.
    Measurement absorptionFloor = *divider;
    // The copy keeps the divider's counters, its clock reading among them, so cycles() works on
    // the floor as on a measured benchmark. At 2 cycles per lane division the floor is 4 cycles
    // per unknown.
    absorptionFloor.secondsPerUnknown = 2.0 * divider->secondsPerUnknown;

    // One unknown of floor/clock is one add, taken as one cycle, so its time is the clock period:
    // 0.25 ns gives 1e-9 / 0.25e-9 = 4 GHz.
    std::printf("\nClock %.2f GHz at the start (one dependent add per cycle; read again after every benchmark). "
                "Floors: absorption %.2f cycles per unknown (2 divisions at %.2f cycles per lane), diffraction "
                "%.1f cycles per unknown (the dependent chain).\n"
                "Medians of this run; an unknown is one interior field value solved for; ratios are of cycles.\n\n",
                1e-9 / clock->secondsPerUnknown, cycles(absorptionFloor), cycles(*divider), cycles(*chain));
    std::printf("| module | shape | ns/unknown | cycles/unknown | × floor | plain ÷ kernel | LAPACK ÷ kernel | "
                "set-up %% of call | work MiB | field MiB | spread %% |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    // These names must match the prefixes that registerKernelBenchmarks gives its benchmarks, or
    // the rows vanish without a message. The first letter also decides the floor and whether there
    // is a LAPACK column, so a new or renamed module has to fit that test.
    for (const char* module : {"Mullrok", "Mullotane", "Orberok", "Orbetane"}) {
        const bool absorption = module[0] == 'M';
        for (const Shape& shape : shapes) {
            const std::string label = shapeLabel(shape);
            const std::string base = std::string(module) + "/";
            const Measurement* kernel = r.find(base + "kernel/" + label);
            if (kernel == nullptr) continue;
            const Measurement* setUp = r.find(base + "setup/" + label);
            char setUpShare[32] = "-";
            if (setUp != nullptr)
                std::snprintf(setUpShare, sizeof setUpShare, "%.2f",
                              100.0 * cycles(*setUp) / cycles(*kernel));
            // Looked up with find because runStep sets workBytes only when asked to count memory,
            // whereas fieldBytes, read with at() below, is set by each runStep.
            const auto work = kernel->counters.find("workBytes");
            const double spread = r.spread(base + "kernel/" + label);
            char spreadText[32] = "-";
            if (spread >= 0) std::snprintf(spreadText, sizeof spreadText, "%.1f", 100.0 * spread);
            std::printf("| %s | %s | %.3f | %.2f | %s | %s | %s | %s | %s | %s | %s |\n", module, label.c_str(),
                        kernel->secondsPerUnknown * 1e9, cycles(*kernel),
                        ratio(kernel, absorption ? &absorptionFloor : chain).c_str(),
                        ratio(r.find(base + "plain/" + label), kernel).c_str(),
                        absorption ? ratio(r.find(base + "lapack/" + label), kernel).c_str() : "-", setUpShare,
                        work == kernel->counters.end() ? "-" : megabytes(work->second).c_str(),
                        megabytes(kernel->counters.at("fieldBytes")).c_str(), spreadText);
        }
    }

    // The nonlinear sub-step, one sub-step a call, against Orbetane in this run.
    std::printf("\nnonlinear_step: one sub-step (Courant number 0.4), a new output per call; an unknown is one value "
                "computed, (rowCount-2)*colCount\n\n"
                "| shape | ns/unknown | cycles/unknown | ÷ Orbetane per unknown | allocation %% of call | plain ÷ kernel | "
                "in place ns/unknown | in place ÷ Orbetane | spread %% | in place spread %% |\n"
                "|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Shape& shape : shapes) {
        const std::string label = shapeLabel(shape);
        const Measurement* kernel = r.find("nonlinear_step/kernel/" + label);
        if (kernel == nullptr) continue;
        const Measurement* reused = r.find("nonlinear_step/reused/" + label);
        char allocation[32] = "-";
        // The part of a call that goes away when the output is reused: 5 cycles with a new output
        // and 4 with a reused one give 100 * (1 - 4/5) = 20.0. Noise can push it below zero.
        if (reused != nullptr)
            std::snprintf(allocation, sizeof allocation, "%.1f", 100.0 * (1.0 - cycles(*reused) / cycles(*kernel)));
        const Measurement* inPlace = r.find("nonlinear_step/inPlace/" + label);
        char inPlaceText[32] = "-";
        if (inPlace != nullptr) std::snprintf(inPlaceText, sizeof inPlaceText, "%.3f", inPlace->secondsPerUnknown * 1e9);
        // Returns a std::string, not the local buffer, so that the text outlives the lambda; the
        // temporaries then last until the printf that uses them is done.
        const auto spreadOf = [&r](const std::string& name) {
            const double spread = r.spread(name);
            char text[32] = "-";
            if (spread >= 0) std::snprintf(text, sizeof text, "%.1f", 100.0 * spread);
            return std::string(text);
        };
        std::printf("| %s | %.3f | %.2f | %s | %s | %s | %s | %s | %s | %s |\n", label.c_str(),
                    kernel->secondsPerUnknown * 1e9, cycles(*kernel),
                    ratio(kernel, r.find("Orbetane/kernel/" + label)).c_str(), allocation,
                    ratio(r.find("nonlinear_step/plain/" + label), reused).c_str(), inPlaceText,
                    ratio(inPlace, r.find("Orbetane/kernel/" + label)).c_str(),
                    spreadOf("nonlinear_step/kernel/" + label).c_str(),
                    spreadOf("nonlinear_step/inPlace/" + label).c_str());
    }

    // What bounds the step: its passes and the streaming floors over the same
    // field, in cycles per unknown of the step, and the step against Orbetane.
    std::printf("\nnonlinear_step against its floors, cycles per unknown (median; spread %% in brackets): read = one "
                "read pass, copy = a copy into a reused output, new copy = into a new output, touch = one store a "
                "page of a new output; plan = the step's pass for max|p|; reused, new (as the module), zeroed "
                "(calloc) and in place = the whole step\n\n"
                "| shape | read | copy | new copy | touch | plan | reused | new | zeroed | in place | new ÷ Orbetane | "
                "in place ÷ Orbetane |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Shape& shape : shapes) {
        const std::string label = shapeLabel(shape);
        if (r.find("nonlinear_step/read/" + label) == nullptr) continue;
        std::string line = "| " + label;
        // The order here is the column order of the header above, so the two must change together.
        // The "kernel" variant stands under "new" and "zeroFilled" under "zeroed".
        for (const char* variant :
             {"read", "copy", "freshCopy", "freshTouch", "plan", "reused", "kernel", "zeroFilled", "inPlace"}) {
            const std::string name = std::string("nonlinear_step/") + variant + "/" + label;
            const Measurement* m = r.find(name);
            char text[64] = "-";
            if (m != nullptr) std::snprintf(text, sizeof text, "%.2f (%.0f)", cycles(*m), 100.0 * r.spread(name));
            line += std::string(" | ") + text;
        }
        const Measurement* orbetane = r.find("Orbetane/kernel/" + label);
        line += " | " + ratio(r.find("nonlinear_step/kernel/" + label), orbetane) + " | " +
                ratio(r.find("nonlinear_step/inPlace/" + label), orbetane) + " |";
        std::printf("%s\n", line.c_str());
    }

    // How soon the absorption pivots repeat, so that the rest is filled.
    std::printf("\nPivot recurrence, 16382 unknowns: row from which the pivots are filled (16382: never settled)\n\n"
                "| c | Mullrok | Mullotane |\n|---|---|---|\n");
    // With spacing and the second factor at 1, c goes in as the first factor. 16384 rows less the
    // two edge rows give the 16382 unknowns of the title.
    for (const double c : {1e-3, 0.1, 0.5, 1.0, 4.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e8}) {
        const auto filledFrom = [c](AbsorptionScheme scheme) {
            return static_cast<long long>(
                absorptionSetUpOn(fastestAbsorptionPath(), scheme, 16384, 2, c, 1.0, 1.0));
        };
        std::printf("| %g | %lld | %lld |\n", c, filledFrom(AbsorptionScheme::implicit),
                    filledFrom(AbsorptionScheme::crankNicolson));
    }
}

// The shapes of the table in docs/performance.md: the three sizes users pick, each beside
// its rowCount + 4 neighbour (a power-of-two rowCount puts every column of a
// group at the same offset modulo 4 KiB); subnormal tails; tall fields of
// 128 MiB (and 256 MiB for one column) that must keep the speed of the
// square one, the 2^20-row one beside its + 4 neighbour too; and odd widths,
// whose last group is partly empty.
std::vector<Shape> usualShapes() {
    return {{512, 64, false},     {516, 64, false},     {4096, 256, false},   {4100, 256, false},
            {16384, 1024, false}, {16388, 1024, false}, {4096, 256, true},    {65536, 256, false},
            {262144, 64, false},  {1048576, 16, false}, {1048580, 16, false}, {16777216, 2, false},
            {1048576, 3, false},  {1048576, 5, false},  {1048576, 17, false}};
}

// Reads a list such as "512x64,4096x256-subnormal". Shapes are gathered in a local vector and
// handed over only when the whole list is good, so a failed parse leaves the caller's shapes as
// they were.
bool parseShapes(const char* text, std::vector<Shape>& shapes) {
    std::vector<Shape> parsed;
    const char* at = text;
    while (*at != '\0') {
        char* end = nullptr;
        const long rows = std::strtol(at, &end, 10);
        if (end == at || *end != 'x') return false;
        at = end + 1;
        const long cols = std::strtol(at, &end, 10);
        // The upper bound keeps the casts to int32 below from changing the value. With a 64-bit
        // long it also catches numbers too large for strtol, which returns LONG_MAX for them.
        if (end == at || rows < 1 || cols < 1 || rows > 2147483647L || cols > 2147483647L) return false;
        at = end;
        bool subnormal = false;
        // 10 is the length of "-subnormal", the same suffix that shapeLabel writes, so a label
        // from the table can be pasted back into --shapes.
        if (std::strncmp(at, "-subnormal", 10) == 0) {
            subnormal = true;
            at += 10;
        }
        parsed.push_back({static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols), subnormal});
        // A comma is consumed here, so one at the end of the list is accepted, while two in a row
        // fail at the next strtol, which finds no digits.
        if (*at == ',') ++at;
        else if (*at != '\0') return false;
    }
    if (parsed.empty()) return false;
    shapes = parsed;
    return true;
}

}  // namespace
}  // namespace beamstep::bench

// Takes out its own flags first, registers the benchmarks, then lets the library read the rest.
// Registration has to come before the run, and the summary after it, when the reporter holds the
// results.
int main(int argc, char** argv) {
    using beamstep::bench::Shape;
    bool smoke = false;
    std::vector<Shape> shapes = beamstep::bench::usualShapes();
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) {
            // Flags act in order and the last one to set the shapes wins: --smoke followed by
            // --shapes runs the given shapes for one iteration each. The two small shapes cover
            // both the ordinary and the subnormal case.
            smoke = true;
            shapes = {{34, 7, false}, {34, 7, true}};
        } else if (std::strncmp(argv[i], "--shapes=", 9) == 0) {
            if (!beamstep::bench::parseShapes(argv[i] + 9, shapes)) {
                std::fprintf(stderr, "bad --shapes list: %s\n", argv[i] + 9);
                return 1;
            }
        } else {
            // Compacts argv in place. Only arguments that are not ours stay, since
            // ReportUnrecognizedArguments would otherwise reject --smoke and --shapes.
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    beamstep::bench::registerKernelBenchmarks(shapes, smoke);
    beamstep::bench::registerNonlinearBenchmarks(shapes, smoke);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    beamstep::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    beamstep::bench::printSummary(reporter, shapes);
    benchmark::Shutdown();
    return 0;
}
