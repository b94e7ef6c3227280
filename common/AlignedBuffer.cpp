/*
 * Allocates and frees with one shared alignment, since an aligned block must be deleted with the
 * alignment it was created with.
 */
#include "common/AlignedBuffer.h"

#include <new>

namespace {

constexpr std::align_val_t kAlignment{16};

}  // namespace

void* AlignedMalloc16(size_t size) {
    return size <= PTRDIFF_MAX ? ::operator new(size, kAlignment, std::nothrow) : nullptr;
}

void AlignedFree16(void* block) { ::operator delete(block, kAlignment); }

bool AlignedBuffer::Allocate(size_t size) {
    Release();
    data_.reset(static_cast<uint8_t*>(AlignedMalloc16(size)));
    // Stored even after a refusal; `size()` hides it while no block is held.
    size_ = size;
    return data_ != nullptr;
}

void AlignedBuffer::Release() { data_.reset(); }
