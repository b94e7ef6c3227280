#include "common/Memory.h"

namespace {

// A cache line: more than the callbacks promise, so that rows of a suitable pitch never straddle one needlessly.
constexpr std::align_val_t kDefaultAlignment{64};

}  // namespace

void* DefaultAlignedAlloc(uint32_t size, uint32_t, const char*, uint32_t, const char*) {
    return ::operator new(size, kDefaultAlignment, std::nothrow);
}

void DefaultAlignedFree(void* block, uint32_t, const char*, uint32_t, const char*) {
    ::operator delete(block, kDefaultAlignment);
}
