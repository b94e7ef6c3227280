// Checked copies within the engine's tables and row buffers. The ranges may overlap.
#pragma once

#include <cstdint>
#include <cstring>

#include "rescale/ResizeTypes.h"

namespace rescale {

template <size_t kElementBytes>
int CopyElements(const void* from, void* to, int count) {
    if (!from || !to) return kErrorNullPointer;
    if (count < 1) return kErrorSize;
    std::memmove(to, from, kElementBytes * count);
    return kOk;
}

inline constexpr auto CopyElements16 = CopyElements<sizeof(uint16_t)>;
inline constexpr auto CopyElements32 = CopyElements<sizeof(uint32_t)>;
inline constexpr auto CopyFloats = CopyElements<sizeof(float)>;

}  // namespace rescale
