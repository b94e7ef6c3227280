// Between the stream of a YCbCr line and its three components. `pixels` is even.
#pragma once

#include <cstdint>

#include "conversion/formatter/PlanarRow.h"
#include "conversion/formatter/layouts/YuvLayout.h"

namespace conversion {

void SplitBytes(const uint8_t* stream, int pixels, PairOrder order, PlanarRow<uint8_t> samples);

// From levels to codes of fewer bits. A code that is rounded can exceed its range by one.
struct Reduction {
    int shift;  // at least 2
    bool rounds;
};
// `levels` is a stream of 16-bit levels at any alignment, such as a raster that holds them, so no level beyond the
// row's is read.
void SplitLevels(const uint8_t* levels, int pixels, PairOrder order, Reduction reduction, PlanarRow<int16_t> samples);

// How codes reach a stream in the host's raster. Streamed stores pass by the caches where the stream is 16-byte
// aligned, for a raster that would not stay in them until the host reads it; they are weakly ordered, so the writer
// fences before it hands the raster over. Levels always go through the caches, to a line buffer that is packed at once.
enum class Stores { Cached, Streamed };

// To a stream of codes (uint8_t) or of levels (uint16_t). Every code is held to `limits` first.
template <typename Sample>
void MergeBytes(PlanarRow<const uint8_t> samples, int pixels, PairOrder order, Range limits, Sample* stream,
                Stores stores = Stores::Cached);

// The chroma rows below those of a `PlanarRow`.
struct LowerChroma {
    const uint8_t* cb;
    const uint8_t* cr;
};

// The same in one pass from 4:2:0 planes: each chroma sample is the mean of those in `samples` and `lower`, rounded
// up, before it is held to `limits`.
void MergeBytesOfMean(PlanarRow<const uint8_t> samples, LowerChroma lower, int pixels, PairOrder order, Range limits,
                      uint8_t* stream, Stores stores = Stores::Cached);

// The general form: `luma`, `cb` and `cr` give each sample of the stream from its place in its row.
template <typename Sample, typename Luma, typename Cb, typename Cr>
void Merge(int pixels, PairOrder order, Luma luma, Cb cb, Cr cr, Sample* stream) {
    const int lumaAt = order == PairOrder::YCbYCr ? 0 : 1;
    for (int pair = 0; pair < pixels / 2; ++pair, stream += 4) {
        stream[lumaAt] = static_cast<Sample>(luma(2 * pair));
        stream[1 - lumaAt] = static_cast<Sample>(cb(pair));
        stream[2 + lumaAt] = static_cast<Sample>(luma(2 * pair + 1));
        stream[3 - lumaAt] = static_cast<Sample>(cr(pair));
    }
}

// The same where all three rows pass through one function.
template <typename Sample, typename Source, typename Map>
void Merge(PlanarRow<const Source> samples, int pixels, PairOrder order, Map map, Sample* stream) {
    const auto from = [&](const Source* row) { return [=](int x) { return map(row[x]); }; };
    Merge(pixels, order, from(samples.y), from(samples.cb), from(samples.cr), stream);
}

// These convert the whole vectors of a line and return how many pixels that was.
int SplitBytesSse2(const uint8_t* stream, int pixels, PairOrder order, PlanarRow<uint8_t> samples);
int SplitLevelsSse2(const uint8_t* levels, int pixels, PairOrder order, Reduction reduction,
                    PlanarRow<int16_t> samples);
template <typename Sample>
int MergeBytesSse2(PlanarRow<const uint8_t> samples, int pixels, PairOrder order, Range limits, Sample* stream,
                   Stores stores = Stores::Cached);
int MergeBytesOfMeanSse2(PlanarRow<const uint8_t> samples, LowerChroma lower, int pixels, PairOrder order, Range limits,
                         uint8_t* stream, Stores stores = Stores::Cached);
// The same for a processor with AVX2 only.
int SplitLevelsAvx2(const uint8_t* levels, int pixels, PairOrder order, Reduction reduction,
                    PlanarRow<int16_t> samples);
template <typename Sample>
int MergeBytesAvx2(PlanarRow<const uint8_t> samples, int pixels, PairOrder order, Range limits, Sample* stream,
                   Stores stores = Stores::Cached);
int MergeBytesOfMeanAvx2(PlanarRow<const uint8_t> samples, LowerChroma lower, int pixels, PairOrder order, Range limits,
                         uint8_t* stream, Stores stores = Stores::Cached);

}  // namespace conversion
