// Which NAL units a picture consists of, and their order (H.264 7.4.1.2.3).
#include "H264VidEncode/src/object/EncodeContext.h"
#include "H264VidEncode/src/object/H264VidEncode.h"

namespace encoder {
namespace {

// The second field of an IDR or I picture is a P field that predicts from the first.
PICTURE_REQUEST SecondFieldOf(PICTURE_REQUEST request) {
    // The first field of an IDR picture with poc 8 is followed by a P field of opposite parity
    // with poc 9 and kind Reference. P and B fields keep their type, and a non-reference field
    // stays one.
    ++request.poc;
    request.structure = opposite_field(request.structure);
    if (request.kind == ReferenceKind::Idr) request.kind = ReferenceKind::Reference;
    if (request.type == PictureType::I) request.type = PictureType::P;
    return request;
}

bool AreParameterSetsDue(HeaderRepeatMode mode, const PICTURE_REQUEST& request) {
    if (request.kind == ReferenceKind::Idr) return mode != HeaderRepeatMode::Never;
    return request.type == PictureType::I && mode == HeaderRepeatMode::BeforeEveryI;
}

}  // namespace

int CH264VidEncodeContext::EncodeFrameOrFields(const CInputFrame& frame, PICTURE_REQUEST request) {
    // Applied before the core begins the picture, so that the new rate already governs the picture
    // it came with.
    if (frame.side.rate_change)
        if (const int error = SetRate(*frame.side.rate_change)) return error;
    // Cleared once per frame, not per field: both fields collect their units in the same access
    // unit.
    access_unit_.Clear();
    if (!is_field(request.structure)) return EncodePicture(frame, request);
    // The request is a private copy, and the second field is derived from it afterwards, so both
    // fields get the halved duration.
    request.rate.duration >>= 1;
    if (const int error = EncodePicture(frame, request)) return error;
    return EncodePicture(frame, SecondFieldOf(request));
}

int CH264VidEncodeContext::EncodePicture(const CInputFrame& frame, const PICTURE_REQUEST& request) {
    // For a second field the access unit already holds the first one. If it grows from 5000 to
    // 8000 bytes, 8 * 3000 = 24000 bits are reported for this field.
    const size_t bytes_before = access_unit_.ByteCount();
    if (const int error = H264EncBeginPicture(request, frame.planes.Source(), core_.get(), frame.lookahead))
        return error;
    if (const int error = PutLeadingUnits(frame, request)) return error;
    if (const int error = PutSlices()) return error;
    const auto bits = static_cast<int64_t>(8 * (access_unit_.ByteCount() - bytes_before));
    if (const int error = H264EncEndPicture(core_.get(), request, result_, bits)) return error;
    // The filler must follow H264EncEndPicture, which determines the stuffing, and so its bytes
    // are not part of the reported bits.
    return params_.core.cbr && result_.stuffing_bits > 0 ? PutUnit(UnitCode::FillerData) : kSuccessful;
}

// The order is delimiter, parameter sets, SEI, and the slices follow from PutSlices. It runs once
// per field, so each field of a pair gets its own delimiter.
int CH264VidEncodeContext::PutLeadingUnits(const CInputFrame& frame, const PICTURE_REQUEST& request) {
    if (params_.access_unit_delimiters)
        if (const int error = PutUnit(UnitCode::AccessUnitDelimiter)) return error;
    // A first-pass context skips the sets, since its units never reach the cache.
    if (role_ == Role::Stream && AreParameterSetsDue(params_.header_repeat_mode, request))
        for (const UnitCode set : {UnitCode::SequenceParameterSet, UnitCode::PictureParameterSet})
            if (const int error = PutUnit(set, 0)) return error;
    if (params_.core.vui.pic_struct_present)
        if (const int error = PutTimingSei(frame, request)) return error;
    if (!params_.user_data_sei) return kSuccessful;
    static constexpr uint8_t kUserData[] = {'1', '2', '3', '4'};
    const std::span<const uint8_t> user_data = kUserData;
    // What is passed is the address of the span, not of the bytes. It stays valid because PutSei
    // writes the unit before it returns.
    return PutSei(UnitCode::UserDataSei, kParamUserData, &user_data);
}

// Delays count fields.
int CH264VidEncodeContext::PutTimingSei(const CInputFrame& frame, const PICTURE_REQUEST& request) {
    const bool is_idr = request.kind == ReferenceKind::Idr;
    // The buffering period has to precede the timing SEI that counts from it.
    if (is_idr) {
        const BufferingPeriod period;
        if (const int error = PutSei(UnitCode::BufferingPeriodSei, kParamBufferingPeriod, &period)) return error;
    }
    PictureTiming timing;
    // Subtracts an input number from a coding number, which relies on an IDR picture having the
    // same value for both. Three pictures after an IDR picture, the delay is 2 * 3 = 6.
    timing.cpb_removal_delay = 2 * static_cast<uint32_t>(coding_number_ - last_idr_input_number_);
    // In the coding order 0, 3, 1, 2, picture 3 has coding number 1 and gets 2 * (3 - 1 + 1) = 6.
    // B pictures keep the default delay.
    if (params_.core.bframes_present && request.type != PictureType::B)
        timing.dpb_output_delay = 2 * (frame.input_number - coding_number_ + 1);
    return PutSei(UnitCode::PictureTimingSei, kParamPictureTiming, &timing);
}

// The number of slices is not known beforehand; the core flags the last one in the unit's
// statistics. A failed unit and reaching kMaxSlices without that flag both end in
// kSliceUnitMissing.
int CH264VidEncodeContext::PutSlices() {
    for (int index = 0; index < kMaxSlices; ++index) {
        if (PutUnit(UnitCode::Slice, index) != kSuccessful) break;
        if (access_unit_.units().back().statistics.ends_picture) return kSuccessful;
    }
    return kSliceUnitMissing;
}

// The value must be in the core before the unit is requested, because the unit request itself
// carries only the code.
int CH264VidEncodeContext::PutSei(UnitCode code, EncoderParameter parameter, const void* value) {
    if (const int error = H264EncSetParameter(parameter, value, core_.get())) return error;
    return PutUnit(code);
}

// Appends the buffer before the core fills it, so even a failed call leaves an entry in the access
// unit. Clear removes it with the rest.
int CH264VidEncodeContext::PutUnit(UnitCode code, int slice_index) {
    NAL_UNIT_REQUEST request = params_.unit;
    request.code = code;
    request.slice_index = slice_index;
    return H264EncPutNalUnit(request, access_unit_.Append(), core_.get());
}

// Writes into a buffer of its own and leaves the access unit alone. The output is replaced even
// when an error is returned.
int CH264VidEncodeContext::WriteParameterSet(UnitCode code, bool start_code, std::vector<uint8_t>& bytes) {
    NAL_UNIT_BUFFER unit;
    const int error = H264EncPutNalUnit({.code = code, .start_code = start_code}, unit, core_.get());
    bytes = std::move(unit.data);
    return error;
}

int CH264VidEncodeContext::WriteSequenceParameterSet(std::vector<uint8_t>& unit) {
    return WriteParameterSet(UnitCode::SequenceParameterSet, params_.unit.start_code, unit);
}

int CH264VidEncodeContext::WritePictureParameterSet(std::vector<uint8_t>& unit) {
    return WriteParameterSet(UnitCode::PictureParameterSet, params_.unit.start_code, unit);
}

// Both sets are written without start codes, whatever the stream uses, since the record stores
// them by length. The output is untouched unless both succeed.
int CH264VidEncodeContext::BuildAvcConfigRecord(std::vector<uint8_t>& record) {
    std::vector<uint8_t> sps, pps;
    if (const int error = WriteParameterSet(UnitCode::SequenceParameterSet, false, sps)) return error;
    if (const int error = WriteParameterSet(UnitCode::PictureParameterSet, false, pps)) return error;
    record = MakeAvcConfigRecord(sps, pps);
    return kSuccessful;
}

}  // namespace encoder
