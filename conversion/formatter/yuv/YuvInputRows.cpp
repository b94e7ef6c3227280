#include <array>

#include "conversion/formatter/yuv/Interleave.h"
#include "conversion/formatter/yuv/YuvRows.h"

namespace conversion {

void ReadYuvRow(const YuvLayout& layout, int bitDepth, TenBits tenBits, const FormatterInfo_t& info,
                const SourceRun& run, PlanarRow<int16_t> samples) {
    const PairOrder order = layout.Order(info);
    const Reduction reduction = bitDepth == 10 ? Reduction{6, tenBits == TenBits::Rounded} : Reduction{8, true};
    // A raster that holds its stream is split where it lies, which spares a copy of every line.
    if (layout.holdsStream) return SplitLevels(run.start.data, run.pixels, order, reduction, samples);
    alignas(16) std::array<uint16_t, 2 * kMaxRunPixels + YuvLayout::kStreamSlack> stream;
    layout.UnpackRow(run.start, run.pixels, order, stream.data());
    SplitLevels(reinterpret_cast<const uint8_t*>(stream.data()), run.pixels, order, reduction, samples);
}

void SplitYuv8Row(const FormatterInfo_t& info, const SourceRun& run, PlanarRow<uint8_t> samples) {
    SplitBytes(run.start.data, run.pixels, kYuv8.Order(info), samples);
}

}  // namespace conversion
