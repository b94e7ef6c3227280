/*
 * Turns decoded planes into the host's picture in up to two steps: scaling from the coded to the
 * output size, then formatting into the raster. Opening settles the output size and whether a
 * scaler is needed; each export follows that choice.
 */
#include "codec/decode/PictureExporter.h"

#include "codec/CompressionInfoTable.h"

namespace codec {
namespace {

bool IsDecodableComponentType(DF_ComponentType_t type) {
    using enum DF_ComponentType_t;
    return type == Byte || type == Word || type == Word10_6 || type == Fixed2_14 || type == Float || type == Split2_8 ||
           type == V210;
}

}  // namespace

int PictureExporter::Open(const UncompressedFormatParams_t& host, const CompInfo_t& row) {
    if (row.chromaSubSampling != DF_ChromaSubSampling_t::Chroma420) return kErrorInvalidChromaFormat;
    if (int error = RecreateOutputStage(host, row)) return error;

    const PictureSize coded = CodedSizeOf(row);
    const bool toRaster = host.rasterGeometry != DF_RasterGeometryType_t::Coded && IsHighDefinition(row.signalStandard);
    outputSize_ = toRaster ? RasterSizeOf(row) : coded;
    // Equal sizes need no scaling: scaler_ stays null, which Export reads as leave to format the
    // decoder's planes directly. This relies on a fresh exporter for each open.
    if (outputSize_ == coded) return kSuccessful;

    scaler_ = UsesRescalingEngine(row) ? MakeRescaler(coded, outputSize_) : MakeLineScaler(coded, outputSize_);
    scaled_.resize(outputSize_.PictureBytes());
    return scaler_ ? kSuccessful : kErrorResamplerNotSupported;
}

int PictureExporter::RecreateOutputStage(const UncompressedFormatParams_t& host, const CompInfo_t& row) {
    if (!IsDecodableComponentType(host.componentType)) return kErrorInvalidComponentType;
    // The factory is checked first, so setup is not attempted without one.
    const bool ready = stage_.HasFormatterFactory() && stage_.SetupOutputFormatter(host, row) == 0;
    return ready ? kSuccessful : kErrorInSettingOutputFormatter;
}

int PictureExporter::Export(const Planes& picture, const FrameParams& params, bool tentFilter, uint8_t* raster) {
    Planes planes = picture;
    if (scaler_) {
        if (!scaler_->Scale(picture, PlanesOf(scaled_.data(), outputSize_))) return kErrorNullBuffer;
        // These planes point into scaled_, which the next export overwrites, so they serve this
        // call only.
        planes = PlanesOf<const uint8_t>(scaled_.data(), outputSize_);
    }
    return stage_.FormatOutputFrame({planes[0], planes[1], planes[2], uint32_t(outputSize_.lines)},
                                    {raster, params.linePitch, params.fieldGap}, tentFilter);
}

}  // namespace codec
