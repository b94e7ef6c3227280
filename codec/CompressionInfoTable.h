// The 42 compression formats.
//
// The rows are constant and are what an instance configures from. What the host is shown of them changes as the process
// goes on: an open of a row changes a few of the fields that later lists of formats show, and a row keeps the largest
// sample that a host gave for it last. Those changes are held apart from the rows, each in one atomic value, so that
// instances on any thread may make and read them together; repeating a change gives the same row.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/FormatRecords.h"

namespace codec {

extern const std::span<const CompInfo_t> CompressionInfoTable;

// The row as it was loaded, or null unless both match.
const CompInfo_t* FindCompression(uint32_t compressionId, DF_SignalStandard_t standard);

// A format that codes one field of 1080 interlaced lines publishes a raster of 540 until it is first opened, but
// converts to and from the frame.
CompInfo_t WithFullHeightRaster(CompInfo_t row);

// The formats of this rate have a rigid GOP and the shortest headers.
inline constexpr uint32_t kLowBitRate = 800'000;
inline constexpr uint32_t kLowRateGopLength = 15;
constexpr bool IsLowRate(const CompInfo_t& row) { return row.bitRate == kLowBitRate; }

// From now on the row of `opened` is published with the raster of its whole frame and, when an encoder opened it at
// the low rate, with the GOP that such an encoder codes. A row that is not in the table is left alone.
void PublishOpen(const CompInfo_t& opened, CodecOperation_t operation);

// From now on the row of `format` carries `bytes`, the size that a host gave last, as its largest sample. The codec's
// own list computes that attribute instead; a list built from the published rows shows this one.
void PublishLargestSample(const CompInfo_t& format, uint32_t bytes);

// Every row, in table order, as the opens and the hosts' formats of the process have left it.
std::vector<CompInfo_t> PublishedCompressionFormats();

constexpr bool IsHighDefinition(DF_SignalStandard_t standard) {
    using enum DF_SignalStandard_t;
    return standard == Hd1080Interlaced || standard == Hd1080Progressive || standard == Hd720Progressive;
}

// The coded width of every standard-definition format. The transmogrifier, not the codec, brings it to 720.
inline constexpr uint32_t kStandardDefinitionCodedWidth = 352;

// The 2 Mbit/s proxies are scaled in both directions by the rescaling engine. All other reduced formats are resampled
// line by line.
constexpr bool UsesRescalingEngine(const CompInfo_t& row) {
    return row.compressionId >= 3476 && row.compressionId <= 3479;
}

}  // namespace codec
