// A field of doubles fenced by inaccessible pages, for tests that must prove
// that nothing outside the field is read or written.
//
// The last element ends exactly where a PROT_NONE page begins, so the first
// access past the end faults at once, with or without a sanitizer. Before the
// field lies the rest of its first page (the slack) and then another PROT_NONE
// page: the slack holds a canary that slackIntact() checks, and under
// AddressSanitizer it is poisoned as well, so a read there is reported too.
// POSIX only (mmap/mprotect).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace beamstep::testing {

class GuardedField {
public:
    explicit GuardedField(std::size_t length) : length_(length) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes = length * sizeof(double);
        const std::size_t dataPages = (bytes + page - 1) / page;
        mappedBytes_ = (dataPages + 2) * page;
        void* base = mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) throw std::bad_alloc();
        base_ = static_cast<unsigned char*>(base);
        mprotect(base_, page, PROT_NONE);
        mprotect(base_ + (dataPages + 1) * page, page, PROT_NONE);
        slack_ = base_ + page;
        slackBytes_ = dataPages * page - bytes;
        data_ = reinterpret_cast<double*>(slack_ + slackBytes_);
        std::memset(slack_, canary, slackBytes_);
        ASAN_POISON_MEMORY_REGION(slack_, slackBytes_);
    }

    ~GuardedField() {
        ASAN_UNPOISON_MEMORY_REGION(slack_, slackBytes_);
        munmap(base_, mappedBytes_);
    }

    GuardedField(const GuardedField&) = delete;
    GuardedField& operator=(const GuardedField&) = delete;

    double* data() { return data_; }
    const double* data() const { return data_; }
    std::size_t size() const { return length_; }
    double& operator[](std::size_t i) { return data_[i]; }

    // True when no byte between the leading guard page and the field changed.
    bool slackIntact() const {
        ASAN_UNPOISON_MEMORY_REGION(slack_, slackBytes_);
        bool intact = true;
        for (std::size_t i = 0; i < slackBytes_; ++i) intact = intact && slack_[i] == canary;
        ASAN_POISON_MEMORY_REGION(slack_, slackBytes_);
        return intact;
    }

private:
    static constexpr unsigned char canary = 0xA5;

    std::size_t length_;
    std::size_t mappedBytes_ = 0;
    unsigned char* base_ = nullptr;
    unsigned char* slack_ = nullptr;
    std::size_t slackBytes_ = 0;
    double* data_ = nullptr;
};

}  // namespace beamstep::testing
