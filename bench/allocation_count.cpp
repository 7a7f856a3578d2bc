// Counts the bytes of the aligned operator new, which the kernels' work
// memory uses and nothing else in this program does on a hot path.
#include "bench_shared.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> alignedBytes{0};
}

std::size_t beamstep::bench::alignedBytesAllocated() { return alignedBytes.load(); }

void* operator new(std::size_t size, std::align_val_t alignment) {
    alignedBytes += size;
    const std::size_t a = static_cast<std::size_t>(alignment);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
