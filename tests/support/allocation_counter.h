// Counts, and on demand refuses, the program's operator new calls. Linking
// allocation_counter.cpp into a test executable replaces the global operator
// new and delete (all forms) for that executable only.
#pragma once

#include <cstddef>

namespace beamstep::testing {

struct AllocationCounter {
    std::size_t calls = 0;          // operator new calls since reset()
    std::size_t releases = 0;       // operator delete calls on non-null pointers since reset()
    std::size_t largestRequest = 0; // bytes of the largest one, refused or not
    std::size_t refuseAbove = static_cast<std::size_t>(-1);  // larger requests throw std::bad_alloc

    void reset() { *this = AllocationCounter{}; }
};

// The one counter of the process. Not thread-safe: for single-threaded tests.
AllocationCounter& allocations();

}  // namespace beamstep::testing
