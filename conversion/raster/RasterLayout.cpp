/*
 * Turns a raster's geometry and a buffer's pitch and field gap into byte offsets, and hands lines
 * out as runs. Each region begins with its low-bit plane, if the format has one, and its main
 * plane follows. The size check and both line accessors take a region's place from the same
 * calculation, so they agree on the layout.
 */
#include "conversion/raster/RasterLayout.h"

#include <algorithm>

namespace conversion {
namespace {

int LinesOf(const RasterLayout& layout) { return layout.extraLines + layout.activeLines; }

uint64_t MainPlaneBytes(const RasterLayout& layout, const RasterBuffer& buffer) {
    return uint64_t{buffer.pitch} * LinesOf(layout);
}

uint64_t LowBitPlaneBytes(const RasterLayout& layout, const RasterBuffer& buffer) {
    return layout.pixels.HasLowBitPlane() ? MainPlaneBytes(layout, buffer) / kBytesPerLowBitByte : 0;
}

uint64_t RegionStart(const RasterLayout& layout, const RasterBuffer& buffer, int region) {
    return region * (LowBitPlaneBytes(layout, buffer) + MainPlaneBytes(layout, buffer) + buffer.fieldGap);
}

}  // namespace

LineRun LineRun::Part(int first, int count) const {
    LineRun part = Every(1, first);
    part.count_ = std::clamp(count, 0, part.count_);
    return part;
}

LineRun LineRun::Every(int step, int first) const {
    first = std::clamp(first, 0, count_);
    LineRun part = *this;
    part.first_ += first * step_;
    part.step_ *= step;
    part.count_ = (count_ - first + step - 1) / step;
    return part;
}

uint64_t RasterLayout::RequiredBytes(const RasterBuffer& buffer) const {
    if (LinesOf(*this) == 0) return 0;
    // Only V210 lines are written up to their pitch.
    const uint32_t unusedTail = pixels.componentType == DF_ComponentType_t::V210 ? 0 : buffer.pitch - LineBytes();
    // The start of the region after the last one includes a gap that no region follows, hence the
    // subtraction. The pitch must be at least `LineBytes()`, or the unsigned tail wraps.
    return RegionStart(*this, buffer, regions) - buffer.fieldGap - unusedTail;
}

LineRun RasterLayout::Lines(const RasterBuffer& buffer, int region) const {
    uint8_t* plane = buffer.data + RegionStart(*this, buffer, region) + LowBitPlaneBytes(*this, buffer);
    return {plane, buffer.pitch, LineBytes(), LinesOf(*this)};
}

LineRun RasterLayout::LowBitLines(const RasterBuffer& buffer, int region) const {
    return {buffer.data + RegionStart(*this, buffer, region), buffer.pitch, LineBytes() / kBytesPerLowBitByte,
            pixels.HasLowBitPlane() ? LinesOf(*this) : 0, kBytesPerLowBitByte};
}

}  // namespace conversion
