// Work memory fenced by inaccessible pages. Linking guarded_work_memory.cpp
// into a test executable replaces the aligned forms of operator new and
// delete (the ones core/work_memory.h uses) for that executable: every block
// ends where a PROT_NONE page begins, so the first access past its end faults
// at once, with or without a sanitizer. The bytes between the leading guard
// page and the block, and any below-alignment slack after it, hold a canary
// that is checked when the block is released. A new block is filled with a
// NaN pattern, so a value read before it is written shows in the result.
// Other allocations go to malloc as usual. POSIX only; single-threaded tests.
#pragma once

#include <cstddef>

namespace beamstep::testing {

struct GuardedWorkMemoryLog {
    std::size_t blocks = 0;         // aligned blocks handed out since reset()
    std::size_t lastBytes = 0;      // the size of the latest one
    std::size_t damagedBlocks = 0;  // released blocks whose canary had changed

    void reset() { *this = GuardedWorkMemoryLog{}; }
};

GuardedWorkMemoryLog& guardedWorkMemory();

}  // namespace beamstep::testing
