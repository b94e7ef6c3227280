// The context's life, and the way of one access unit from the cache and back to it.
#include "H264VidEncode/src/object/EncodeContext.h"

#include <algorithm>
#include <cstdio>

#include "H264VidEncode/src/lookahead/LowResFrame.h"
#include "common/ErrorCodes.h"

namespace encoder {
namespace {

// Guesses the sizes of a new scene's first two pictures from their look-ahead costs alone.
SceneEstimate EstimateScene(const LOWRES_FRAME_INFO& first, const LOWRES_FRAME_INFO& second, int complexity_mode) {
    constexpr int kQp = 26;
    // The better modes get more out of a bit.
    constexpr int64_t kCostPerByte[kMaxComplexityMode + 1] = {23, 24, 25, 26, 28};
    // The mode indexes the table, so it has to lie between 0 and kMaxComplexityMode. A cost of
    // 2800 gives 8 * 2800 / 28 = 800 bits in mode 4 and 973 in mode 0. The product is formed in 64
    // bits and narrowed only after the division.
    const auto bits = [&](int64_t cost) { return static_cast<int32_t>(8 * cost / kCostPerByte[complexity_mode]); };
    return {.i_bits = bits(first.picture_cost),
            .i_cost = 2 * first.picture_cost,
            .i_qp = kQp,
            .p_bits = bits(second.picture_cost),
            .p_cost = 2 * second.picture_cost,
            .p_intra_cost = 2 * second.intra_cost,
            .p_qp = kQp};
}

// The type alone does not show an IDR picture; KeyFlagsOf reports that from the reference kind.
SamplePictureType SampleTypeOf(PictureType type) {
    if (type == PictureType::I) return SamplePictureType::I;
    return type == PictureType::P ? SamplePictureType::P : SamplePictureType::B;
}

// kKeyIdr and kKeyMarked can be set together. kKeyAnchor stands for a reference picture that has
// neither, so a plain P reference yields kKeyAnchor alone, and a non-reference picture yields 0.
uint32_t KeyFlagsOf(const PICTURE_REQUEST& request) {
    if (request.kind == ReferenceKind::NonReference) return 0;
    uint32_t flags = 0;
    if (request.kind == ReferenceKind::Idr) flags |= kKeyIdr;
    if (request.long_term) flags |= kKeyMarked;
    return flags != 0 ? flags : kKeyAnchor;
}

}  // namespace

// Works on a copy of the core settings, because params_ is a shared, constant reference and the
// pass mode and reader belong to this context alone. The rate goes in last, since SetRate needs
// the opened core.
int CH264VidEncodeContext::Start(PassMode pass_mode, CMultipassDataAccessor* first_pass_reader, bool simple_headers) {
    H264_ENC_PARAMS settings = params_.core;
    settings.pass_mode = pass_mode;
    settings.first_pass_read = first_pass_reader ? CMultipassDataAccessor::Read : nullptr;
    settings.first_pass_reader = first_pass_reader;
    H264_ENCODER_INSTANCE* core = nullptr;
    if (const int error = H264EncOpen(nullptr, nullptr, settings, core, simple_headers)) return error;
    // Ownership passes to core_ only once the open has succeeded.
    core_.reset(core);
    estimates_scenes_ = params_.rate.bit_rate > 0 || role_ == Role::FirstPassOnly;
    output_reserve_ = settings.output_reserve;
    return SetRate(params_.rate);
}

// Used both by Start and, in mid-stream, for a rate change that travels with a picture. Whatever
// code the core returns, the caller sees kErrorUnsupportedBitrate.
int CH264VidEncodeContext::SetRate(const ENC_RATE_RECORD& rate) {
    const RateControlParameter parameter{.rate = rate};
    return H264EncSetParameter(kParamRateControl, &parameter, core_.get()) ? kErrorUnsupportedBitrate : kSuccessful;
}

int CH264VidEncodeContext::SetReferenceMark(const ReferenceMark& mark) {
    return H264EncSetParameter(kParamReferenceMark, &mark, core_.get());
}

// Up to the request, an early return leaves the counters as they were, so after kPictureNotReady
// the same call can be repeated once more input is scheduled. From there on any error is stored in
// failure_ and returned by each later call.
int CH264VidEncodeContext::EncodeAccessUnit(CH264VidEncFrameCache& cache, const CH264VidEncGopState& gop) {
    if (failure_) return failure_;
    CInputFrame* frame = cache.FindInputFrameByCodingNumber(coding_number_);
    if (!frame) return kPictureNotReady;

    // Pictures are decoded at the pace at which they came in, whatever their order.
    const int64_t decode_time = cache.FindInputFrame(coding_number_)->decode_time;
    // Decode times must rise strictly and may not pass the picture's own display time. With B
    // pictures, a spacing of 40 and coding order 0, 3, 1, 2, the decode times are -40, 0, 40, 80
    // against display times 0, 120, 40, 80, so equality has to be allowed. For the first picture
    // last_decode_time_ is empty, and the first comparison is false.
    if (decode_time <= last_decode_time_ || decode_time > frame->description.presentation_time)
        return kErrorTimestampValue;
    // Has to come before MakeRequest, which copies the estimate out of the frame.
    if (!PrepareRateInfo(cache, *frame)) return kPictureNotReady;
    if (params_.core.multi_threading && params_.core.slice_size == 0) {
        std::fputs("Multi-threading not supported on this platform", stdout);
        return kErrorInMemoryAllocation;
    }

    const PICTURE_REQUEST request = MakeRequest(*frame, decode_time, gop.GetBFrames());
    // Set before coding, because the timing SEI of the IDR picture itself already counts from this
    // number.
    if (request.kind == ReferenceKind::Idr) last_idr_input_number_ = frame->input_number;
    failure_ = kErrorInMemoryAllocation;  // what remains if an exception leaves from here on
    if (const int error = EncodeFrameOrFields(*frame, request)) return failure_ = error;
    // A first-pass context leaves only its record in the frame, where the second pass finds it
    // through the cache's Read.
    if (role_ == Role::Stream)
        HandOver(cache, *frame, request);
    else
        cache.Write(frame->input_number, result_.first_pass_record);
    // Cleared only after the results are handed over, so an exception during the hand-over is
    // final as well.
    failure_ = kSuccessful;

    last_decode_time_ = decode_time;
    highest_input_number_ = std::max(highest_input_number_, frame->input_number);
    // Coding number n equals the highest input number exactly when pictures 0 to n are all coded.
    // In the order 0, 3, 1, 2 the count becomes 1 after picture 0, stays there for pictures 3 and
    // 1, and jumps to 4 after picture 2. Picture 3 thus remains below no limit until its decode
    // time has been used for coding number 3.
    if (coding_number_++ == highest_input_number_) complete_count_ = coding_number_;
    return kSuccessful;
}

// At a scene cut rate control's experience is worthless, whatever type the cut is coded as, so it gets an estimate
// that covers the next picture too. A cut that the estimate undersizes is still held below the largest sample by the
// picture's ceiling. False while the next picture is still to come.
bool CH264VidEncodeContext::PrepareRateInfo(CH264VidEncFrameCache& cache, CInputFrame& frame) const {
    if (!lowres_get_gop_info(frame.lookahead).scene_cut || !estimates_scenes_) return true;
    // The last few pictures make do with experience. The first picture has none, and would get the coarsest QP.
    if (cache.IsEndOfStream() && coding_number_ > 0) return true;
    const CInputFrame* next = cache.FindInputFrameByCodingNumber(coding_number_ + 1);
    // Reached only for the first picture. If the stream ends with no successor, the picture stands
    // in for its own, as waiting would never end.
    if (!next && cache.IsEndOfStream()) next = &frame;
    if (!next) return false;
    frame.side.rate_info = EstimateScene(lowres_get_frame_info(frame.lookahead), lowres_get_frame_info(next->lookahead),
                                         params_.complexity_mode);
    return true;
}

// Merges three sources: the defaults in params_.picture, the place that the look-ahead chose, and
// the wishes attached to the input. Later assignments override the defaults.
PICTURE_REQUEST CH264VidEncodeContext::MakeRequest(const CInputFrame& frame, int64_t decode_time, int bframes) const {
    const LOWRES_GOP_INFO& place = lowres_get_gop_info(frame.lookahead);
    const CH264VidEncDescImpl& wishes = frame.description;

    PICTURE_REQUEST request = params_.picture;
    request.type = place.type;
    request.structure = place.structure;
    request.poc = place.poc;
    request.kind = place.kind;
    // A wish for long-term marking is ignored for a picture that is not kept as a reference.
    request.long_term = place.kind != ReferenceKind::NonReference && (wishes.key_flags & kKeyMarked);
    request.select_references = wishes.user_byte != 0;
    // HandOver reads the decode time back from this key.
    request.picture_key = decode_time;
    request.reference_limit = params_.core.ref_frame_count;
    // Nothing predicts from a non-reference picture, so its deblocking matters only if the
    // reconstruction is output.
    request.deblock_non_reference = params_.picture_output;
    request.refresh_periods = wishes.macroblock_words;
    // The duration is that of the whole frame; EncodeFrameOrFields halves it for fields.
    request.rate = {.duration = frame.duration,
                    .scene_cut = place.scene_cut,
                    .estimate = frame.side.rate_info.value_or(SceneEstimate{}),
                    .key_frame_period = params_.gop.IntraPeriod(),
                    .bframe_count = bframes,
                    .qp_offsets = wishes.macroblock_bytes};
    return request;
}

void CH264VidEncodeContext::HandOver(CH264VidEncFrameCache& cache, const CInputFrame& frame,
                                     const PICTURE_REQUEST& request) const {
    // Builds a fresh description for each element, since attaching gives it away.
    const auto described = [&](BufferElemPtr element, size_t data_size) {
        auto description = std::make_unique<CH264VidEncDescImpl>();
        description->picture_number = frame.input_number;
        description->picture_type = SampleTypeOf(request.type);
        description->key_flags = KeyFlagsOf(request);
        description->presentation_time = frame.description.presentation_time;
        description->decode_time = request.picture_key;
        description->data_size = static_cast<uint32_t>(data_size);
        if (request.measure_quality) description->distortion = result_.distortion;
        description->macroblock_counts = access_unit_.CountMacroblocks();
        element->Attach(std::move(description));
        return element;
    };

    if (params_.IsLengthPrefixed()) {
        BufferElemPtr element = MakeLengthPrefixedElement(access_unit_, output_reserve_);
        // Read before the call below, because the element is moved in the same argument list.
        const size_t size = element->GetData().size();
        cache.AddBitstreamResults(described(std::move(element), size), coding_number_);
    } else {
        // The units share one coding number, so DeliverOutputs lets them go together.
        for (const NAL_UNIT_BUFFER& unit : access_unit_.units())
            cache.AddBitstreamResults(MakeUnitElement(unit, output_reserve_), coding_number_);
    }

    COutputFrame output;
    output.input_number = frame.input_number;
    // The size in this description is that of the coded data, not of the reconstructed samples.
    if (params_.picture_output)
        output.reconstruction = described(MakePictureElement(result_.reconstruction), access_unit_.ByteCount());
    output.pass_data.assign(result_.first_pass_record.begin(), result_.first_pass_record.end());
    cache.AddOutputFrame(std::move(output));
}

}  // namespace encoder
