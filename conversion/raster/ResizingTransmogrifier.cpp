/*
 * Resizes between the host's raster and a one-field picture in the work buffer, if the format has
 * field plans; otherwise the format gets a line plan or none. Choosing a placement prepares the
 * layout, the resizer and the two routines that the transforms run later. Encoding does its work
 * before the codec runs, by resizing one host field into the work buffer. Decoding first offers
 * the codec that buffer, and afterwards resizes its contents into the host's fields.
 */
#include "conversion/raster/ResizingTransmogrifier.h"

#include <functional>

#include "conversion/formatter/PictureStructure.h"
#include "conversion/raster/LineOperations.h"

namespace conversion {

CMResult CResizingTransmogrifier::TransformToCodec(BufferDescriptor& host, BufferDescriptor& internal) {
    return toCodecRoutine_ ? CLMTransmogrifier::TransformToCodec(host, internal) : kCmNoTransmogrifier;
}

CMResult CResizingTransmogrifier::TransformFromCodec(BufferDescriptor& internal, BufferDescriptor& host) {
    // Tests the other direction's routine on purpose: an empty `fromCodecRoutine_` can also mean
    // that nothing is left to do after decoding.
    return toCodecRoutine_ ? CLMTransmogrifier::TransformFromCodec(internal, host) : kCmNoTransmogrifier;
}

CMResult CResizingTransmogrifier::ChoosePlacement(const LinePlanPair& linePlans) {
    if (const FieldPlanPair* plans = FindFieldPlans(format_)) return ChooseFieldPlans(*plans);
    // A full-size interlaced raster has no plan for a picture of another width; the transforms report that.
    const bool interlaced = format_.raster.fieldCount == 2;
    if (interlaced && format_.coded.width != format_.raster.width) return kCmOk;
    return ChooseLinePlan(linePlans.padded(format_));
}

CMResult CResizingTransmogrifier::ChooseFieldPlans(const FieldPlanPair& plans) {
    // Passes false because a single host field is enough to encode from here, so one-field orders
    // are not refused.
    if (CMResult error = CheckEncodable(false)) return error;
    if (!plans.fromCodec) return kCmUnsupportedFieldOrder;
    if (CMResult error = resizer_.Setup(format_, IsEncoding())) return error;

    // The decoder writes 10Bit_2_8 as such, where every other format reaches the codec as bytes.
    pictureLayout_ = {
        .pixels = !IsEncoding() && format_.pixels.HasLowBitPlane() ? format_.pixels : resizer_.CodecPixels(),
        .width = static_cast<int>(format_.coded.width),
        .activeLines = static_cast<int>(format_.coded.height)};
    if (CMResult error = MakeWorkBuffer(pictureLayout_)) return error;

    // Of the two fields that a single-field order has room for at full size, encoding reads the second.
    if (IsEncoding() && plans.toCodec(format_).field >= HostFieldCount()) hostLayout_.regions = 2;
    // Only the address is kept, so the plans must outlive their use by the routines. These are set
    // last, after the checks and the allocation have succeeded.
    plans_ = &plans;
    toCodecRoutine_ = [this] { return IsEncoding() ? FieldToCodec() : PrepareCodecBuffer(); };
    fromCodecRoutine_ = [this] { return FieldsFromCodec(); };
    return kCmOk;
}

int CResizingTransmogrifier::HostFieldCount() const { return StoresBothFields(format_.fieldOrder) ? 2 : 1; }

LineRun CResizingTransmogrifier::HostField(int field) const {
    if (StoresFrame(format_.fieldOrder)) return hostLayout_.Active(hostLayout_.Lines(host_, 0)).Every(2, field);
    return hostLayout_.Active(hostLayout_.Lines(host_, field));
}

CMResult CResizingTransmogrifier::PrepareCodecBuffer() {
    codec_ = work_;
    return kCmOk;
}

CMResult CResizingTransmogrifier::FieldToCodec() {
    // Has to come first, since the destination lines below are computed from `codec_`.
    PrepareCodecBuffer();
    const FieldSource source = plans_->toCodec(format_);
    const auto black = [&](const LineRun& lines) {
        return FillBlackLines(lines, pictureLayout_.width, pictureLayout_.pixels);
    };
    return PlaceLines(HostField(source.field), pictureLayout_.Lines(codec_, 0), source.top,
                      std::bind_front(&LineResizer::ToCodec, &resizer_), black);
}

CMResult CResizingTransmogrifier::FieldsFromCodec() const {
    const auto black = std::bind_front(&LineResizer::PaintHostBlack, &resizer_);
    for (int region = 0; region < hostLayout_.regions; ++region) {
        // The resizer is handed lines of the main plane only, so the low bits are cleared here,
        // lest they keep what the host's memory held before.
        ZeroLines(hostLayout_.LowBitLines(host_, region));
        if (CMResult error = black(hostLayout_.Extra(hostLayout_.Lines(host_, region)))) return error;
    }

    const FieldTarget target = plans_->fromCodec(format_);
    // The step is applied before the limit, so `maxLines` counts the lines picked and not those
    // skipped between them.
    const LineRun picture =
        pictureLayout_.Lines(codec_, 0).Every(target.codecStep, target.firstCodecLine).Part(0, target.maxLines);
    for (int field = 0; field < HostFieldCount(); ++field) {
        // Two fields with the same top get identical lines, so the second is copied from the
        // first, which the loop has finished by then. The top is widened before it is negated.
        const bool repeatsFirst = field > 0 && target.top[field] == target.top[0];
        const CMResult result = repeatsFirst ? CopyActiveLines(HostField(0), HostField(field))
                                             : PlaceLines(picture, HostField(field), -int64_t{target.top[field]},
                                                          std::bind_front(&LineResizer::ToHost, &resizer_), black);
        if (result != kCmOk) return result;
    }
    return kCmOk;
}

}  // namespace conversion
