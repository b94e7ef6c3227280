// The empty native blocks that the caller has lent to the decoder.
#pragma once

#include <array>
#include <utility>

namespace decoder {

struct NATIVE_PICTURE_BLOCK;

// A call lends at most one block, and either uses one or gives one back, so two slots are enough.
class OutputStack {
public:
    bool empty() const { return count_ == 0; }

    void PushOutputBuffer(NATIVE_PICTURE_BLOCK* block) {
        if (count_ < slots_.size()) slots_[count_++] = block;
    }

    // The newest block, or null.
    NATIVE_PICTURE_BLOCK* PopOutputBuffer() { return empty() ? nullptr : slots_[--count_]; }

    // The stack must not be empty.
    NATIVE_PICTURE_BLOCK* TakeOldest() {
        --count_;
        return std::exchange(slots_[0], slots_[1]);
    }

private:
    std::array<NATIVE_PICTURE_BLOCK*, 2> slots_{};
    size_t count_ = 0;
};

}  // namespace decoder
