#include "plugin/capabilities/FormatAttributes.h"

#include <string_view>
#include <utility>

#include "conversion/raster/RasterInfo.h"

namespace plugin {
namespace {

// The same for every format; only the host knows what they mean.
constexpr DF_CompressedFrameType_t kCompressedFrameType{4};
constexpr DF_CompressionType_t kCompressionType{2};
constexpr DF_CompressionFamilyEnum_t kCompressionFamily{0x1000000};
constexpr DF_CompressionFactorLabelType_t kCompressionFactorLabel{8};
constexpr DF_ColorSiting_t kColorSiting{16};

// The host may read the whole size that it is told.
void SetPaddedText(CDF& format, const TextAttribute& attribute, std::string_view text) {
    char padded[kTextValueSize] = {};
    text.copy(padded, kTextValueSize - 1);
    format.SetText(attribute.id, padded, kTextValueSize);
}

// Calls `visit(attribute, field)` for each field of `params`, in order, up to the first result that is not 0.
template <typename Params, typename Visit>
CMResult ForEachAttribute(Params& params, Visit visit) {
    CMResult result = kCmOk;
    const auto next = [&](const auto& attribute, auto& field) {
        if (result == kCmOk) result = visit(attribute, field);
    };
    next(DFA_ColorSpace, params.colorSpace);
    next(DFA_ColorComponentOrder, params.componentOrder);
    next(DFA_ChromaSubSampling, params.chromaSubSampling);
    next(DFA_Resolution, params.resolution);
    next(DFA_SignalStandard, params.signalStandard);
    next(DFA_ComponentType, params.componentType);
    next(DFA_ComponentRange, params.componentRange);
    next(DFA_FieldOrder, params.fieldOrder);
    next(DFA_LineOrientation, params.lineOrientation);
    next(DFA_RasterGeometry, params.rasterGeometry);
    next(DFA_Opaque6572, params.opaque6572);
    next(DFA_Opaque57D0, params.opaque57D0);
    next(DFA_Opaque53CF, params.opaque53CF);
    return result;
}

struct StoredSize {
    uint32_t lines = 0;
    uint32_t width = 0;
};

StoredSize StoredSizeOf(const UncompressedFormatParams_t& params, const CompInfo_t& row) {
    const bool hasBlanking = params.rasterGeometry == DF_RasterGeometryType_t::WithBlanking;
    if (!hasBlanking && params.rasterGeometry != DF_RasterGeometryType_t::Active)
        return {row.codedHeight, row.codedWidth};
    const auto* raster =
        conversion::LookupRasterDefinition(params.signalStandard, params.resolution, params.fieldOrder);
    if (!raster) return {};
    return {raster->lineCount + (hasBlanking && raster->standardDefinition ? raster->blankingLines : 0), raster->width};
}

}  // namespace

void WriteFormatIdentity(CDF& format, const CompInfo_t& row) {
    Set(format, DFA_CompressionId, row.compressionId);
    SetPaddedText(format, DFA_CompressionName, row.compressionName);
    Set(format, DFA_FieldCount, row.fieldCount);
    Set(format, DFA_Width, row.width);
    Set(format, DFA_Height, row.height);
    Set(format, DFA_CompressedFrameType, kCompressedFrameType);
    SetPaddedText(format, DFA_FamilyName, row.familyName);
    Set(format, DFA_BitRate, row.bitRate);
    Set(format, DFA_Opaque4E1A, 0);
}

void WriteFormatDetails(CDF& format, const CompInfo_t& row) {
    Set(format, DFA_LineOffset, row.lineOffset);
    Set(format, DFA_Field2LineOffset, row.field2LineOffset);
    Set(format, DFA_AuxFlag, row.auxFlag);
    Set(format, DFA_FrameLayout, row.frameLayout);
    Set(format, DFA_FirstActiveLine, row.firstActiveLine);
    Set(format, DFA_SecondFieldFirstLine, row.secondFieldFirstLine);
    Set(format, DFA_SignalStandard, row.signalStandard);
    Set(format, DFA_CompressionType, kCompressionType);
    Set(format, DFA_CompressionFamily, kCompressionFamily);
    Set(format, DFA_CompressionFactorLabel, kCompressionFactorLabel);
    Set(format, DFA_Opaque05FD, 1);
    Set(format, DFA_ComponentType, row.componentType);
    Set(format, DFA_ComponentRange, DF_ComponentRangeType_t::Video);
    Set(format, DFA_ColorSpace, row.colorSpace);
    Set(format, DFA_ChromaSubSampling, row.chromaSubSampling);
    Set(format, DFA_RasterHeight, row.rasterHeight);
    Set(format, DFA_RasterWidth, row.rasterWidth);
    Set(format, DFA_OpaqueBA8D, 0);
    Set(format, DFA_Opaque6026, 0);
    Set(format, DFA_Opaque65CE, 0);
    Set(format, DFA_AspectRatio, row.aspectRatio);
    Set(format, DFA_Opaque6572, _tqsBool::False);
    Set(format, DFA_Opaque53CF, _tqsBool::Unset);
    Set(format, DFA_ColorSiting, kColorSiting);
    Set(format, DFA_CodedWidth, row.codedWidth);
    Set(format, DFA_CodedHeight, row.codedHeight);
    Set(format, DFA_Opaque49E7, 0);
    Set(format, DFA_OpaqueCCAB, 0);
    Set(format, DFA_Profile, row.profile);
    Set(format, DFA_Level, row.level);
    Set(format, DFA_BitRateType, row.bitRateType);
    Set(format, DFA_GopLength, row.gopLength);
    Set(format, DFA_Opaque1744, row.opaque1744);
    Set(format, DFA_FrameRate, row.frameRate);
    Set(format, DFA_PeakBitRate, row.peakBitRate);
    Set(format, DFA_SecondBitRate, row.secondBitRate);
    Set(format, DFA_Opaque09C6, 0);
    Set(format, DFA_OpaqueC396, _tqsBool::False);
}

CMResult ReadUncompressedFormat(UDF& format, UncompressedFormatParams_t& params) {
    return ForEachAttribute(params, [&](const auto& attribute, auto& field) { return Get(format, attribute, field); });
}

void WriteUncompressedFormat(UDF& format, const UncompressedFormatParams_t& params, const CompInfo_t& row) {
    ForEachAttribute(params, [&](const auto& attribute, auto field) {
        Set(format, attribute, field);
        return kCmOk;
    });
    const StoredSize size = StoredSizeOf(params, row);
    Set(format, DFA_StoredLines, size.lines);
    Set(format, DFA_StoredWidth, size.width);
}

}  // namespace plugin
