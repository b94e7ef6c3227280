// Reference planes have no margins. A block whose window leaves the plane is predicted from a copy in which every
// coordinate is clamped into the plane (H.264 8.4.2.2.1, 8.4.2.2.2).
#pragma once

#include <cstddef>
#include <cstdint>

namespace decoder {

// One plane of a frame or field.
struct ReferencePlane {
    const uint8_t* origin;
    ptrdiff_t stride;
    int width;
    int height;
};

// The samples that a kernel reads. It may lie anywhere.
struct Window {
    static constexpr int kMaxSize = 21;

    int x;
    int y;
    int width;
    int height;

    bool Within(const ReferencePlane& plane) const {
        return x >= 0 && y >= 0 && x + width <= plane.width && y + height <= plane.height;
    }
};

struct FetchedWindow {
    const uint8_t* samples;
    ptrdiff_t stride;
};

class EdgeBuffer {
public:
    // The window's top left sample: in the plane if the window lies inside, else in this buffer until the next call.
    FetchedWindow Fetch(const ReferencePlane& plane, const Window& window) {
        if (window.Within(plane)) return {plane.origin + window.y * plane.stride + window.x, plane.stride};
        return CopyClamped(plane, window);
    }

private:
    // A row holds a stretch of the plane between two runs of its outermost samples.
    static constexpr int kRun = 32;
    static constexpr int kStride = 3 * kRun;

    FetchedWindow CopyClamped(const ReferencePlane& plane, const Window& window);

    alignas(16) uint8_t rows_[Window::kMaxSize * kStride];
};

}  // namespace decoder
