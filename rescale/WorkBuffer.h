// The caller's work buffer: how large it must be, and how the engine cuts its tables out of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rescale/ResizeTypes.h"

namespace rescale {

constexpr int64_t RoundUp(int64_t value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

// The floats per channel that super-sampling has for its row of sums.
constexpr int64_t SuperSampleRowCapacity(int srcWidth) { return 2 * RoundUp(srcWidth, 16); }

// Enough for every sample type, with each table on a vector boundary.
constexpr int64_t WorkBufferSize(ResizeInterpolation family, int srcWidth, int64_t dstWidth, int64_t dstHeight,
                                 int channels) {
    constexpr int kWordBytes = 4;
    constexpr int kRoomToAlign = 16;
    const auto perPosition = [&](int multiple) { return RoundUp(dstWidth, multiple) + RoundUp(dstHeight, multiple); };
    const auto padded = [](int64_t words, int multiple, int spare) { return RoundUp(words, multiple) + spare; };

    int64_t words = perPosition(16);  // source indices
    if (family == kSuperSampling) {
        words = channels * SuperSampleRowCapacity(srcWidth);
    } else if (family == kLinear) {
        words += perPosition(64);                          // weights
        words += channels * padded(2 * dstWidth, 64, 64);  // two filtered rows
    } else if (IsCubic(family)) {
        words += perPosition(32);                                               // fractions
        words += padded(4 * dstWidth, 32, 96) + padded(4 * dstHeight, 32, 96);  // weights
        words += channels * padded(4 * dstWidth, 64, 192);                      // four filtered rows
    } else if (family == kLanczos) {
        words += perPosition(32);                                                 // fractions
        words += padded(6 * dstWidth, 32, 160) + padded(6 * dstHeight, 32, 160);  // weights
        words += channels * padded(6 * dstWidth, 32, 160);                        // six filtered rows
    }
    return kWordBytes * words + kRoomToAlign;
}

// Hands out consecutive tables from a buffer of `WorkBufferSize` bytes.
class WorkBuffer {
public:
    explicit WorkBuffer(void* start) : next_(static_cast<std::byte*>(start)) {}

    template <class T>
    T* Take(size_t count) {
        next_ += -reinterpret_cast<uintptr_t>(next_) % kAlignment;
        T* table = reinterpret_cast<T*>(next_);
        next_ += count * sizeof(T);
        return table;
    }

private:
    static constexpr size_t kAlignment = 16;

    std::byte* next_;
};

}  // namespace rescale
