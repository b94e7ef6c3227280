// Work memory that starts on a 16-byte boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Null when memory is refused.
void* AlignedMalloc16(size_t size);
void AlignedFree16(void* block);

// The owner of one such block. Its contents start out undefined.
class AlignedBuffer {
public:
    // Gives up the present block first. False, and empty, when memory is refused.
    [[nodiscard]] bool Allocate(size_t size);
    void Release();

    uint8_t* data() const { return data_.get(); }
    size_t size() const { return data_ ? size_ : 0; }

private:
    struct Free {
        void operator()(uint8_t* block) const { AlignedFree16(block); }
    };

    std::unique_ptr<uint8_t, Free> data_;
    size_t size_ = 0;
};
