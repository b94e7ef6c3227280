// The codec class: what it offers, and how a pair of the host's data formats configures it.
#include <algorithm>
#include <new>

#include "codec/CapabilityTables.h"
#include "codec/CompressionInfoTable.h"
#include "codec/H264LGXCodec.h"
#include "conversion/raster/ResizingTransmogrifier.h"
#include "plugin/CodeTables.h"
#include "plugin/ModuleState.h"
#include "plugin/capabilities/FormatAttributes.h"

namespace codec {
namespace {

// The coded picture buffer of H.264 Annex A in bytes, for the profiles and levels that the formats use. Indexed as
// ProfileIndexTable and LevelIndexTable are.
constexpr uint32_t CpbBufferSizeTable[std::size(plugin::ProfileIndexTable)][std::size(plugin::LevelIndexTable)] = {
    {0, 0, 2'100'000, 0, 3'750'000, 0},
    {300'000, 1'500'000, 0, 0, 0, 0},
    {0, 0, 0, 0, 4'687'500, 0},
};

// The size of `table` when `code` is not in it.
template <typename Code, size_t N>
size_t IndexIn(const Code (&table)[N], Code code) {
    return static_cast<size_t>(std::find(table, table + N, code) - table);
}

uint32_t PictureBytes(const CompInfo_t& row, PictureSize size) {
    const bool is420 = row.chromaSubSampling == DF_ChromaSubSampling_t::Chroma420;
    return static_cast<uint32_t>(is420 ? size.PictureBytes() : 2 * size.Area());
}

// The transmogrifier sizes its buffers by the host's object and the codec by the row, so the two must agree. A format
// that the host was given before the row was first opened may carry the raster of one field, one given after it that
// of the frame; the transmogrifier makes the same of both.
bool HasSizeOf(CDF& format, const CompInfo_t& row) {
    const uint32_t rasterHeight = GetOr(format, DFA_RasterHeight);
    return GetOr(format, DFA_CodedWidth) == row.codedWidth && GetOr(format, DFA_CodedHeight) == row.codedHeight &&
           GetOr(format, DFA_FieldCount) == row.fieldCount && GetOr(format, DFA_RasterWidth) == row.rasterWidth &&
           (rasterHeight == row.rasterHeight || rasterHeight == WithFullHeightRaster(row).rasterHeight);
}

// A standard-definition raster reaches the codec through the transmogrifier's buffer: one field, in bytes, at full
// size.
void DescribeWorkBuffer(UncompressedFormatParams_t& format, const CompInfo_t& row, CodecOperation_t operation) {
    if (operation == CodecOperation_t::Encode || format.componentType != DF_ComponentType_t::Split2_8)
        format.componentType = DF_ComponentType_t::Byte;
    format.fieldOrder = row.frameLayout == DF_FrameLayout_t::FullFrame ? DF_BufferFieldOrder_t::Progressive
                                                                       : DF_BufferFieldOrder_t::InterleavedField1Top;
    format.resolution = DF_Resolution_t::Full;
}

// A raster of a high-definition standard gets the plain transmogrifier, which hands the codec the host's own memory.
bool GetsHostMemory(const UncompressedFormatParams_t& host) { return IsHighDefinition(host.signalStandard); }

conversion::CTransmogrifier* NewTransmogrifier(const UncompressedFormatParams_t& host, const CompInfo_t& row) {
    constexpr uint32_t kStandardDefinitionWidth = 720;
    if (GetsHostMemory(host)) return new (std::nothrow) conversion::CTransmogrifier;
    if (row.codedWidth == kStandardDefinitionWidth) return new (std::nothrow) conversion::CLMTransmogrifier;
    return new (std::nothrow) conversion::CResizingTransmogrifier;
}

}  // namespace

plugin::CapabilityInfo_t CCMZorvH264LGXCodecQ9::GetCapabilitiesInternal() const { return CodecCapabilities(); }

uint32_t CCMZorvH264LGXCodecQ9::GetCompressedFrameSizeInternal(const CompInfo_t& row) const {
    return static_cast<uint32_t>(PictureStateSize(PictureBytes(row, StoredSizeOf(row)), StoredSizeOf(row)));
}

CMResult CCMZorvH264LGXCodecQ9::SetFormatAttributesInternal(const CompInfo_t& row, uint32_t& maxFrameSize) const {
    if (row.chromaSubSampling != DF_ChromaSubSampling_t::Chroma420 &&
        row.chromaSubSampling != DF_ChromaSubSampling_t::Chroma422)
        return kCmUnsupportedChromaSubSampling;
    const size_t profile = IndexIn(plugin::ProfileIndexTable, row.profile);
    const size_t level = IndexIn(plugin::LevelIndexTable, row.level);
    if (profile == std::size(plugin::ProfileIndexTable)) return kCmUnknownProfile;
    if (level == std::size(plugin::LevelIndexTable)) return kCmUnknownLevel;

    const auto averageBytes =
        static_cast<uint32_t>((row.bitRate ? row.bitRate : row.secondBitRate) / row.frameRate / 8);
    maxFrameSize = std::min(PictureBytes(row, CodedSizeOf(row)), averageBytes + CpbBufferSizeTable[profile][level]);
    return kCmOk;
}

CMResult CCMZorvH264LGXCodecQ9::TranslateDecodeParameters(CDF& compressed, UDF& uncompressed) {
    return TranslateParameters(compressed, uncompressed);
}

CMResult CCMZorvH264LGXCodecQ9::TranslateEncodeParameters(CDF& compressed, UDF& uncompressed) {
    return TranslateParameters(compressed, uncompressed);
}

CMResult CCMZorvH264LGXCodecQ9::TranslateParameters(CDF& compressed, UDF& uncompressed) {
    if (!plugin::IsModuleStarted()) return kCmNotStarted;
    if (CMResult result = plugin::ReadUncompressedFormat(uncompressed, hostFormat_)) return result;

    uint32_t compressionId = 0;
    DF_SignalStandard_t standard{};
    if (CMResult result = Get(compressed, DFA_CompressionId, compressionId)) return result;
    if (CMResult result = Get(compressed, DFA_SignalStandard, standard)) return result;
    const CompInfo_t* row = FindCompression(compressionId, standard);
    if (!row) return kCmUnknownCompression;

    row_ = *row;
    if (CMResult result = Get(compressed, DFA_MaxFrameSize, row_.maxFrameSize)) return result;
    if (!HasSizeOf(compressed, row_)) return kCmInvalidDataFormat;
    PublishLargestSample(row_, row_.maxFrameSize);

    if (row_.codedWidth == kStandardDefinitionCodedWidth &&
        hostFormat_.rasterGeometry != DF_RasterGeometryType_t::Coded) {
        // The reduced picture lies in the work buffer of the transmogrifier that resizes its lines. The host's own
        // memory has another layout and size than the picture in bytes that the codec is told of.
        if (GetsHostMemory(hostFormat_)) return kCmSignalStandardMismatch;
        DescribeWorkBuffer(hostFormat_, row_, Operation());
    }
    return kCmOk;
}

CMResult CCMZorvH264LGXCodecQ9::ConfigureCodec(std::unique_ptr<conversion::CTransmogrifier>& transmogrifier) {
    if (!implementation_) implementation_ = CreateCodecImplementation();
    if (!implementation_) return Fail(kCmNoImplementation, "H264LGX: Couldnt create the implementor\n");

    if (int error = implementation_->Configure(hostFormat_, row_, Operation())) {
        LogFormattedMessage(plugin::kLogError, "H264LGX:Error During Configure Codec%d\n", error);
        return plugin::TranslateError(error);
    }
    configured_ = true;
    publishedStateSize_ = GetCompressedFrameSizeInternal(row_);
    transmogrifier.reset(NewTransmogrifier(hostFormat_, row_));
    return kCmOk;
}

}  // namespace codec
