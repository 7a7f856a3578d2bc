// The committed golden vectors of the nonlinear sub-step, generated on x86-64
// by its plain path, must come out bit for bit on every platform and build,
// through the kernel routine (on the fastest path this CPU runs), through the
// plain path, in place, and on each vector path this CPU runs. No NaN can arise (the field is
// finite and overflow is refused), so there is no allowance of any kind.
#include "core/kernels.h"
#include "nonlinear/nonlinear_paths.h"
#include "nonlinear/nonlinear_step.h"
#include "tests/golden/golden_bits.h"
#include "tests/golden/nonlinear_golden.h"
#include "tests/nonlinear_plain_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

extern const char* const nonlinearGoldenLines[];
extern const std::size_t nonlinearGoldenLinesCount;

namespace beamstep::golden {
namespace {

const std::vector<NonlinearGoldenCase>& cases() {
    static std::string error;
    static const std::vector<NonlinearGoldenCase> all =
        loadNonlinearGoldenCases(nonlinearGoldenLines, nonlinearGoldenLinesCount, error);
    EXPECT_EQ(error, "") << "nonlinear_golden_vectors.txt did not parse";
    return all;
}

using Route = std::function<std::vector<double>(const NonlinearGoldenCase&)>;

std::vector<double> routine(const NonlinearGoldenCase& c) {
    std::vector<double> q(c.field.size());
    nonlinearStep(c.rowCount, c.colCount, c.N, c.dtau, c.dsigma, c.field.data(), q.data());
    return q;
}

std::vector<double> inPlace(const NonlinearGoldenCase& c) {
    std::vector<double> q = c.field;
    nonlinearStep(c.rowCount, c.colCount, c.N, c.dtau, c.dsigma, q.data(), q.data());
    return q;
}

// nonlinear_step_in_place's kernel routine.
std::vector<double> inPlaceRoutine(const NonlinearGoldenCase& c) {
    std::vector<double> q = c.field;
    const auto rows = static_cast<std::int32_t>(c.rowCount), cols = static_cast<std::int32_t>(c.colCount);
    nonlinearStepInPlace(&rows, &cols, &c.N, &c.dtau, &c.dsigma, q.data());
    return q;
}

std::vector<double> plain(const NonlinearGoldenCase& c) {
    const NonlinearPlan plan = nonlinearStepPlan(c.rowCount, c.colCount, c.N, c.dtau, c.dsigma, c.field.data());
    if (plan.outcome != NonlinearOutcome::advanced) return routine(c);
    std::vector<double> q(c.field.size());
    testing::plainNonlinearStep(c.rowCount, c.colCount, plan, c.field.data(), q.data());
    return q;
}

// Each vector path forced, out of place and in place.
Route onPath(NonlinearPath path, bool inPlace) {
    return [path, inPlace](const NonlinearGoldenCase& c) {
        std::vector<double> q = inPlace ? c.field : std::vector<double>(c.field.size());
        const NonlinearPlan plan = nonlinearStepPlan(c.rowCount, c.colCount, c.N, c.dtau, c.dsigma, c.field.data());
        nonlinearStepApplyOn(path, c.rowCount, c.colCount, plan, inPlace ? q.data() : c.field.data(), q.data());
        return q;
    };
}

void expectGolden(const Route& route) {
    int mismatches = 0;
    for (const NonlinearGoldenCase& c : cases()) {
        const std::vector<double> q = route(c);
        for (std::size_t i = 0; i < q.size(); ++i) {
            if (sameBits(q[i], c.expected[i])) continue;
            if (++mismatches <= 20)
                ADD_FAILURE() << "case " << c.number << " (" << c.rowCount << " x " << c.colCount << "), element " << i
                              << ": expected " << hexBits(c.expected[i]) << " (" << c.expected[i] << "), got "
                              << hexBits(q[i]) << " (" << q[i] << ")";
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(NonlinearGoldenVectors, FileHoldsAdvancedAndUnchangedCases) {
    int advanced = 0, copied = 0;
    for (const NonlinearGoldenCase& c : cases()) {
        const NonlinearPlan plan = nonlinearStepPlan(c.rowCount, c.colCount, c.N, c.dtau, c.dsigma, c.field.data());
        advanced += plan.outcome == NonlinearOutcome::advanced;
        copied += plan.outcome == NonlinearOutcome::copied;
    }
    EXPECT_GE(advanced, 64);
    EXPECT_GE(copied, 3);
}

TEST(NonlinearGoldenVectors, ReproduceBitForBitThroughTheRoutine) { expectGolden(routine); }
TEST(NonlinearGoldenVectors, ReproduceBitForBitOnThePlainPath) { expectGolden(plain); }
TEST(NonlinearGoldenVectors, ReproduceBitForBitInPlace) { expectGolden(inPlace); }
TEST(NonlinearGoldenVectors, ReproduceBitForBitThroughTheInPlaceRoutine) { expectGolden(inPlaceRoutine); }

TEST(NonlinearGoldenVectors, ReproduceBitForBitOnEveryVectorPath) {
    for (const NonlinearPath path : {NonlinearPath::rows128, NonlinearPath::rows256}) {
        if (!nonlinearPathAvailable(path)) continue;
        SCOPED_TRACE(path == NonlinearPath::rows128 ? "rows128" : "rows256");
        expectGolden(onPath(path, false));
        expectGolden(onPath(path, true));
    }
}

}  // namespace
}  // namespace beamstep::golden
