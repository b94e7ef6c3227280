/*
 * Implements the calls through which a program drives the encoder: open, set parameters, then for
 * each picture begin, put NAL units and end, and finally close. Between open and close, calls pass
 * through run_guarded(), which turns a null instance or refused memory into an error code. The
 * in_picture flag enforces the order: begin_picture() sets it once everything has succeeded,
 * slices require it, and end_picture() clears it. A unit's payload is first written into the
 * instance's one bitstream buffer and then copied, with escapes, into the caller's unit, so an
 * instance can write only one unit at a time.
 */
#include "H264VidEncode/src/core/Encoder.h"

#include <algorithm>
#include <new>
#include <utility>

#include "H264VidEncode/src/bitstream/NalWriter.h"
#include "H264VidEncode/src/core/EncoderInstance.h"
#include "H264VidEncode/src/core/SliceEncoder.h"
#include "common/ErrorCodes.h"

namespace encoder {
namespace {

// Limits the halved offsets of the slice header; the filter doubles them, so its table index moves
// by at most 12.
constexpr int kMaxDeblockingOffset = 6;

// nal_ref_idc.
constexpr int kDisposable = 0;
constexpr int kReferencePriority = 2;
constexpr int kHighestPriority = 3;

// Sees the size after H264EncOpen() has rounded it down, so a side below 16 arrives as zero and is
// refused. Interlaced pictures need whole macroblock pairs: a height of 1088 passes, while 1080
// arrives as 1072, is no multiple of 32 and fails.
bool is_codable(const H264_ENCODER_CONFIG& config) {
    constexpr int kMaxSide = 1 << 14;
    const int width = config.geometry.coded_width;
    const int height = config.geometry.coded_height;
    return width > 0 && width <= kMaxSide && height > 0 && height <= kMaxSide &&
           (!config.interlaced() || height % (2 * kMbSize) == 0) && config.ref_frame_count > 0 &&
           config.slice_size >= 0;
}

// Null when the settings describe no stream or memory is refused.
H264_ENCODER_INSTANCE* CreateH264Encoder(const H264_ENCODER_CONFIG& config, const Allocator& allocator,
                                         bool simple_headers) {
    if (!is_codable(config)) return nullptr;
    try {
        // The smart pointer owns the instance until the end, so an exception in a later step frees
        // what has been built so far.
        auto instance = allocator.New<H264_ENCODER_INSTANCE>("CreateH264Encoder()");
        // The instance carries its own deleter, because H264EncClose() gets nothing but the raw
        // pointer.
        instance->release = instance.get_deleter();
        instance->coder = allocator.New<PICTURE_CODER>("create_picture_coder()", config, simple_headers, allocator);

        // Three times the size of the raw picture.
        const size_t luma_samples = static_cast<size_t>(config.geometry.coded_width) * config.geometry.coded_height;
        // A raw picture has 3/2 bytes per luma sample, and three times that is 9/2. For 1920x1088
        // this makes 9,400,320 bytes.
        instance->bitstream = allocator.NewArrayForOverwrite<uint8_t>(luma_samples * 9 / 2, "CreateH264Encoder()");

        instance->rate_control =
            ratectrl_create(static_cast<int>(instance->coder->mb_records.size()), config.pass_mode);
        if (config.pass_mode == PassMode::SecondPass) {
            ratectrl_set_source(*instance->rate_control, config.second_pass_window, config.first_pass_read,
                                config.first_pass_reader);
        }
        // From here on the caller owns the instance and must hand it to H264EncClose().
        return instance.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DestroyH264Encoder(H264_ENCODER_INSTANCE* instance) {
    // The deleter is copied out first, since the original lies inside the object it is about to
    // destroy.
    const CallbackDeleter<H264_ENCODER_INSTANCE> release = instance->release;
    release(instance);
}

// Runs an operation on the instance and passes on its error code. Only std::bad_alloc is caught;
// changes that the operation made before the exception remain.
template <typename Operation>
int run_guarded(H264_ENCODER_INSTANCE* instance, const Operation& operation) {
    if (!instance) return kErrorNoInitialization;
    try {
        return operation(*instance);
    } catch (const std::bad_alloc&) {
        return kErrorInMemoryAllocation;
    }
}

int set_rate_control(RATE_CONTROL& rate_control, const RateControlParameter* parameter) {
    if (!parameter) return kErrorNullBuffer;
    if (parameter->action == RateControlParameter::Action::SetRate) {
        ratectrl_set_bitrate(rate_control, parameter->rate);
    } else {
        // Any action other than SetRate ends up here, and whatever is not SwitchOn switches rate
        // control off.
        ratectrl_set_active(rate_control, parameter->action == RateControlParameter::Action::SwitchOn);
    }
    return kSuccessful;
}

int set_deblocking_offsets(PICTURE_CODER& coder, const DeblockingOffsets* parameter) {
    // Null resets both offsets to zero.
    const DeblockingOffsets offsets = parameter ? *parameter : DeblockingOffsets{};
    for (int offset : {offsets.alpha, offsets.beta}) {
        if (offset < -kMaxDeblockingOffset || offset > kMaxDeblockingOffset) return kErrorInvalidDeblockingParameter;
    }
    // Reached only when both offsets are in range, so a refused call leaves the earlier values.
    // They are kept apart from coder.picture, whose own offsets go into the slice headers and the
    // filter of the picture in progress.
    coder.next_deblocking_offsets = offsets;
    return kSuccessful;
}

// Replaces the stored user data: null just clears it, and bytes beyond kMaxUserDataBytes are
// dropped without an error.
int set_user_data(H264_ENCODER_INSTANCE& instance, const std::span<const uint8_t>* bytes) {
    instance.user_data.clear();
    if (!bytes) return kSuccessful;
    for (uint8_t byte : bytes->first(std::min(bytes->size(), kMaxUserDataBytes))) instance.user_data.push_back(byte);
    return kSuccessful;
}

int set_reference_mark(PICTURE_CODER& coder, const ReferenceMark* parameter) {
    if (!parameter) return kErrorNullBuffer;
    return tag_reference_picture(coder.buffer.stores(), parameter->picture_key, parameter->mark)
               ? kSuccessful
               : kErrorPictureNotFound;
}

int begin_picture(H264_ENCODER_INSTANCE& instance, const PICTURE_REQUEST& request, const SOURCE_PICTURE& source,
                  const LOWRES_RESULT& lookahead) {
    if (request.slice_count < 1 || request.slice_count > kMaxSlices) return kErrorInvalidSliceCount;
    PICTURE_CODER& coder = *instance.coder;
    // Cleared before the preparation, so that a failure there leaves no picture open. A bad slice
    // count returns earlier and leaves the flag as it was.
    instance.in_picture = false;
    if (int error = prepare_picture(coder, source, request, lookahead)) return error;
    if (ratectrl_is_active(*instance.rate_control)) {
        ratectrl_picture_start(*instance.rate_control, request, lookahead,
                               coder.refresh.count_due(coder.picture.mb_count));
    }
    instance.in_picture = true;
    return kSuccessful;
}

int stuffing_bits(const RATE_CONTROL& rate_control) {
    return ratectrl_is_active(rate_control) ? ratectrl_get_stuffing_bits(rate_control) : 0;
}

// Closes the picture and collects its results. Rate control must learn the size of the access unit
// before the first-pass record and the stuffing are read, as both are asked of it afterwards.
int end_picture(H264_ENCODER_INSTANCE& instance, const PICTURE_REQUEST& request, PICTURE_RESULT& result,
                int64_t access_unit_bits) {
    // The exchange clears the flag even if a later step fails, so a picture cannot be ended twice.
    if (!std::exchange(instance.in_picture, false)) return kErrorInSequence;
    PICTURE_CODER& coder = *instance.coder;
    RATE_CONTROL& rate_control = *instance.rate_control;
    if (int error = finish_picture(coder, request, result.distortion)) return error;
    // Stays empty when rate control is off.
    result.first_pass_record = {};
    if (ratectrl_is_active(rate_control)) {
        if (int error = ratectrl_picture_end(rate_control, access_unit_bits)) return error;
        result.first_pass_record = ratectrl_first_pass_record(rate_control);
    }

    result.picture_counter = coder.sequence.picture_counter;
    result.reconstruction = read_only(coder.picture.recon);
    result.intra_cost = coder.picture.lookahead->frame.intra_cost;
    result.picture_cost = coder.picture.lookahead->frame.picture_cost;
    result.stuffing_bits = stuffing_bits(rate_control);
    return kSuccessful;
}

// Checks order and QP before coding a slice. Slices must come in sequence, starting at index 0,
// and none is accepted once the picture's macroblocks are used up.
int encode_slice_unit(H264_ENCODER_INSTANCE& instance, const NAL_UNIT_REQUEST& request, BIT_WRITER& bs,
                      SLICE_STATISTICS& statistics) {
    const CurrentPicture& picture = instance.coder->picture;
    if (!instance.in_picture) return kErrorInSequence;
    if (request.slice_index != picture.slices_coded || picture.next_mb_addr == picture.mb_count) {
        return kErrorInvalidSliceCount;
    }
    if (request.qp < 0 || request.qp > kMaxQp) return kErrorIllegalQuant;
    return encode_slice(*instance.coder, *instance.rate_control, request.qp, bs, statistics);
}

// Parameter sets and first slices may open an access unit, and take the long start code for that (H.264 B.1.2).
StartCode start_code_of(const NAL_UNIT_REQUEST& request) {
    if (!request.start_code) return StartCode::None;
    const bool is_parameter_set =
        request.code == UnitCode::SequenceParameterSet || request.code == UnitCode::PictureParameterSet;
    // Slice 0 gets four bytes and slice 1 three. The index is tested whatever the unit is, so an
    // SEI or delimiter requested with index 0 also gets the long form.
    return is_parameter_set || request.slice_index == 0 ? StartCode::Long : StartCode::Short;
}

NalHeader header_of(const NAL_UNIT_REQUEST& request, ReferenceKind kind) {
    const StartCode start_code = start_code_of(request);
    switch (request.code) {
        case UnitCode::SequenceParameterSet: return {NalType::SequenceParameterSet, kHighestPriority, start_code};
        case UnitCode::PictureParameterSet: return {NalType::PictureParameterSet, kHighestPriority, start_code};
        case UnitCode::AccessUnitDelimiter: return {NalType::AccessUnitDelimiter, kDisposable, start_code};
        case UnitCode::PictureTimingSei:
        case UnitCode::BufferingPeriodSei:
        case UnitCode::UserDataSei: return {NalType::Sei, kDisposable, start_code};
        default: break;
    }
    // What remains is a slice. H.264 demands a nal_ref_idc of zero for pictures that are not used
    // for reference and a nonzero one for IDR pictures.
    if (kind == ReferenceKind::Idr) return {NalType::IdrSlice, kHighestPriority, start_code};
    return {NalType::Slice, kind == ReferenceKind::NonReference ? kDisposable : kReferencePriority, start_code};
}

// Writes the payload without header or escapes. Only slices require an open picture; the delimiter
// and the picture timing SEI describe whatever coder.picture holds at the time.
int write_rbsp(H264_ENCODER_INSTANCE& instance, const NAL_UNIT_REQUEST& request, BIT_WRITER& bs,
               SLICE_STATISTICS& statistics) {
    const PICTURE_CODER& coder = *instance.coder;
    switch (request.code) {
        case UnitCode::SequenceParameterSet: write_seq_parameter_set(coder.sps, bs); break;
        case UnitCode::PictureParameterSet: write_pic_parameter_set(coder.pps, coder.sps, bs); break;
        case UnitCode::AccessUnitDelimiter: write_access_unit_delimiter(coder.picture.type, bs); break;
        case UnitCode::PictureTimingSei: write_picture_timing_sei(coder.sps, coder.picture.structure, bs); break;
        case UnitCode::BufferingPeriodSei: write_buffering_period_sei(coder.sps, bs); break;
        case UnitCode::UserDataSei: write_user_data_sei(instance.user_data, coder.pps, bs); break;
        default: return encode_slice_unit(instance, request, bs, statistics);
    }
    return kSuccessful;
}

// Filler has no bound, and nothing to escape, so it goes straight into the unit.
void put_filler_unit(RATE_CONTROL& rate_control, const NAL_UNIT_REQUEST& request, NAL_UNIT_BUFFER& unit) {
    // Bits are rounded up to whole bytes: 20 bits ask for 3 bytes of filler.
    write_filler_unit(start_code_of(request), (static_cast<size_t>(stuffing_bits(rate_control)) + 7) / 8, unit.data);
    // Rate control is charged for the whole unit. Those 3 bytes with a long start code, header and
    // trailing byte make 9 bytes, or 72 bits.
    if (ratectrl_is_active(rate_control)) ratectrl_add_filler(rate_control, static_cast<int>(8 * unit.data.size()));
}

int put_nal_unit(H264_ENCODER_INSTANCE& instance, const NAL_UNIT_REQUEST& request, NAL_UNIT_BUFFER& unit) {
    // Emptied first, so that a failed request does not leave the previous unit's bytes behind.
    unit.data.clear();
    unit.statistics = {};
    if (request.code == UnitCode::FillerData) {
        put_filler_unit(*instance.rate_control, request, unit);
        return kSuccessful;
    }
    BIT_WRITER bs;
    // The buffer is reused from its start for each unit, which works because write_nal_unit()
    // copies the payload before this call returns.
    bs_init(bs, instance.bitstream.span());
    if (int error = write_rbsp(instance, request, bs, unit.statistics)) return error;
    write_nal_unit(header_of(request, instance.coder->picture.marking.kind), bs.buffer.first(bs_bytes_written(bs)),
                   unit.data);
    return kSuccessful;
}

}  // namespace

int H264EncOpen(MemAllocCallback allocate, MemFreeCallback release, const H264_ENC_PARAMS& params,
                H264_ENCODER_INSTANCE*& instance, bool simple_headers) {
    H264_ENCODER_CONFIG config = params;
    // Sizes are rounded down to whole macroblocks, so up to 15 columns and rows at the edges are
    // not coded. This happens on a copy; the caller's parameters stay unchanged.
    config.geometry.coded_width -= config.geometry.coded_width % kMbSize;
    config.geometry.coded_height -= config.geometry.coded_height % kMbSize;
    instance = CreateH264Encoder(config, Allocator(allocate, release), simple_headers);
    // Refused settings and refused memory give the same error, and `instance` is null in both
    // cases.
    return instance ? kSuccessful : kErrorUndefined;
}

int H264EncClose(H264_ENCODER_INSTANCE* instance) {
    if (!instance) return kErrorNoInitialization;
    DestroyH264Encoder(instance);
    return kSuccessful;
}

// The code decides what `value` points to, and the casts rely on the caller to match them. Null
// means a reset for deblocking offsets and user data, but is an error for rate control and
// reference marks.
int H264EncSetParameter(int code, const void* value, H264_ENCODER_INSTANCE* instance) {
    return run_guarded(instance, [&](H264_ENCODER_INSTANCE& self) {
        switch (code) {
            case kParamRateControl:
                return set_rate_control(*self.rate_control, static_cast<const RateControlParameter*>(value));
            case kParamDeblockingOffsets:
                return set_deblocking_offsets(*self.coder, static_cast<const DeblockingOffsets*>(value));
            case kParamUserData: return set_user_data(self, static_cast<const std::span<const uint8_t>*>(value));
            // These two are accepted but change nothing; their SEI messages are requested as NAL
            // units instead.
            case kParamBufferingPeriod:
            case kParamPictureTiming: return kSuccessful;
            case kParamReferenceMark: return set_reference_mark(*self.coder, static_cast<const ReferenceMark*>(value));
            default: return kErrorUnsupportedParamType;
        }
    });
}

int H264EncBeginPicture(const PICTURE_REQUEST& request, const SOURCE_PICTURE& source, H264_ENCODER_INSTANCE* instance,
                        const LOWRES_RESULT& lookahead) {
    return run_guarded(instance, [&](auto& self) { return begin_picture(self, request, source, lookahead); });
}

// Filler requests go through here too and do not need an open picture, so they can follow
// H264EncEndPicture(), which reports the stuffing bits.
int H264EncPutNalUnit(const NAL_UNIT_REQUEST& request, NAL_UNIT_BUFFER& unit, H264_ENCODER_INSTANCE* instance) {
    return run_guarded(instance, [&](auto& self) { return put_nal_unit(self, request, unit); });
}

int H264EncEndPicture(H264_ENCODER_INSTANCE* instance, const PICTURE_REQUEST& request, PICTURE_RESULT& result,
                      int64_t access_unit_bits) {
    return run_guarded(instance, [&](auto& self) { return end_picture(self, request, result, access_unit_bits); });
}

}  // namespace encoder
