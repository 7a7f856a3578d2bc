/*
 * Replaces the global allocation operators of the program it is linked into, so that tests can
 * count allocations and refuse large ones. The new forms go through allocate and the delete forms
 * through release, and both update the one counter that allocations() returns.
 */
#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace beamstep::testing {

// A function-local static is constructed on first use, so an allocation made during static
// initialization elsewhere already finds a counter.
AllocationCounter& allocations() {
    static AllocationCounter counter;
    return counter;
}

}  // namespace beamstep::testing

namespace {

// The request is recorded before it can be refused, so a test can still read its size after
// catching bad_alloc. A request of exactly refuseAbove bytes passes.
void* allocate(std::size_t bytes, std::size_t alignment) {
    auto& counter = beamstep::testing::allocations();
    ++counter.calls;
    if (bytes > counter.largestRequest) counter.largestRequest = bytes;
    if (bytes > counter.refuseAbove) throw std::bad_alloc();
    // malloc(0) may return null, which would be mistaken for exhaustion below.
    if (bytes == 0) bytes = 1;
    // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at 64
    // become 128.
    void* p = alignment <= alignof(std::max_align_t)
                  ? std::malloc(bytes)
                  : std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

constexpr std::size_t plain = alignof(std::max_align_t);

void release(void* p) noexcept {
    // Deleting null is not counted, since no allocation matches it.
    if (p == nullptr) return;
    ++beamstep::testing::allocations().releases;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t bytes) { return allocate(bytes, plain); }
void* operator new[](std::size_t bytes) { return allocate(bytes, plain); }
void* operator new(std::size_t bytes, std::align_val_t a) { return allocate(bytes, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t bytes, std::align_val_t a) { return allocate(bytes, static_cast<std::size_t>(a)); }
// The nothrow forms turn a refusal into null, yet it still counts as a call.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try { return allocate(bytes, plain); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    try { return allocate(bytes, plain); } catch (...) { return nullptr; }
}
void* operator new(std::size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept {
    try { return allocate(bytes, static_cast<std::size_t>(a)); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept {
    try { return allocate(bytes, static_cast<std::size_t>(a)); } catch (...) { return nullptr; }
}

// Memory from malloc and aligned_alloc is freed alike, so size and alignment can be ignored.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
