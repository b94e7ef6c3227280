#include "conversion/raster/OutputFormatterStage.h"

#include <new>

#include "common/ErrorCodes.h"
#include "conversion/formatter/PictureStructure.h"
#include "conversion/raster/RasterFormat.h"

namespace conversion {
namespace {

using enum DF_BufferFieldOrder_t;

// The stage's failures share their numbers with codes of other meanings.
constexpr int kStageInitFailed = kErrorInMemoryAllocation;
constexpr int kStageUnsupportedRaster = kErrorNoInitialization;
constexpr int kStageBadStructure = kErrorNullBuffer;
constexpr int kStageBadBitDepth = kErrorInvalidNativeFlag;
constexpr int kStageBadGeometry = kErrorInvalidChromaFormat;

bool IsReduced(DF_Resolution_t resolution) {
    return resolution == DF_Resolution_t::Half || resolution == DF_Resolution_t::Quarter;
}

// With a 10-bit codec, `Word` names the 8-bit raster too.
bool CanBeReduced(const UncompressedFormatParams_t& host) {
    return IsYCbCr(host.colorSpace) &&
           (host.componentType == DF_ComponentType_t::Byte || host.componentType == DF_ComponentType_t::Word);
}

// Decoding a picture moves several pictures' worth of samples through the caches, so a raster not much larger than the
// coded picture is evicted long before the host reads it, and is best written past them. One that is scaled up from a
// far smaller picture can stay in the caches from one frame to the next.
bool IsEvictedBeforeRead(const CompInfo_t& format, uint32_t width, uint32_t lines) {
    return 2 * uint64_t{format.codedWidth} * format.CodedFrameLines() >= uint64_t{width} * lines;
}

FormatterInfo_t DescribePicture(const UncompressedFormatParams_t& host, const CompInfo_t& format, uint32_t width,
                                uint32_t lines) {
    constexpr uint32_t kMacroblockLines = 16;
    const bool tenBit = format.componentType == DF_ComponentType_t::Word;
    // 8-bit 4:2:2 planes arrive at the host's resolution already.
    const bool arrivesReduced =
        format.chromaSubSampling == DF_ChromaSubSampling_t::Chroma422 && !tenBit && IsReduced(host.resolution);
    const uint32_t divisor = arrivesReduced ? CodeOf(host.resolution) : 1;
    return {.width = static_cast<uint16_t>(width / divisor),
            .lines = static_cast<uint16_t>(lines / divisor),
            .padLines = static_cast<uint16_t>(-lines % kMacroblockLines),
            .pictureStructure = host.fieldOrder,
            .componentOrder = host.componentOrder,
            .colorSpace = host.colorSpace,
            .resolution = host.resolution,
            .frameLayout = format.frameLayout == DF_FrameLayout_t::FullFrame,
            .chromaFormat = format.chromaSubSampling,
            .sampleSize = host.componentType == DF_ComponentType_t::Byte ? SampleSize::Byte : SampleSize::Word,
            .bitDepth = static_cast<uint8_t>(tenBit ? 10 : 8),
            .convert601709 = host.colorSpace != format.colorSpace,
            .rec601 = format.colorSpace == DF_ColorSpace_t::YCbCr601,
            .matrixIndex = static_cast<uint16_t>(format.colorSpace == DF_ColorSpace_t::YCbCr709 ? 1 : 8)};
}

}  // namespace

int COutputFormatterStage::SetupOutputFormatter(const UncompressedFormatParams_t& host, const CompInfo_t& format) {
    outputFormatter_.reset();
    const bool rasterSize =
        HighDefinitionLines(format.signalStandard) != 0 && host.rasterGeometry != DF_RasterGeometryType_t::Coded;
    if (rasterSize && host.rasterGeometry != DF_RasterGeometryType_t::Active) return kStageBadGeometry;
    const bool tenBit = format.componentType == DF_ComponentType_t::Word;
    if (!tenBit && format.componentType != DF_ComponentType_t::Byte) return kStageBadBitDepth;
    if (!factory_ || (IsReduced(host.resolution) && !CanBeReduced(host))) return kStageUnsupportedRaster;

    const uint32_t width = rasterSize ? format.rasterWidth : format.codedWidth;
    const uint32_t lines = rasterSize ? format.RasterFrameLines() : format.CodedFrameLines();
    info_ = DescribePicture(host, format, width, lines);
    info_.streamsOutput = IsEvictedBeforeRead(format, width, lines);
    ChooseStructure(host, format);
    const uint32_t divisor = IsReduced(host.resolution) ? CodeOf(host.resolution) : 1;
    layout_ = {
        .pixels = {host.colorSpace, divisor > 1 ? DF_ComponentType_t::Byte : host.componentType, host.componentOrder},
        .width = static_cast<int>(width / divisor),
        .regions = StoresFieldsApart(structureCode_) ? 2 : 1,
        .activeLines = static_cast<int>(StoresFrame(structureCode_) ? lines : lines / 2)};

    try {
        outputFormatter_ =
            factory_->CreateOutputFormatter(host.componentType, host.resolution, tenBit, host.colorSpace);
    } catch (const std::bad_alloc&) {
        return kErrorInMemoryAllocation;
    }
    if (!outputFormatter_) return kStageUnsupportedRaster;
    return outputFormatter_->Init(info_) == kFormatOk ? kSuccessful : kStageInitFailed;
}

void COutputFormatterStage::ChooseStructure(const UncompressedFormatParams_t& host, const CompInfo_t& format) {
    const CodedSize coded{format.codedWidth, format.codedHeight, format.fieldCount, format.rasterWidth,
                          format.rasterHeight};
    const bool wholePicture = StoresOneField(host.fieldOrder) && coded.IsOneFieldOfTheRaster(host.rasterGeometry);
    // The chroma rows of a progressive frame belong to the frame, a row to each pair of lines, as the input side makes
    // them; read as the rows of two fields, a horizontal chroma edge would come back as lines that alternate between
    // its two sides.
    progressiveChroma_ = wholePicture ? format.codedWidth == 480 : IsProgressive(host.fieldOrder);
    structureCode_ = !wholePicture ? host.fieldOrder : progressiveChroma_ ? Progressive : InterleavedField1Top;
}

int COutputFormatterStage::FormatOutputFrame(const PlanarPicture& picture, const OutputRaster& raster,
                                             bool tentFilter) {
    if (!picture.luma || !picture.cb || !picture.cr || !raster.data) return kStageBadGeometry;
    if (!outputFormatter_) return kStageInitFailed;
    const RasterBuffer buffer{.data = raster.data,
                              .pitch = raster.linePitch != 0 ? raster.linePitch : layout_.LineBytes(),
                              .fieldGap = raster.fieldGap};
    if (tentFilter != info_.tentFilter) {
        FormatterInfo_t info = info_;
        info.tentFilter = tentFilter;
        if (outputFormatter_->Init(info) != kFormatOk) return kStageInitFailed;
        info_ = info;
    }
    outputFormatter_->SetLinePitch(buffer.pitch);
    outputFormatter_->SetLineOffset(buffer.fieldGap);

    if (picture.lines == 1) return FormatLines(picture, buffer, {}, 1);
    if (picture.lines % 2 != 0) return kStageBadGeometry;
    return IsReduced(info_.resolution) ? FormatReduced(picture, buffer) : FormatFullSize(picture, buffer);
}

int COutputFormatterStage::FormatFullSize(const PlanarPicture& picture, const RasterBuffer& raster) {
    const auto formatField = [&](const Pass& pass) { return FormatLines(picture, raster, pass, picture.lines / 2); };
    if (StoresOneField(structureCode_)) {
        const bool odd = StoresOddLinesOnly(structureCode_);
        return formatField({.pictureField = odd, .secondField = odd});
    }
    if (!StoresBothFields(structureCode_)) return kStageBadStructure;
    // This formatter takes the lines in picture order and places them itself.
    if (info_.bitDepth == 10 && info_.chromaFormat == DF_ChromaSubSampling_t::Chroma422)
        return FormatLines(picture, raster, {}, picture.lines);

    const auto interleaved = [](int field) {
        return Pass{.pictureField = field, .firstRasterLine = field, .secondField = field == 1};
    };
    // A line of each field in turn takes the picture and the raster from top to bottom, which the caches and the
    // processor's prefetching follow far better than every other line twice over. Only lines that overlap would show
    // the order.
    if (StoresFrame(structureCode_) && raster.pitch >= layout_.LineBytes())
        return outputFormatter_->FormatBothFields(
            {FieldOf(picture, raster, interleaved(0)), FieldOf(picture, raster, interleaved(1))}, picture.lines / 2);

    for (int field : {0, 1}) {
        Pass pass = interleaved(field);
        if (StoresFieldsApart(structureCode_)) {
            // Each field keeps the chroma siting of its own parity, wherever it is stored.
            const int region = StoresEvenLinesFirst(structureCode_) ? field : 1 - field;
            pass = {.pictureField = field, .region = region, .secondField = field == 1};
        }
        if (int error = formatField(pass)) return error;
    }
    return kSuccessful;
}

// At a reduced size the two progressive orders have each other's lines.
int COutputFormatterStage::FormatReduced(const PlanarPicture& picture, const RasterBuffer& raster) {
    const DF_BufferFieldOrder_t order = info_.pictureStructure;
    if (!StoresOneField(order)) return kStageUnsupportedRaster;
    const bool odd = order == Field2Only || order == EvenLinesOnly;
    return FormatLines(picture, raster, {.pictureField = odd, .secondField = odd}, picture.lines / 2);
}

int COutputFormatterStage::FormatLines(const PlanarPicture& picture, const RasterBuffer& raster, const Pass& pass,
                                       uint32_t lineCount) {
    const FieldLines field = FieldOf(picture, raster, pass);
    return outputFormatter_->FormatLines(field.luma, field.cb, field.cr, field.destination, 0, lineCount, field.record);
}

// A whole 4:2:0 picture of two lines has one chroma row. Where chroma is sited on the fields, that row serves both:
// the second field has none of its own, and the row after the first lies outside the planes.
bool COutputFormatterStage::SharesTheOnlyChromaRow(const PlanarPicture& picture) const {
    const bool fieldChroma = !progressiveChroma_ || info_.bitDepth > 8;
    return picture.lines == 2 && picture.firstStrip && picture.lastStrip &&
           info_.chromaFormat == DF_ChromaSubSampling_t::Chroma420 && fieldChroma;
}

FieldLines COutputFormatterStage::FieldOf(const PlanarPicture& picture, const RasterBuffer& raster,
                                          const Pass& pass) const {
    const bool interleaved = StoresFrame(structureCode_) && !IsReduced(info_.resolution);
    const LineFormatRecord record{.secondField = pass.secondField,
                                  .progressiveChroma = progressiveChroma_,
                                  .rasterLineStep = static_cast<uint8_t>(interleaved ? 2 : 1),
                                  .firstStrip = picture.firstStrip,
                                  .lastStrip = picture.lastStrip,
                                  .lowBits = layout_.pixels.HasLowBitPlane()
                                                 ? layout_.LowBitLines(raster, pass.region).Line(pass.firstRasterLine)
                                                 : nullptr,
                                  .lumaStride = picture.lumaStride,
                                  .chromaStride = picture.chromaStride};

    const int sampleBytes = info_.bitDepth > 8 ? 2 : 1;
    const ptrdiff_t lumaStart =
        pass.pictureField * sampleBytes * (picture.lumaStride ? picture.lumaStride : info_.width);
    const ptrdiff_t chromaStart =
        SharesTheOnlyChromaRow(picture)
            ? 0
            : pass.pictureField * sampleBytes * (picture.chromaStride ? picture.chromaStride : info_.width / 2);
    return {picture.luma + lumaStart, picture.cb + chromaStart, picture.cr + chromaStart,
            layout_.Lines(raster, pass.region).Line(pass.firstRasterLine), record};
}

}  // namespace conversion
