// Every path of every kernel keeps to its work memory and its field: both are
// fenced by inaccessible pages (tests/support/guarded_work_memory.h and
// guarded_field.h), so a work array one row short, or a loop one step too
// long, faults here in an ordinary build instead of depending on what the C
// library's allocator happens to keep beyond the block. The requested sizes
// also show which absorption path the kernel routines took.
#include "absorption/absorption_paths.h"
#include "core/kernels.h"
#include "diffraction/diffraction_paths.h"
#include "tests/support/bits.h"
#include "tests/support/cpu_features.h"
#include "tests/support/fields.h"
#include "tests/support/guarded_field.h"
#include "tests/support/guarded_work_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace beamstep::testing {
namespace {

// Runs `step` on a guarded copy of `original`; the field and the work memory
// must both come back intact.
template <class Step>
Field runGuarded(const Field& original, Step step) {
    GuardedField field(original.size());
    std::memcpy(field.data(), original.data(), original.size() * sizeof(double));
    guardedWorkMemory().reset();
    step(field.data());
    EXPECT_EQ(guardedWorkMemory().blocks, 1u) << "one work block per call";
    EXPECT_EQ(guardedWorkMemory().damagedBlocks, 0u) << "written outside the work memory";
    EXPECT_TRUE(field.slackIntact()) << "written before the field";
    return Field(field.data(), field.data() + field.size());
}

const AbsorptionScheme absorptionSchemes[] = {AbsorptionScheme::implicit, AbsorptionScheme::crankNicolson};
const DiffractionScheme diffractionSchemes[] = {DiffractionScheme::implicit, DiffractionScheme::crankNicolson};

// Row counts whose unknowns fill whole cache lines (10, 18: the last work
// array then ends exactly at the guard page) and others; column counts
// around the vector width and the group of 16.
TEST(GuardedWorkMemory, AbsorptionPathsStayInsideTheirMemory) {
    const std::int32_t rowCounts[] = {3, 4, 10, 11, 18, 19, 35};
    const std::int32_t colCounts[] = {2, 3, 5, 17, 18, 34};
    const double factorA = 0.7, spacing = 0.9, factorB = 0.4;
    for (const AbsorptionScheme scheme : absorptionSchemes)
        for (const std::int32_t rowCount : rowCounts)
            for (const std::int32_t colCount : colCounts) {
                const Field original = randomField(static_cast<std::size_t>(rowCount) * colCount, rowCount * 100u + colCount);
                Field reference;
                for (const AbsorptionPath path : {AbsorptionPath::plain, AbsorptionPath::lanes128, AbsorptionPath::lanes256}) {
                    if (!absorptionPathAvailable(path)) continue;
                    SCOPED_TRACE(::testing::Message() << pathName(path) << (scheme == AbsorptionScheme::implicit ? " implicit " : " Crank-Nicolson ")
                                                      << rowCount << " x " << colCount);
                    const Field result = runGuarded(original, [&](double* field) {
                        absorptionStepOn(path, scheme, &rowCount, &colCount, &factorA, &spacing, &factorB, field);
                    });
                    if (path == AbsorptionPath::plain)
                        reference = result;
                    else
                        EXPECT_EQ(bitDifference(reference, result, NaNs::anyMatches), noDifference)
                            << "differs from the plain path";
                }
            }
}

TEST(GuardedWorkMemory, DiffractionPathsStayInsideTheirMemory) {
    // Rows marched: 1, 3, 10, a staged block, one more, two blocks.
    const std::int32_t rowCounts[] = {3, 5, 12, diffractionStagedRows + 2, diffractionStagedRows + 3,
                                      2 * diffractionStagedRows + 2};
    const std::int32_t colCounts[] = {2, 3, 8, 9, 16, 17};
    const double position = 0.3, step = 0.2, coefficient = 2.5, spacing = 0.4;
    for (const DiffractionScheme scheme : diffractionSchemes)
        for (const std::int32_t rowCount : rowCounts)
            for (const std::int32_t colCount : colCounts) {
                const Field original = randomField(static_cast<std::size_t>(rowCount) * colCount, rowCount * 100u + colCount);
                Field reference;
                for (const DiffractionPath path : {DiffractionPath::plain, DiffractionPath::fused, DiffractionPath::staged}) {
                    SCOPED_TRACE(::testing::Message() << (path == DiffractionPath::plain ? "plain" : path == DiffractionPath::fused ? "fused" : "staged")
                                                      << (scheme == DiffractionScheme::implicit ? " implicit " : " Crank-Nicolson ")
                                                      << rowCount << " x " << colCount);
                    const Field result = runGuarded(original, [&](double* field) {
                        diffractionStepOn(path, scheme, &rowCount, &colCount, &position, &step, &coefficient, &spacing, field);
                    });
                    if (path == DiffractionPath::plain)
                        reference = result;
                    else
                        EXPECT_EQ(bitDifference(reference, result, NaNs::anyMatches), noDifference)
                            << "differs from the plain path";
                }
            }
}

// The paths give the same bits, so what a kernel routine asks of the work
// memory is what shows the path it took: the same request as the fastest path
// the CPU runs, forced, and (where that is a lanes path) not the plain one's.
TEST(GuardedWorkMemory, AbsorptionKernelsTakeTheFastestPathTheCpuRuns) {
    const std::int32_t rowCount = 20, colCount = 20;
    const double factorA = 0.5, spacing = 1.0, factorB = 1.0;
    const Field original = randomField(static_cast<std::size_t>(rowCount) * colCount, 5);
    const AbsorptionPath fastest = expectedFastestPath();
    for (const AbsorptionScheme scheme : absorptionSchemes) {
        SCOPED_TRACE(scheme == AbsorptionScheme::implicit ? "implicit" : "Crank-Nicolson");
        const auto requestOf = [&](AbsorptionPath path) {
            runGuarded(original, [&](double* field) {
                absorptionStepOn(path, scheme, &rowCount, &colCount, &factorA, &spacing, &factorB, field);
            });
            return guardedWorkMemory().lastBytes;
        };
        runGuarded(original, [&](double* field) {
            (scheme == AbsorptionScheme::implicit ? absorptionImplicitStep : absorptionCrankNicolsonStep)(
                &rowCount, &colCount, &factorA, &spacing, &factorB, field);
        });
        const std::size_t kernelRequest = guardedWorkMemory().lastBytes;
        EXPECT_EQ(kernelRequest, requestOf(fastest)) << "expected the " << pathName(fastest) << " path";
        if (fastest != AbsorptionPath::plain) {
            EXPECT_NE(kernelRequest, requestOf(AbsorptionPath::plain));
        }
    }
}

// The fence itself: a store one double past a block faults, and a store into
// the slack after a block whose size is not a multiple of its alignment is
// reported when the block is released.
TEST(GuardedWorkMemory, TheFenceCatchesAStorePastTheEnd) {
    // Indices the compiler cannot see, so that it does not reject the stores.
    volatile std::size_t oneDoublePast = 8;
    volatile std::size_t intoTheSlack = 3;
    EXPECT_DEATH(
        {
            auto* block = static_cast<double*>(::operator new(8 * sizeof(double), std::align_val_t{64}));
            static_cast<volatile double*>(block)[oneDoublePast] = 1.0;
        },
        "");
    guardedWorkMemory().reset();
    auto* block = static_cast<double*>(::operator new(3 * sizeof(double), std::align_val_t{64}));
    static_cast<volatile double*>(block)[intoTheSlack] = 1.0;
    ::operator delete(block, std::align_val_t{64});
    EXPECT_EQ(guardedWorkMemory().damagedBlocks, 1u);
}

}  // namespace
}  // namespace beamstep::testing
