// Sizes at the ends of the int32 range. A call with nothing to solve must not
// allocate or touch anything, whatever its other size; work memory for the
// largest sizes must be computed in 64 bits (asked for, then refused here, so
// nothing huge is ever allocated); and the solver's strided stores must reach
// indices beyond 2^31 without wrapping. A kernel only reaches such an index
// in the field after touching 16 GiB, so that arithmetic is tested where it
// is computed rather than through a field of that size.
#include "core/tridiagonal.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/bits.h"
#include "tests/support/guarded_field.h"
#include "tests/support/kernel_table.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace {

using beamstep::testing::allKernels;
using beamstep::testing::allocations;
using beamstep::testing::GuardedField;
using beamstep::testing::NamedKernel;
using beamstep::testing::sameBits;

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

void fillRamp(GuardedField& field) {
    for (std::size_t i = 0; i < field.size(); ++i) field[i] = 1.5 + static_cast<double>(i);
}

void call(const NamedKernel& kernel, std::int32_t rowCount, std::int32_t colCount, double* field) {
    beamstep::testing::runKernel(kernel, rowCount, colCount, kernel.parameters, field);
}

// No interior row or no interior column: the same for all four kernels.
constexpr std::int32_t nothingToSolve[][2] = {
    {2, int32Max}, {1, int32Max}, {0, int32Max}, {-1, int32Max}, {int32Min, int32Max},
    {int32Max, 1}, {int32Max, 0}, {int32Max, -1}, {int32Max, int32Min},
    {2, 2}, {3, 1}, {0, 0}, {-5, 7}, {7, -5}, {int32Min, int32Min},
};

TEST(SizeLimits, CallsWithNothingToSolveAllocateAndTouchNothing) {
    for (const NamedKernel& kernel : allKernels) {
        for (const auto& sizes : nothingToSolve) {
            if (kernelHasUnknowns(kernel, sizes[0], sizes[1])) continue;
            SCOPED_TRACE(::testing::Message() << kernel.name << " rowCount " << sizes[0] << " colCount " << sizes[1]);
            GuardedField field(16);  // far shorter than rowCount*colCount: none of it may be touched
            fillRamp(field);
            allocations().reset();
            call(kernel, sizes[0], sizes[1], field.data());
            EXPECT_EQ(allocations().calls, 0u);
            for (std::size_t i = 0; i < field.size(); ++i) EXPECT_EQ(field[i], 1.5 + static_cast<double>(i));
            EXPECT_TRUE(field.slackIntact());
        }
    }
}

struct WorkMemoryCase {
    std::size_t kernel;  // index into allKernels
    std::int32_t rowCount;
    std::int32_t colCount;
    std::size_t minimumBytes;  // the plain work arrays of the kernel's step, in 64-bit arithmetic
};

constexpr std::size_t doubles(std::size_t count) { return count * sizeof(double); }
constexpr std::size_t maxRows = static_cast<std::size_t>(int32Max);

// Absorption: at least two arrays of rowCount-2 (the plain path has five,
// the lanes paths the pivots and a padding column of rowCount). Diffraction: eight
// of colCount-1 and two of colCount. In int32 arithmetic each of these
// products would wrap.
constexpr WorkMemoryCase workMemoryCases[] = {
    {0, int32Max, 2, doubles(2 * (maxRows - 2))},
    {1, int32Max, 2, doubles(2 * (maxRows - 2))},
    {2, 3, int32Max, doubles(8 * (maxRows - 1) + 2 * maxRows)},
    {3, 3, int32Max, doubles(8 * (maxRows - 1) + 2 * maxRows)},
};

TEST(SizeLimits, WorkMemoryForTheLargestSizesIsAskedForInFullAndItsRefusalTouchesNothing) {
    for (const WorkMemoryCase& c : workMemoryCases) {
        const NamedKernel& kernel = allKernels[c.kernel];
        SCOPED_TRACE(::testing::Message() << kernel.name << " rowCount " << c.rowCount << " colCount " << c.colCount);
        // The work memory is taken before the field is touched, so a short
        // field serves: the refused allocation must end the call.
        GuardedField field(16);
        fillRamp(field);
        allocations().reset();
        allocations().refuseAbove = std::size_t{1} << 30;
        EXPECT_THROW(call(kernel, c.rowCount, c.colCount, field.data()), std::bad_alloc);
        const std::size_t asked = allocations().largestRequest;
        allocations().reset();
        // A wrapped int32 product would ask for far less (or nothing); a
        // fast path may ask for more than the plain arrays.
        EXPECT_GE(asked, c.minimumBytes);
        for (std::size_t i = 0; i < field.size(); ++i) EXPECT_EQ(field[i], 1.5 + static_cast<double>(i));
        EXPECT_TRUE(field.slackIntact());
    }
}

TEST(SizeLimits, WorkMemoryIsTakenOncePerCallAndAllReturned) {
    for (const NamedKernel& kernel : allKernels) {
        SCOPED_TRACE(kernel.name);
        std::size_t callsPerShape[2] = {};
        const std::int32_t shapes[2][2] = {{5, 3}, {400, 300}};
        for (int s = 0; s < 2; ++s) {
            std::vector<double> field(static_cast<std::size_t>(shapes[s][0]) * static_cast<std::size_t>(shapes[s][1]), 1.0);
            allocations().reset();
            call(kernel, shapes[s][0], shapes[s][1], field.data());
            callsPerShape[s] = allocations().calls;
            EXPECT_EQ(allocations().releases, allocations().calls);
        }
        // Nothing is allocated per line: 80 times the lines, the same allocations.
        EXPECT_EQ(callsPerShape[0], callsPerShape[1]);
    }
}

// Address space reserved inaccessible, with only the pages of a few elements
// made writable: a store anywhere else faults.
class SparseDoubles {
public:
    explicit SparseDoubles(std::size_t length) : bytes_(length * sizeof(double)) {
        void* base = mmap(nullptr, bytes_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<double*>(base);
    }
    ~SparseDoubles() { munmap(base_, bytes_); }
    SparseDoubles(const SparseDoubles&) = delete;
    SparseDoubles& operator=(const SparseDoubles&) = delete;

    double* open(std::size_t index) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        auto* address = reinterpret_cast<unsigned char*>(base_ + index);
        auto* pageStart = reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(address) / page * page);
        if (mprotect(pageStart, page, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
        return base_ + index;
    }
    double* data() { return base_; }

private:
    std::size_t bytes_;
    double* base_;
};

TEST(SizeLimits, SolveStoresWithAStrideBeyondInt32) {
    // The worked system of the solver (solution 1, 1, 1), stored with a stride
    // of 2^31 + 3 doubles: the last store lands at index 2^32 + 6.
    const std::ptrdiff_t stride = (std::ptrdiff_t{1} << 31) + 3;
    const double lower[] = {0.0, -1.0, -1.0};
    const double upper[] = {-1.0, -1.0, 0.0};
    double pivot[3];
    const double rhs[] = {2.0, 1.0, 2.0};
    double sweep[3];
    SparseDoubles destination(static_cast<std::size_t>(2 * stride + 1));
    for (std::ptrdiff_t k = 0; k < 3; ++k) *destination.open(static_cast<std::size_t>(k * stride)) = -7.0;

    const beamstep::TridiagonalFactor matrix{3, lower, upper, pivot};
    matrix.factor(3.0, 3.0);
    matrix.solve(rhs, sweep, destination.data(), stride);
    for (std::ptrdiff_t k = 0; k < 3; ++k) EXPECT_TRUE(sameBits(destination.data()[k * stride], 1.0)) << "k = " << k;
}

}  // namespace
