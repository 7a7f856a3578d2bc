// Writes tests/golden/nonlinear_golden_vectors.txt to standard output: small
// cases of the nonlinear sub-step, inputs and the output bits of its plain
// (not vectorised) path. Run only through
// scripts/regenerate-nonlinear-golden-vectors.sh, on x86-64; the tests never run it.
//
// Inputs come from the fixed-seed stream of golden_bits.h, the same on any
// machine.
#include "nonlinear/nonlinear_paths.h"
#include "nonlinear/nonlinear_step.h"
#include "tests/golden/golden_bits.h"
#include "tests/nonlinear_plain_path.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using beamstep::golden::fromBits;
using beamstep::golden::printBits;
using beamstep::golden::Random;

constexpr int caseCount = 96;

// After the drawn cases, columns taller than one tile of the vector paths
// (nonlinear_paths.h): exactly one tile, one more row, a second tile shorter
// than a vector and one longer, and three tiles; drawn like the others (the
// draws for the shape still taken, so the stream stays aligned), each kind in turn.
struct TallShape {
    std::ptrdiff_t rowCount, colCount;
};
constexpr std::ptrdiff_t tile = beamstep::nonlinearTileRows;
constexpr TallShape tallShapes[] = {{tile + 2, 2}, {tile + 3, 1}, {tile + 5, 2}, {tile + 9, 1}, {3 * tile + 1, 1}};

// A finite double of moderate or tiny magnitude (subnormals included), kept
// well inside the range the step accepts.
double wideValue(Random& random) {
    const std::uint64_t sign = random.next() >> 63 << 63;
    const std::uint64_t mantissa = random.next() >> 12;
    std::uint64_t exponent;
    switch (random.below(4)) {
        case 0: exponent = 1 + random.next() % 1100; break;  // down to about 1e-330 .. up to 1e23
        case 1: exponent = 0; break;                         // subnormal
        default: exponent = 1023 - 6 + random.next() % 8; break;
    }
    return fromBits(sign | exponent << 52 | mantissa);
}

double specialValue(Random& random) {
    const double values[] = {0.0, -0.0, fromBits(1), -fromBits(1), fromBits(0x000FFFFFFFFFFFFFu), 1.0, -1.0};
    return values[random.below(7)];
}

// Kinds by index: ordinary sine-like and random fields, a shock (steps and
// plateaus), values of any magnitude, scattered special values; N of both
// signs, sub-step counts from 1 to a few dozen; one case in sixteen with
// nothing to do (fewer than 3 rows, or dsigma = 0).
void writeCase(int index, Random& random, const TallShape* tall = nullptr) {
    std::ptrdiff_t rowCount = 3 + random.below(38);
    std::ptrdiff_t colCount = 1 + random.below(5);
    if (tall != nullptr) {
        rowCount = tall->rowCount;
        colCount = tall->colCount;
    }
    double dsigma = random.between(0.0, 1.0) * (1 + random.below(3));
    if (index % 16 == 5) {
        if (random.below(2)) rowCount = 1 + random.below(2);
        else dsigma = 0.0;
    }
    double N = (random.below(2) ? 1.0 : -1.0) * random.between(0.1, 4.0);
    const double dtau = random.between(0.05, 0.5);
    std::vector<double> field(static_cast<std::size_t>(rowCount * colCount));
    const int kind = index % 4;
    for (std::size_t i = 0; i < field.size(); ++i) {
        switch (kind) {
            case 0: field[i] = random.between(-1.0, 1.0); break;
            case 1: field[i] = (i / 5 % 2 ? 1.0 : -0.5) + random.between(-1.0, 1.0) * 0x1p-20; break;  // steps
            case 2: field[i] = wideValue(random); break;
            default: field[i] = random.below(3) ? specialValue(random) : random.between(-1.0, 1.0); break;
        }
    }
    // Values of any magnitude: N scaled by a power of two so that the largest
    // moves at a speed of order one and the sub-step count stays small.
    if (kind == 2) {
        double largest = 0.0;
        for (const double value : field) largest = value > largest ? value : -value > largest ? -value : largest;
        if (largest > 0.0) N = std::ldexp(N, -std::ilogb(largest));
    }
    std::vector<double> result(field.size());
    const beamstep::NonlinearPlan plan =
        beamstep::nonlinearStepPlan(rowCount, colCount, N, dtau, dsigma, field.data());
    if (plan.outcome == beamstep::NonlinearOutcome::advanced)
        beamstep::testing::plainNonlinearStep(rowCount, colCount, plan, field.data(), result.data());
    else if (plan.outcome == beamstep::NonlinearOutcome::copied)
        result = field;
    else
        return;  // a refused draw: no case
    std::printf("case nonlinearStep %td %td\n", rowCount, colCount);
    printBits("parameters", {N, dtau, dsigma});
    printBits("field", field);
    printBits("expected", result);
}

}  // namespace

int main() {
    std::printf(
        "# Golden vectors of the nonlinear sub-step: inputs and output bits, generated\n"
        "# on x86-64 by its plain path with scripts/regenerate-nonlinear-golden-vectors.sh\n"
        "# (see tests/golden/README.md). Do not edit by hand.\n"
        "# Each case: \"case nonlinearStep <rowCount> <colCount>\", then N, dtau and dsigma,\n"
        "# the field before the call (column-major) and the returned field, every\n"
        "# double as the 16 hex digits of its bits.\n");
    Random random(20261222);
    for (int index = 0; index < caseCount; ++index) writeCase(index, random);
    int index = caseCount;
    for (const TallShape& shape : tallShapes) {
        if (index % 16 == 5) ++index;  // not a case with nothing to do
        writeCase(index++, random, &shape);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
