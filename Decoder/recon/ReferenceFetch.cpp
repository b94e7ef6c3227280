#include "Decoder/recon/ReferenceFetch.h"

#include <algorithm>
#include <cstring>

namespace decoder {

// Every row is built by moves of one fixed size, wherever the window lies; only the returned address depends on that.
FetchedWindow EdgeBuffer::CopyClamped(const ReferencePlane& plane, const Window& window) {
    static_assert(kRun >= Window::kMaxSize);
    const int length = std::min(plane.width, kRun);
    const int start = std::clamp(window.x, 0, plane.width - length);
    const int shift = std::clamp(window.x - start, -kRun, length);
    const bool crossesSide = shift < 0 || shift + window.width > length;

    for (int y = 0; y < window.height; ++y) {
        const uint8_t* source = plane.origin + std::clamp(window.y + y, 0, plane.height - 1) * plane.stride + start;
        uint8_t* row = rows_ + y * kStride + kRun;
        if (length == kRun) [[likely]]
            std::memcpy(row, source, kRun);
        else
            std::memcpy(row, source, length);
        if (!crossesSide) continue;
        std::memset(row - kRun, source[0], kRun);
        std::memset(row + length, source[length - 1], kRun);
    }
    return {rows_ + kRun + shift, kStride};
}

}  // namespace decoder
