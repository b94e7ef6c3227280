// The engine's only allocator: blocks on 32-byte boundaries.
#pragma once

namespace rescale {

inline constexpr int kBlockAlignment = 32;

// Null for a size below 1, or when memory is short.
void* AlignedAlloc32(int size);

// Null is ignored.
void AlignedFree32(void* block);

}  // namespace rescale
