// Writes the golden-vector file (tests/golden/golden_vectors.txt) to standard
// output: small random cases for each of the four kernels, inputs and the
// output bits of the plain path; with --shapes, the shape cases of
// tests/golden/golden_shapes.txt instead, with --digests the tall cases of
// tests/golden/golden_digests.txt. Run only through scripts/regenerate-golden-vectors.sh,
// on x86-64 with the plain kernels; the test suite never runs it.
//
// The inputs come from the fixed-seed stream of golden_bits.h, the same on
// any machine.
#include "tests/golden/golden_bits.h"
#include "tests/golden/golden_digests.h"
#include "tests/golden/golden_kernels.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using beamstep::golden::GoldenKernel;
using beamstep::golden::goldenKernels;
using beamstep::golden::plainRoute;
using beamstep::golden::printBits;
using beamstep::golden::fromBits;
using beamstep::golden::Random;

constexpr int casesPerKernel = 64;

// A finite double of any magnitude: mostly near 1, some from the whole
// exponent range, some subnormal (flush-to-zero would show up on these).
double wideValue(Random& random) {
    const std::uint64_t sign = random.next() >> 63 << 63;
    const std::uint64_t mantissa = random.next() >> 12;
    std::uint64_t exponent;
    switch (random.below(5)) {
        case 0: exponent = 1 + random.next() % 2046; break;
        case 1: exponent = 0; break;
        default: exponent = 1023 - 8 + random.next() % 17; break;
    }
    return fromBits(sign | exponent << 52 | mantissa);
}

// NaN (quiet or signalling, any sign and payload), an infinity, a signed
// zero, a subnormal or the largest finite value.
double specialValue(Random& random) {
    const std::uint64_t sign = random.next() >> 63 << 63;
    const std::uint64_t payload = random.next() >> 13;  // 51 bits
    switch (random.below(6)) {
        case 0: return fromBits(sign | 0x7FF8000000000000u | payload);
        case 1: return fromBits(sign | 0x7FF0000000000000u | (payload == 0 ? 1 : payload));
        case 2: return fromBits(sign | 0x7FF0000000000000u);
        case 3: return fromBits(sign);
        case 4: return fromBits(sign | (payload == 0 ? 1 : payload));
        default: return fromBits(sign | 0x7FEFFFFFFFFFFFFFu);
    }
}

// Parameters that break the arithmetic on purpose: a zero spacing, a NaN or
// an infinity, or values that make the first pivot exactly zero.
void breakParameters(const GoldenKernel& kernel, Random& random, std::vector<double>& parameters) {
    if (kernel.relaxation) {
        // a zero spacing, a NaN, an infinity, or an implicit weight outside [1/2, 1]
        const int which = random.below(4);
        if (which == 0) parameters[2] = 0.0;
        else if (which == 1) parameters[random.below(5)] = fromBits(0x7FF8000000000000u);
        else if (which == 2) parameters[random.below(5)] = random.below(2) ? std::numeric_limits<double>::infinity()
                                                                          : -std::numeric_limits<double>::infinity();
        else parameters[4] = random.between(-1.0, 0.0);
        return;
    }
    const bool absorption = kernel.absorption;
    const bool implicit = kernel.implicit;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    switch (random.below(4)) {
        case 0:  // zero pivot: absorption c = -1/2 (implicit) or -1; diffraction h = -2 or -4 with unit geometry
            if (absorption) parameters = {implicit ? -0.5 : -1.0, 1.0, 1.0};
            else parameters = implicit ? std::vector<double>{-1.0, 1.0, -2.0, 1.0} : std::vector<double>{-0.5, 1.0, -4.0, 1.0};
            break;
        case 1: parameters[absorption ? 1 : 3] = 0.0; break;  // zero spacing
        case 2: parameters[random.below(static_cast<int>(parameters.size()))] = fromBits(0x7FF8000000000000u); break;
        default: parameters[random.below(static_cast<int>(parameters.size()))] = random.below(2) ? infinity : -infinity; break;
    }
}

std::vector<double> ordinaryParameters(const GoldenKernel& kernel, Random& random) {
    if (kernel.relaxation)  // strength, relaxationTime, spacing, step, implicitWeight (1/2, 1 or between)
        return {random.between(0.0, 2.0), random.between(0.0, 200.0), random.between(0.05, 1.0),
                random.between(0.0, 0.5), random.below(3) == 0 ? 1.0 : random.below(2) ? 0.5 : random.between(0.5, 1.0)};
    if (kernel.absorption)  // factorA, spacing, factorB
        return {random.between(0.0, 2.0), random.between(0.05, 1.0), random.between(0.0, 2.0)};
    // position, step, coefficient, spacing; now and then a negative coefficient
    const double coefficient = random.below(8) == 0 ? random.between(-1.0, 0.0) : random.between(0.0, 2.0);
    return {random.between(0.0, 3.0), random.between(0.001, 0.5), coefficient, random.between(0.01, 0.5)};
}

// One case of the given shape and kind (0, 1: ordinary; 2: values of any
// magnitude; 3: special values, and broken parameters if `breakThem`).
void writeCaseOfShape(const GoldenKernel& kernel, std::int32_t rowCount, std::int32_t colCount, int kind,
                      bool breakThem, Random& random) {
    std::vector<double> parameters = ordinaryParameters(kernel, random);
    std::vector<double> field(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(colCount));
    for (double& value : field) value = kind == 2 ? wideValue(random) : random.between(-1.0, 1.0);
    if (kind == 3) {
        const int specials = 1 + random.below(3);
        for (int s = 0; s < specials; ++s) field[random.next() % field.size()] = specialValue(random);
        if (breakThem) breakParameters(kernel, random, parameters);
    }

    std::vector<double> result = field;
    plainRoute(kernel)(rowCount, colCount, parameters.data(), result.data());

    std::printf("case %s %d %d\n", kernel.name, static_cast<int>(rowCount), static_cast<int>(colCount));
    printBits("parameters", parameters);
    printBits("field", field);
    printBits("expected", result);
}

// Case kinds by index: two of four ordinary, one with values of any
// magnitude, one with special values (and every other time broken parameters).
void writeCase(const GoldenKernel& kernel, int index, Random& random) {
    // Sizes 3 .. 7 by 2 .. 6 (n = 1 included); one case in sixteen is too
    // small to have unknowns and must come back untouched.
    std::int32_t rowCount = 3 + random.below(5);
    std::int32_t colCount = 2 + random.below(5);
    if (index % 16 == 5) {
        if (random.below(2)) rowCount = 1 + random.below(2);
        else colCount = 1;
    }
    writeCaseOfShape(kernel, rowCount, colCount, index % 4, index % 8 == 7, random);
}

// The absorption shapes on each side of the lanes paths' choices: one
// column (the kernel routines go the plain way) and two; whole vectors of
// columns (4 and 2 lanes) and one more; a whole group of 16 and one more,
// of 32 and one more, and a narrow group of 24;
// unknowns a multiple of the block of 8 rows and not, and fewer than 8.
// Then the diffraction shapes on each side of the staged path's choices:
// rows marched (rowCount - 2) fewer than its block of 16, a block, one more,
// two blocks and one more; one unknown a row and two; tile rows of one and
// two cache lines and one unknown more (n = 8, 9, 16, 17); a wide field.
// Each shape ordinary, with values of any magnitude, and with special values.
void writeShapeCases() {
    std::printf(
        "# Golden vectors of the kernels on the shapes where the fast paths change\n"
        "# how they work: inputs and output bits, generated on x86-64 by the plain\n"
        "# path with scripts/regenerate-golden-vectors.sh (see\n"
        "# tests/golden/README.md). Do not edit by hand. Format as golden_vectors.txt.\n");
    const std::int32_t absorptionShapes[][2] = {{10, 2},  {10, 3},  {11, 5},  {13, 6}, {18, 17}, {19, 18},
                                                {12, 9},  {20, 4},  {9, 2},   {10, 33}, {11, 34}, {12, 25}};
    const std::int32_t diffractionShapes[][2] = {{7, 9},   {17, 2},  {18, 3},  {18, 10}, {19, 17},
                                                 {34, 18}, {35, 9},  {20, 40}};
    Random random(20261222);
    for (const GoldenKernel& kernel : goldenKernels) {
        if (!kernel.absorption) continue;
        for (const auto& shape : absorptionShapes)
            for (const int kind : {0, 2, 3}) writeCaseOfShape(kernel, shape[0], shape[1], kind, false, random);
    }
    for (const GoldenKernel& kernel : goldenKernels) {
        if (kernel.absorption) continue;
        for (const auto& shape : diffractionShapes)
            for (const int kind : {0, 2, 3}) writeCaseOfShape(kernel, shape[0], shape[1], kind, false, random);
    }
    // The relaxation kernel's: unknowns on each side of its staging block of
    // 64 rows, and solved columns on each side of its groups of 8 and 16
    // lanes and of whole vectors of 2 and 4.
    const std::int32_t relaxationShapes[][2] = {{66, 2}, {67, 3}, {68, 5}, {65, 9}, {10, 10}, {9, 17},
                                                {8, 18}, {130, 4}, {131, 6}};
    for (const GoldenKernel& kernel : goldenKernels) {
        if (!kernel.relaxation) continue;
        for (const auto& shape : relaxationShapes)
            for (const int kind : {0, 2, 3}) writeCaseOfShape(kernel, shape[0], shape[1], kind, false, random);
    }
}

// The tall absorption cases: "digest <kernel> <rowCount> <colCount>
// <parameters> <seed> <digest>", parameters as bits, seed and digest in hex.
void writeDigests() {
    std::printf(
        "# Golden digests of the absorption kernels on tall fields: the field comes\n"
        "# from the seed (tests/golden/golden_digests.h), the digest is the FNV-1a\n"
        "# of the plain path's output bits on x86-64, written by\n"
        "# scripts/regenerate-golden-vectors.sh. Do not edit by hand.\n");
    std::uint64_t seed = 20261222;
    for (const GoldenKernel& kernel : goldenKernels) {
        if (!kernel.absorption) continue;
        for (const beamstep::golden::DigestShape& shape : beamstep::golden::digestShapes) {
            std::vector<double> field = beamstep::golden::digestField(shape.rowCount, shape.colCount, ++seed);
            const double parameters[] = {shape.factorA, shape.spacing, shape.factorB};
            plainRoute(kernel)(shape.rowCount, shape.colCount, parameters, field.data());
            std::printf("digest %s %d %d %016llx %016llx %016llx %016llx %016llx\n", kernel.name,
                        static_cast<int>(shape.rowCount), static_cast<int>(shape.colCount),
                        static_cast<unsigned long long>(beamstep::golden::bitsOf(shape.factorA)),
                        static_cast<unsigned long long>(beamstep::golden::bitsOf(shape.spacing)),
                        static_cast<unsigned long long>(beamstep::golden::bitsOf(shape.factorB)),
                        static_cast<unsigned long long>(seed),
                        static_cast<unsigned long long>(beamstep::golden::digestOf(field)));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--shapes") == 0) {
        writeShapeCases();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "--digests") == 0) {
        writeDigests();
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::printf(
        "# Golden vectors of the kernels: inputs and output bits, generated on\n"
        "# x86-64 by the plain path with scripts/regenerate-golden-vectors.sh\n"
        "# (see tests/golden/README.md). Do not edit by hand.\n"
        "# Each case: \"case <kernel> <rowCount> <colCount>\", then the parameters,\n"
        "# the field before the call (column-major) and the field after it, every\n"
        "# double as the 16 hex digits of its bits.\n");
    Random random(20240611);
    for (const GoldenKernel& kernel : goldenKernels)
        for (int index = 0; index < casesPerKernel; ++index) writeCase(kernel, index, random);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
