/*
 * Turns a host raster into the planar 8-bit picture that the encoder codes. Open picks a formatter
 * and decides whether the raster must be scaled. Import then formats each picture, either straight
 * into the encoder's buffer or into formatted_, from which scaler_ fills that buffer.
 */
#include "codec/encode/PictureImporter.h"

#include "codec/CompressionInfoTable.h"
#include "conversion/formatter/FormatterFactory.h"
#include "conversion/raster/RasterInfo.h"

namespace codec {
namespace {

// To the formatter, a raster that holds a single field is a whole picture.
DF_BufferFieldOrder_t PictureStructure(DF_BufferFieldOrder_t order) {
    using enum DF_BufferFieldOrder_t;
    if (order == Field1Only || order == Field2Only) return InterleavedField1Top;
    if (order == EvenLinesOnly || order == OddLinesOnly) return Progressive;
    return order;
}

conversion::FormatterInfo_t DescribeConversion(const UncompressedFormatParams_t& host, const CompInfo_t& row) {
    conversion::FormatterInfo_t info;
    info.pictureStructure = PictureStructure(host.fieldOrder);
    info.componentOrder = host.componentOrder;
    info.colorSpace = host.colorSpace;
    info.resolution = host.resolution;
    info.chromaFormat = row.chromaSubSampling;
    info.sampleSize = conversion::SampleSize::Byte;
    info.bitDepth = 8;
    info.lumaMax = info.chromaMax = 255;
    info.rec601 = row.colorSpace == DF_ColorSpace_t::YCbCr601;
    return info;
}

// 0 for a raster that is not known.
uint32_t HostRasterWidth(const UncompressedFormatParams_t& host) {
    // A width of 0 matches no real raster or coded width. In high definition such a raster is
    // therefore marked for scaling unless its geometry is Coded, and PlanScaling makes no line
    // scaler for it.
    const auto* raster = conversion::LookupRasterDefinition(host.signalStandard, host.resolution, host.fieldOrder);
    return raster ? raster->width : 0;
}

}  // namespace

int PictureImporter::Open(const UncompressedFormatParams_t& host, const CompInfo_t& row) {
    formatter_ = conversion::FormatterFactory().CreateInputFormatter(host.componentType, host.colorSpace);
    if (!formatter_) return kErrorCannotInstantiate;
    info_ = DescribeConversion(host, row);
    codedSize_ = formattedSize_ = CodedSizeOf(row);

    // A standard-definition raster arrives at the coded size, from its transmogrifier.
    scales_ = IsHighDefinition(host.signalStandard) && host.rasterGeometry != DF_RasterGeometryType_t::Coded &&
              (UsesRescalingEngine(row) || HostRasterWidth(host) != row.codedWidth);
    if (scales_) PlanScaling(host, row);

    // The formatter is told the size it reads, not the size it writes, so `lines` stays at the
    // full raster height even when halfHeightPlanes is set.
    const PictureSize read = scales_ ? RasterSizeOf(row) : codedSize_;
    info_.width = static_cast<uint16_t>(read.width);
    info_.lines = static_cast<uint16_t>(read.lines);
    return kSuccessful;
}

void PictureImporter::PlanScaling(const UncompressedFormatParams_t& host, const CompInfo_t& row) {
    formattedSize_ = RasterSizeOf(row);
    if (UsesRescalingEngine(row)) {
        scaler_ = MakeRescaler(formattedSize_, codedSize_);
    } else {
        // Where lines are dropped anyway, the formatter converts only every second one.
        info_.halfHeightPlanes = row.codedHeight != row.height;
        // A format of 1080 lines coded as 540 is formatted to 540 lines, which leaves the line
        // scaler only the width to change.
        if (info_.halfHeightPlanes) formattedSize_.lines /= 2;
        // A host raster of another width gets no scaler here. Open still succeeds, and Import
        // reports kErrorResamplerNotSupported.
        if (HostRasterWidth(host) == row.rasterWidth) scaler_ = MakeLineScaler(formattedSize_, codedSize_);
    }
    formatted_.resize(formattedSize_.PictureBytes());
}

int PictureImporter::Import(const uint8_t* raster, const FrameParams& params, bool tentFilter, uint8_t* picture) {
    if (scales_ && !scaler_) return kErrorResamplerNotSupported;

    // Pitch and field gap come with each picture, so the formatter is given info_ anew on every
    // call, before it formats any lines.
    info_.linePitch = params.linePitch;
    info_.fieldOffset = params.fieldGap;
    info_.tentFilter = tentFilter;
    conversion::InputPictureInfo_t call;
    call.unsignedSamples = true;
    if (formatter_->SetInputFormatterInfo(info_) != conversion::kFormatOk ||
        formatter_->FormatLines(raster, scales_ ? formatted_.data() : picture, 0, info_.lines, call) !=
            conversion::kFormatOk)
        return kErrorInputFormatting;

    // `picture` needs room for codedSize_.PictureBytes(), the size that the encoder context
    // allocates.
    if (scales_ &&
        !scaler_->Scale(PlanesOf<const uint8_t>(formatted_.data(), formattedSize_), PlanesOf(picture, codedSize_)))
        return kErrorResamplerNotSupported;
    return kSuccessful;
}

}  // namespace codec
