// Where the lines of a raster lie in a buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/raster/RasterInfo.h"

namespace conversion {

// Evenly spaced lines of one plane.
class LineRun {
public:
    // The plane's lines are `pitch / pitchDivisor` bytes apart, which need not be a whole number.
    LineRun(uint8_t* plane, ptrdiff_t pitch, size_t lineBytes, int count, int pitchDivisor = 1)
        : plane_(plane), pitch_(pitch), pitchDivisor_(pitchDivisor), lineBytes_(lineBytes), count_(count) {}

    int Count() const { return count_; }
    size_t LineBytes() const { return lineBytes_; }
    uint8_t* Line(int index) const { return plane_ + (first_ + index * step_) * pitch_ / pitchDivisor_; }

    // At most `count` lines from line `first` on.
    LineRun Part(int first, int count) const;

    // Every `step`th line from line `first` on.
    LineRun Every(int step, int first) const;

private:
    uint8_t* plane_;
    ptrdiff_t pitch_;
    int pitchDivisor_;
    size_t lineBytes_;
    int count_;
    int first_ = 0;
    int step_ = 1;
};

// What a buffer descriptor says about an uncompressed picture.
struct RasterBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;  // 0 when unknown
    uint32_t pitch = 0;
    uint32_t fieldGap = 0;
    _tqsBool extraLinesValid = _tqsBool::False;
};

// One region, or two with the field gap between them. A region is extra lines followed by active lines; in 10Bit_2_8 a
// plane with the low bits of all of them comes first.
struct RasterLayout {
    PixelFormat pixels;
    int width = 0;
    int regions = 1;
    int extraLines = 0;
    int activeLines = 0;

    uint32_t LineBytes() const { return GetBytesPerLine(width, pixels); }

    // From the start of the buffer to the last byte that is ever read or written.
    uint64_t RequiredBytes(const RasterBuffer& buffer) const;

    // The extra and the active lines of a region.
    LineRun Lines(const RasterBuffer& buffer, int region) const;
    LineRun LowBitLines(const RasterBuffer& buffer, int region) const;  // none unless 10Bit_2_8

    LineRun Extra(const LineRun& lines) const { return lines.Part(0, extraLines); }
    LineRun Active(const LineRun& lines) const { return lines.Part(extraLines, activeLines); }
};

}  // namespace conversion
