#include "rescale/AlignedMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace rescale {
namespace {

constexpr struct {
    void* (*allocate)(size_t);
    void (*free)(void*);
} ResizeMemHooks{std::malloc, std::free};

// The address that the heap gave is kept just before the aligned block.
void*& HeapAddressOf(void* block) { return static_cast<void**>(block)[-1]; }

}  // namespace

void* AlignedAlloc32(int size) {
    if (size < 1) return nullptr;
    void* raw = ResizeMemHooks.allocate(sizeof(void*) + kBlockAlignment + size);
    if (!raw) return nullptr;
    std::byte* block = static_cast<std::byte*>(raw) + sizeof(void*);
    block += -reinterpret_cast<uintptr_t>(block) % kBlockAlignment;
    HeapAddressOf(block) = raw;
    return block;
}

void AlignedFree32(void* block) {
    if (block) ResizeMemHooks.free(HeapAddressOf(block));
}

}  // namespace rescale
