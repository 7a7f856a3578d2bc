/*
 * Serves aligned new and delete from mmap, one private mapping per block, and checks the bytes
 * around a block when it comes back. The operators at the end lead to one allocating and one
 * releasing function, which share a fixed table of live blocks: allocation enters address and
 * sizes, release finds them by address and frees the slot. Damage reaches the log only at release,
 * so a test must read the count after the block is gone.
 */
#include "tests/support/guarded_work_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace beamstep::testing {

GuardedWorkMemoryLog& guardedWorkMemory() {
    static GuardedWorkMemoryLog log;
    return log;
}

}  // namespace beamstep::testing

namespace {

constexpr unsigned char canary = 0x5A;
constexpr std::uint64_t fillPattern = 0x7ff4dead0000beefULL;  // a signalling NaN

// A null block marks a free slot. Release needs bytes, the requested size, to find where the
// trailing slack begins.
struct Mapping {
    unsigned char* block = nullptr;
    unsigned char* base = nullptr;
    std::size_t mappedBytes = 0;
    std::size_t bytes = 0;
};

// The live blocks: a work block lives for one kernel call, so a few suffice.
Mapping live[64];

std::size_t pageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

// With 4096-byte pages, 100 bytes at alignment 64 take two data pages and two guards. The trailing
// guard starts at offset 12288; 12288 - 100 = 12188 rounds down to 12160, so the block ends at
// 12260 and 28 canary bytes follow. Zero bytes give the guard's own address, non-null but
// inaccessible.
void* allocateGuarded(std::size_t bytes, std::size_t alignment) {
    const std::size_t page = pageSize();
    // A mapping is only page-aligned, so rounding down to a coarser alignment could move the start
    // into the leading guard.
    if (alignment > page) throw std::bad_alloc();
    const std::size_t dataPages = (bytes + page - 1) / page + 1;  // at least one page of canary before the block
    const std::size_t mappedBytes = (dataPages + 2) * page;
    void* mapped = mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* base = static_cast<unsigned char*>(mapped);
    unsigned char* const guardAfter = base + (dataPages + 1) * page;
    mprotect(base, page, PROT_NONE);
    mprotect(guardAfter, page, PROT_NONE);
    // The block's start is aligned; its end then lies at most alignment - 1 bytes before the guard.
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(guardAfter) - bytes) / alignment * alignment;
    auto* block = reinterpret_cast<unsigned char*>(start);
    // This covers the block too, so it must precede the NaN fill. A tail shorter than eight bytes
    // keeps the canary value.
    std::memset(base + page, canary, static_cast<std::size_t>(guardAfter - (base + page)));
    for (std::size_t i = 0; i + sizeof fillPattern <= bytes; i += sizeof fillPattern)
        std::memcpy(block + i, &fillPattern, sizeof fillPattern);
    for (Mapping& m : live) {
        if (m.block == nullptr) {
            m = {block, base, mappedBytes, bytes};
            auto& log = beamstep::testing::guardedWorkMemory();
            ++log.blocks;
            log.lastBytes = bytes;
            return block;
        }
    }
    std::fprintf(stderr, "guarded work memory: more than 64 live blocks\n");
    std::abort();
}

void releaseGuarded(void* p) noexcept {
    if (p == nullptr) return;
    const std::size_t page = pageSize();
    for (Mapping& m : live) {
        if (m.block != p) continue;
        const unsigned char* const first = m.base + page;
        const unsigned char* const guardAfter = m.base + m.mappedBytes - page;
        bool intact = true;
        for (const unsigned char* c = first; c < m.block; ++c) intact = intact && *c == canary;
        for (const unsigned char* c = m.block + m.bytes; c < guardAfter; ++c) intact = intact && *c == canary;
        // The canary has to be read before munmap takes the pages away.
        if (!intact) ++beamstep::testing::guardedWorkMemory().damagedBlocks;
        munmap(m.base, m.mappedBytes);
        m = Mapping{};
        return;
    }
    std::fprintf(stderr, "guarded work memory: release of a block it did not hand out\n");
    std::abort();
}

std::size_t alignmentOf(std::align_val_t a) { return static_cast<std::size_t>(a); }

}  // namespace

void* operator new(std::size_t bytes, std::align_val_t a) { return allocateGuarded(bytes, alignmentOf(a)); }
void* operator new[](std::size_t bytes, std::align_val_t a) { return allocateGuarded(bytes, alignmentOf(a)); }
// A failed mapping or an alignment above the page size becomes null here; a full table still
// aborts.
void* operator new(std::size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept {
    try { return allocateGuarded(bytes, alignmentOf(a)); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t bytes, std::align_val_t a, const std::nothrow_t&) noexcept {
    try { return allocateGuarded(bytes, alignmentOf(a)); } catch (...) { return nullptr; }
}
void operator delete(void* p, std::align_val_t) noexcept { releaseGuarded(p); }
void operator delete[](void* p, std::align_val_t) noexcept { releaseGuarded(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { releaseGuarded(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { releaseGuarded(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseGuarded(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { releaseGuarded(p); }
