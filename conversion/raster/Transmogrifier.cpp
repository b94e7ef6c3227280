#include "conversion/raster/Transmogrifier.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "conversion/raster/LineOperations.h"
#include "interfaces/Attributes.h"

namespace conversion {
namespace {

CMResult RunGuarded(const std::function<CMResult()>& routine) {
    try {
        return routine ? routine() : kCmOk;
    } catch (...) {
        return kCmAdaptationFailed;
    }
}

// A value that cannot be set would leave that of the last frame, whose memory may be gone.
CMResult Describe(const RasterBuffer& buffer, BufferDescriptor& descriptor) {
    if (CMResult error = Set(descriptor, BDA_LinePitch, buffer.pitch)) return error;
    if (CMResult error = Set(descriptor, BDA_FieldGap, buffer.fieldGap)) return error;
    if (CMResult error = Set(descriptor, BDA_BufferSize, buffer.size)) return error;
    if (CMResult error = Set(descriptor, BDA_Data, buffer.data)) return error;
    return Set(descriptor, BDA_ExtraLinesValid, buffer.extraLinesValid);
}

}  // namespace

CMResult CTransmogrifier::SetDataFormats(CDF& compressed, UDF& uncompressed, CodecOperation_t operation) {
    toCodecRoutine_ = fromCodecRoutine_ = nullptr;
    host_ = {};
    operation_ = operation;
    if (CMResult error = ReadRasterInfo(compressed, uncompressed, format_)) return error;
    return ChooseRoutines();
}

CMResult CTransmogrifier::ChooseRoutines() {
    if (format_.rasterGeometry == DF_RasterGeometryType_t::Coded) return ChoosePassThrough(format_.CodedLayout());
    if (RasterIsSmallerThanPicture()) return kCmSignalStandardMismatch;
    return ChoosePassThrough(format_.HostLayout());
}

// A high-definition picture has the size of its own standard's raster, and follows the host's resolution and field
// order. Any other reaches the host at its coded size.
bool CTransmogrifier::RasterIsSmallerThanPicture() const {
    if (format_.codedSignalStandard == DF_SignalStandard_t::Custom) return false;
    if (const int lines = HighDefinitionLines(format_.codedSignalStandard))
        return HighDefinitionLines(format_.signalStandard) < lines;
    const RasterInfo_t& raster = format_.raster;
    const CodedSize& coded = format_.coded;
    return raster.width < coded.width || raster.lineCount * raster.fieldCount < coded.height * coded.fieldCount;
}

CMResult CTransmogrifier::ChoosePassThrough(const RasterLayout& layout) {
    // A formatter reads and writes whole lines of pixels, so a layout whose line has no size here, as an RGB order of
    // neither three nor four samples, would have it cross buffers sized for nothing.
    if (layout.LineBytes() == 0) return kCmUnsupportedComponentOrder;
    if (CMResult error = CheckEncodable(format_.HoldsOneField())) return error;
    hostLayout_ = layout;
    toCodecRoutine_ = [this] { return PassThroughAdaptation(); };
    return kCmOk;
}

CMResult CTransmogrifier::PassThroughAdaptation() {
    codec_ = host_;
    return kCmOk;
}

CMResult CTransmogrifier::CheckEncodable(bool oneField) const {
    if (!IsEncoding()) return kCmOk;
    if (format_.resolution != DF_Resolution_t::Full) return kCmUnsupportedResolution;
    return oneField ? kCmUnsupportedFieldOrder : kCmOk;
}

CMResult CTransmogrifier::MakeWorkBuffer(const RasterLayout& layout) {
    const CodedSize& coded = format_.coded;
    const RasterLayout frame{.pixels = format_.pixels,
                             .width = static_cast<int>(coded.width),
                             .activeLines = static_cast<int>(coded.height * coded.fieldCount)};
    work_ = {.pitch = layout.LineBytes()};
    const uint64_t size = std::max(layout.RequiredBytes(work_), frame.RequiredBytes({.pitch = frame.LineBytes()}));
    if (size > std::numeric_limits<uint32_t>::max() || !workBuffer_.Allocate(size)) return kCmOutOfMemory;
    work_.data = workBuffer_.data();
    work_.size = static_cast<uint32_t>(size);

    // The host sees this when a call yields no picture.
    std::memset(work_.data, 0, size);
    for (int region = 0; region < layout.regions; ++region)
        if (CMResult error = FillBlackLines(layout.Lines(work_, region), layout.width, layout.pixels)) return error;
    return kCmOk;
}

CMResult CTransmogrifier::AcceptHostBuffer(BufferDescriptor& host) {
    RasterBuffer buffer{.data = static_cast<uint8_t*>(GetOr(host, BDA_Data)),
                        .size = GetOr(host, BDA_BufferSize),
                        .pitch = GetOr(host, BDA_LinePitch),
                        .fieldGap = GetOr(host, BDA_FieldGap),
                        .extraLinesValid = GetOr(host, BDA_ExtraLinesValid, _tqsBool::True)};
    host_ = {};
    if (buffer.pitch == 0) buffer.pitch = hostLayout_.LineBytes();
    if (buffer.pitch < hostLayout_.LineBytes()) return kCmBufferTooSmall;
    if (buffer.size != 0 && buffer.size < hostLayout_.RequiredBytes(buffer)) return kCmBufferTooSmall;
    // Memory that is only passed on is the codec's to check.
    if (!buffer.data && fromCodecRoutine_) return kCmBadArguments;
    host_ = buffer;
    return kCmOk;
}

CMResult CTransmogrifier::TransformToCodec(BufferDescriptor& host, BufferDescriptor& internal) {
    codec_ = {};
    if (toCodecRoutine_) {
        if (CMResult error = AcceptHostBuffer(host)) return error;
        if (CMResult error = RunGuarded(toCodecRoutine_)) return error;
    }
    if (CMResult error = Describe(codec_, internal)) return error;
    Set(internal, BDA_PassThroughFlag, GetOr(host, BDA_PassThroughFlag));
    return kCmOk;
}

CMResult CTransmogrifier::TransformFromCodec(BufferDescriptor& /*internal*/, BufferDescriptor& /*host*/) {
    if (fromCodecRoutine_ && !host_.data) return kCmBadArguments;
    return RunGuarded(fromCodecRoutine_);
}

}  // namespace conversion
