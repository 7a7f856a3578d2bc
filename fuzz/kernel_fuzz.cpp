// Drives the kernel routines directly with arbitrary sizes, parameters
// and field values, on a field of exactly rowCount*colCount doubles (plus an
// optional tail) fenced by guard pages.
//
// Input: kernel selector (1 byte: the first four kernels of the table by its
// value % 4, or the escape byte 250 and one more byte, which picks any kernel
// of the table), rowCount and colCount (int32 each), four doubles (five after
// the escape byte: the kernel takes the first ones it needs, in the order of
// its parameters), tail length (1 byte), then the field values. No committed
// input begins with the escape byte, so each reaches the kernel it always did.
//
// Checked on every call:
//  - nothing outside the field is touched (guard pages, slack canary, ASan);
//  - rows 0 and rowCount-1, column colCount-1 and the tail come back bit for bit;
//  - a call with nothing to solve changes nothing, whatever its other size;
//  - the same call on the same data gives the same bits again.
#include "core/kernels.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/bits.h"
#include "tests/support/guarded_field.h"
#include "tests/support/kernel_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

using beamstep::fuzz::FuzzInput;
using beamstep::fuzz::require;
using beamstep::testing::allKernels;
using beamstep::testing::GuardedField;
using beamstep::testing::KernelRoutine;

constexpr std::uint8_t kernelEscapeByte = 250;
using beamstep::testing::sameBits;

// libFuzzer's default memory limit is 2 GiB; a field, its copies and the
// work arrays stay far below it.
constexpr std::int64_t maxFieldDoubles = std::int64_t{1} << 20;
// Fields of calls with nothing to solve: any size may be asked for, so a
// short field is given; the kernel must not touch even that.
constexpr std::int64_t maxEmptyCallDoubles = 64;

// Every kernel has unknowns exactly when there is an interior row and an
// interior column.
bool hasUnknowns(std::int32_t rowCount, std::int32_t colCount) { return rowCount >= 3 && colCount >= 2; }

// Halves the larger size until the field fits `budget` doubles, keeping at
// least one unknown.
void capSizes(std::int32_t& rowCount, std::int32_t& colCount, std::int64_t budget) {
    while (std::int64_t{rowCount} * colCount > budget) {
        if (rowCount >= colCount && rowCount > 3) rowCount = std::max<std::int32_t>(3, rowCount / 2);
        else colCount = std::max<std::int32_t>(2, colCount / 2);
    }
}

// Oversized requests are brought down to a budget picked from the sizes' own
// bits: one in 256 gets the full 2^20 doubles, the others a budget between
// 2^0 and 2^16 (log-uniform), so most runs stay fast while the largest fields
// are still reached.
std::int64_t budgetFor(std::int32_t rowCount, std::int32_t colCount) {
    const auto bits = static_cast<std::uint32_t>(rowCount) ^ static_cast<std::uint32_t>(colCount);
    if (bits % 256 == 0) return maxFieldDoubles;
    return std::max<std::int64_t>(6, (maxFieldDoubles >> 4) >> (bits % 17));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    // The first four kernels by selector % 4, as the committed inputs choose
    // them; after the escape byte, any kernel of the table with the linear
    // modules' contract by the next byte, with all of its parameters.
    const std::uint8_t selector = input.take<std::uint8_t>();
    const bool escaped = selector == kernelEscapeByte;
    const KernelRoutine kernel =
        escaped ? allKernels[input.take<std::uint8_t>() % beamstep::testing::linearKernelCount].run
                : allKernels[selector % 4].run;
    std::int32_t rowCount = input.take<std::int32_t>();
    std::int32_t colCount = input.take<std::int32_t>();
    double parameters[beamstep::testing::kernelTableParameters] = {};
    for (int i = 0; i < (escaped ? beamstep::testing::kernelTableParameters : 4); ++i) parameters[i] = input.take<double>();
    const std::size_t tail = input.take<std::uint8_t>() % 16;

    const bool solves = hasUnknowns(rowCount, colCount);
    std::int64_t elements = 0;
    if (solves) {
        capSizes(rowCount, colCount, budgetFor(rowCount, colCount));
        elements = std::int64_t{rowCount} * colCount;
    } else if (rowCount > 0 && colCount > 0) {
        elements = std::min(std::int64_t{rowCount} * colCount, maxEmptyCallDoubles);
    }

    const std::size_t length = static_cast<std::size_t>(elements) + tail;
    GuardedField field(length);
    beamstep::fuzz::fillField(field.data(), length, input.rest(), input.restSize());
    const std::vector<double> before(field.data(), field.data() + length);

    kernel(&rowCount, &colCount, &parameters[0], &parameters[1], &parameters[2], &parameters[3], &parameters[4], field.data());
    require(field.slackIntact(), "bytes before the field changed");

    if (!solves) {
        for (std::size_t i = 0; i < length; ++i) require(sameBits(field[i], before[i]), "empty call wrote", i);
        return 0;
    }

    const std::ptrdiff_t rows = rowCount;
    const std::ptrdiff_t cols = colCount;
    for (std::ptrdiff_t k = 0; k < cols; ++k) {
        require(sameBits(field[k * rows], before[k * rows]), "row 0 changed", k);
        require(sameBits(field[rows - 1 + k * rows], before[rows - 1 + k * rows]), "last row changed", k);
    }
    for (std::ptrdiff_t i = 0; i < rows; ++i)
        require(sameBits(field[i + (cols - 1) * rows], before[i + (cols - 1) * rows]), "last column changed", i);
    for (std::size_t i = static_cast<std::size_t>(elements); i < length; ++i)
        require(sameBits(field[i], before[i]), "element past rowCount*colCount changed", i);

    // Same call, same data, same place: the same bits, NaN payloads included.
    const std::vector<double> first(field.data(), field.data() + length);
    std::copy(before.begin(), before.end(), field.data());
    kernel(&rowCount, &colCount, &parameters[0], &parameters[1], &parameters[2], &parameters[3], &parameters[4], field.data());
    for (std::size_t i = 0; i < length; ++i) require(sameBits(field[i], first[i]), "second run differs", i);
    return 0;
}
