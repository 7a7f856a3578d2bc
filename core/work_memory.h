#pragma once

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>

namespace beamstep {

// One heap block per kernel call, carved into the call's work arrays.
// Each array starts on a 64-byte boundary so vector code can load whole cache
// lines. Throws std::bad_alloc (before anything is written) when the block
// cannot be had; released when the owner goes out of scope.
class WorkMemory {
public:
    static constexpr std::size_t alignment = 64;
    static constexpr std::size_t doublesPerAlignment = alignment / sizeof(double);

    // Room for `arrayCount` arrays of `arrayLength` doubles each.
    WorkMemory(std::size_t arrayCount, std::size_t arrayLength)
        : capacity_(checkedCapacity(arrayCount, arrayLength)),
          block_(static_cast<double*>(::operator new(capacity_ * sizeof(double), std::align_val_t{alignment}))) {}

    // Room for arrays of the given lengths, each carved in this order.
    explicit WorkMemory(std::initializer_list<std::size_t> arrayLengths)
        : capacity_(checkedCapacity(arrayLengths)),
          block_(static_cast<double*>(::operator new(capacity_ * sizeof(double), std::align_val_t{alignment}))) {}

    // The next array of `length` doubles (length no more than the one given to the constructor).
    double* carve(std::size_t length) {
        double* array = block_.get() + used_;
        used_ += roundUp(length);
        return array;
    }

private:
    struct AlignedDelete {
        void operator()(double* p) const { ::operator delete(p, std::align_val_t{alignment}); }
    };

    static std::size_t roundUp(std::size_t length) {
        return (length + doublesPerAlignment - 1) / doublesPerAlignment * doublesPerAlignment;
    }

    static std::size_t checkedCapacity(std::size_t arrayCount, std::size_t arrayLength) {
        constexpr std::size_t maxDoubles = std::numeric_limits<std::size_t>::max() / sizeof(double);
        if (arrayLength > maxDoubles - doublesPerAlignment) throw std::bad_alloc();
        const std::size_t perArray = roundUp(arrayLength);
        if (arrayCount != 0 && perArray > maxDoubles / arrayCount) throw std::bad_alloc();
        return arrayCount * perArray == 0 ? 1 : arrayCount * perArray;
    }

    static std::size_t checkedCapacity(std::initializer_list<std::size_t> arrayLengths) {
        constexpr std::size_t maxDoubles = std::numeric_limits<std::size_t>::max() / sizeof(double);
        std::size_t total = 0;
        for (const std::size_t length : arrayLengths) {
            if (length > maxDoubles - doublesPerAlignment) throw std::bad_alloc();
            const std::size_t perArray = roundUp(length);
            if (perArray > maxDoubles - total) throw std::bad_alloc();
            total += perArray;
        }
        return total == 0 ? 1 : total;
    }

    std::size_t capacity_;
    std::unique_ptr<double[], AlignedDelete> block_;
    std::size_t used_ = 0;
};

}  // namespace beamstep
