/*
 * Gathers the host's and the codec's attributes into one description, then derives from it where
 * lines start and how rasters are stored. `ReadRasterInfo` comes first: it fills the description
 * and settles `raster`, either from the definition table or, for a custom signal standard, from
 * the coded size. The offset and layout methods are plain arithmetic on those fields and check
 * nothing themselves, so they need a description that was read with `kCmOk`. Both layouts end in
 * `LayoutOf`, which shares the line totals out between one or two regions.
 */
#include "conversion/raster/RasterFormat.h"

#include <algorithm>
#include <string_view>

#include "conversion/formatter/PictureStructure.h"
#include "interfaces/Attributes.h"

namespace conversion {
namespace {

// A name that cannot be read counts as another family. The size passed in is one less than the
// array, which leaves a zero at the end to terminate a name of full length.
bool IsOfFamily(CDF& compressed, std::string_view family) {
    char name[kTextValueSize + 1] = {};
    uint32_t size = kTextValueSize;
    return compressed.GetText(DFA_FamilyName.id, name, &size) == kCmOk && name == family;
}

// The numbers are the host's. An offset far outside any raster is cut short, so that sums of offsets cannot overflow.
int AsLineOffset(uint32_t difference) {
    // The difference was taken in unsigned arithmetic, so a negative one arrives wrapped: 21 - 23
    // is 4294967294, which the cast turns back into -2 before the clamp.
    constexpr int kFarOutside = 1 << 20;
    return std::clamp(static_cast<int>(difference), -kFarOutside, kFarOutside);
}

RasterInfo_t CustomRaster(const RasterFormatDescription& format) {
    const DF_BufferFieldOrder_t order = format.fieldOrder;
    const bool twoFields = StoresBothFields(order) && !IsProgressive(order);
    const uint32_t lines = format.coded.height / CodeOf(format.resolution);
    return {.signalStandard = DF_SignalStandard_t::Custom,
            .fieldCount = twoFields                                       ? 2u
                          : IsProgressive(order) || StoresOneField(order) ? 1u
                                                                          : 0u,
            .lineCount = lines,
            .width = format.coded.width / CodeOf(format.resolution),
            .resolution = format.resolution,
            .fieldOrder = order,
            .secondFieldFirstLine = twoFields ? lines : 0};
}

// Takes totals for the whole buffer. Where the fields are stored apart, 486 active lines become
// two regions of 243.
RasterLayout LayoutOf(const RasterFormatDescription& format, uint32_t width, uint32_t extraLines,
                      uint32_t activeLines) {
    const uint32_t regions = StoresFieldsApart(format.fieldOrder) ? 2 : 1;
    return {.pixels = format.pixels,
            .width = static_cast<int>(width),
            .regions = static_cast<int>(regions),
            .extraLines = static_cast<int>(extraLines / regions),
            .activeLines = static_cast<int>(activeLines / regions)};
}

}  // namespace

bool CodedSize::IsOneFieldOfTheRaster(DF_RasterGeometryType_t geometry) const {
    if (width == 352) return true;  // whatever the geometry, since the codec then sees the coded size
    if (geometry != DF_RasterGeometryType_t::Coded) return false;
    // Besides the listed widths, a picture as wide as the raster and half as high passes, such as
    // a height of 540 in a raster of 1080.
    return width == 960 || width == 480 || width == 320 || (width == rasterWidth && 2 * height == rasterHeight);
}

int RasterFormatDescription::Field1Offset() const {
    return AsLineOffset(codedFirstActiveLine - raster.firstActiveLine - codedLineOffset);
}

// The second field is moved by its own offset on top of the one that both fields share.
int RasterFormatDescription::Field2Offset() const {
    return AsLineOffset(codedSecondFieldFirstLine - raster.secondFieldFirstLine - codedLineOffset -
                        codedField2LineOffset);
}

RasterLayout RasterFormatDescription::HostLayout() const {
    // The order decides before the table does: full-size `Field1Only` rows of the SD standards
    // have a field count of 2, yet such a buffer has 243 or 288 lines, not twice that.
    const uint32_t fields = StoresOneField(fieldOrder) ? 1 : raster.fieldCount;
    const uint32_t extraLines = rasterGeometry == DF_RasterGeometryType_t::WithBlanking ? raster.blankingLines : 0;
    return LayoutOf(*this, raster.width, fields * extraLines, fields * raster.lineCount);
}

RasterLayout RasterFormatDescription::CodedLayout() const {
    // A reduced picture is made from one field, which halves its height already.
    const uint32_t divisor = CodeOf(resolution);
    // With 240 lines in each of two fields, a whole frame gets 480 lines and a single field 240.
    // At a divisor of 2 the result is 240 as well, and halving again for the single field would
    // leave 120.
    const uint32_t lineDivisor = divisor == 1 && HoldsOneField() ? 2 : divisor;
    return LayoutOf(*this, coded.width / divisor, 0, coded.height * coded.fieldCount / lineDivisor);
}

bool RasterFormatDescription::HoldsOneField() const {
    if (!StoresOneField(fieldOrder)) return false;
    // The test for the geometry comes first, so a picture 352 wide counts as a single field unless
    // the geometry is `Coded`, although `IsOneFieldOfTheRaster` accepts that width for all
    // geometries.
    return rasterGeometry != DF_RasterGeometryType_t::Coded || !coded.IsOneFieldOfTheRaster(rasterGeometry);
}

// `format` is overwritten even when the call fails.
CMResult ReadRasterInfo(CDF& compressed, UDF& uncompressed, RasterFormatDescription& format) {
    // With a guess for any of these, buffers would be sized or lines placed for another picture than the codec's.
    CMResult failure = kCmOk;
    // After the first failure the remaining reads are skipped and yield zero values, so the code
    // returned is that of the first attribute that failed.
    const auto need = [&]<typename T>(IDataFormat& object, const Attribute<T>& attribute) {
        T value{};
        if (failure == kCmOk) failure = Get(object, attribute, value);
        return value;
    };
    format = {
        .pixels = {need(uncompressed, DFA_ColorSpace), need(uncompressed, DFA_ComponentType),
                   need(uncompressed, DFA_ColorComponentOrder)},
        .signalStandard = need(uncompressed, DFA_SignalStandard),
        .resolution = need(uncompressed, DFA_Resolution),
        .fieldOrder = need(uncompressed, DFA_FieldOrder),
        .rasterGeometry = need(uncompressed, DFA_RasterGeometry),
        .raster = {},
        .coded = {need(compressed, DFA_CodedWidth), need(compressed, DFA_CodedHeight), need(compressed, DFA_FieldCount),
                  need(compressed, DFA_RasterWidth), need(compressed, DFA_RasterHeight)},
        .codedSignalStandard = need(compressed, DFA_SignalStandard),
        .codedFrameLayout = need(compressed, DFA_FrameLayout),
        .codedFirstActiveLine = need(compressed, DFA_FirstActiveLine),
        .codedSecondFieldFirstLine = GetOr(compressed, DFA_SecondFieldFirstLine),
        .codedLineOffset = GetOr(compressed, DFA_LineOffset),
        .codedField2LineOffset = GetOr(compressed, DFA_Field2LineOffset),
        .jfifFamily = IsOfFamily(compressed, "JFIF"),
    };
    // Has to come before the values are used, since some may be mere zeros.
    if (failure != kCmOk) return failure;

    // The codec's standard decides here, not the host's. The table has no custom rows.
    if (format.codedSignalStandard == DF_SignalStandard_t::Custom) {
        if (CodeOf(format.resolution) == 0 || CodeOf(format.fieldOrder) == 0) return kCmUnknownRaster;
        format.raster = CustomRaster(format);
        return kCmOk;
    }
    const RasterInfo_t* row = LookupRasterDefinition(format.signalStandard, format.resolution, format.fieldOrder);
    if (!row) return kCmUnknownRaster;
    format.raster = *row;
    return kCmOk;
}

}  // namespace conversion
