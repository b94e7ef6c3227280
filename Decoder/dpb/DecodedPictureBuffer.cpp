#include "Decoder/dpb/DecodedPictureBuffer.h"

#include <algorithm>
#include <new>

#include "common/LevelLimits.h"

namespace decoder {
namespace {

constexpr uint32_t kMaxDpbFrames = 16;
constexpr int kWorkingStores = 3;  // Beside the references: the frame being decoded and two on their way out.
constexpr int kSpareStores = 15;
constexpr int kBacklogTolerance = 4;

// 0 for a level that is not known.
uint32_t MaxDpbMbs(const DECODER_SPS_STRUCTURE& sps) {
    constexpr int kLevel4 = 40, kLevel42 = 42, kLevel52 = 52, kLevel6 = 60, kLevel62 = 62;
    // Levels beyond those of the shared table, whose rows the encoder chooses from (Table A-1).
    if (sps.level_idc == kLevel52) return 184'320;
    if (sps.level_idc >= kLevel6 && sps.level_idc <= kLevel62) return 696'320;
    // Level 4.2 got its larger buffer only with the High profile.
    const int level = sps.level_idc == kLevel42 && sps.profile_idc != kProfileHigh ? kLevel4 : sps.level_idc;
    const h264::LevelLimits* limits = h264::FindLevelLimits(level);
    return limits ? limits->maxDpbMbs : 0;
}

}  // namespace

DpbSize ComputeDPBSize(const DECODER_SPS_STRUCTURE& sps) {
    uint32_t frames = std::min(MaxDpbMbs(sps) / sps.geometry.FrameSizeInMbs(), kMaxDpbFrames);
    if (sps.max_dec_frame_buffering) frames = std::min(frames, std::max(*sps.max_dec_frame_buffering, uint32_t{1}));
    // A stream may reorder by its whole buffer, since a frame that is shown at once needs no place in it (C.4.5.3).
    // Without bitstream_restriction_flag, max_num_reorder_frames is taken to be MaxDpbFrames (E.2.1).
    const uint32_t reorder = sps.max_dec_frame_buffering ? sps.max_num_reorder_frames : frames;
    if (frames != 0 && reorder >= frames) ++frames;

    DpbSize size;
    size.num_ref_frames = sps.num_ref_frames;
    size.dpb_frames = static_cast<int>(frames);
    size.base_store_count = sps.num_ref_frames + kWorkingStores;
    size.max_store_count =
        std::min(std::max(2 * sps.num_ref_frames, size.dpb_frames + 1) + kSpareStores, kMaxFrameStores);
    return size;
}

void DecodedPictureBuffer::Reset(const DECODER_SPS_STRUCTURE& sps) {
    Activate(sps);
    UnmarkAllReferences();
    // A store kept from the last stream is filled again, as a new one is, so that a lost macroblock or reference shows
    // nothing of that stream.
    for (DECODER_FRAME_STORE& store : stores_) {
        store.output = OutputState::Done;
        store.blank = true;
    }
    queued_ = 0;
    // A stream may use fewer stores than it may need, so they are filled as they are first claimed.
    while (stores_.size() < size_.base_store_count) stores_.AddBlankFrame();
}

DECODER_FRAME_STORE* DecodedPictureBuffer::FindFreeFrameStore() {
    for (DECODER_FRAME_STORE& store : stores_)
        if (store.IsFree()) return &store;
    if (stores_.size() >= size_.max_store_count) return nullptr;
    try {
        return &stores_.AddBlankFrame();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

DECODER_FRAME_STORE* DecodedPictureBuffer::ClaimFrameStore() {
    DECODER_FRAME_STORE* store = FindFreeFrameStore();
    if (!store) return nullptr;
    stores_.FillBlank(*store);
    static_cast<ReferenceState&>(*store) = {};
    store->decode_index = picture_counter_++ % kDecodeIndexLimit;
    return store;
}

void DecodedPictureBuffer::UnmarkAllReferences() {
    for (DECODER_FRAME_STORE& store : stores_) store.short_term_marks = store.long_term_marks = 0;
}

DECODER_FRAME_STORE* DecodedPictureBuffer::EarliestIn(OutputState state) {
    DECODER_FRAME_STORE* earliest = nullptr;
    for (DECODER_FRAME_STORE& store : stores_)
        if (store.output == state && (!earliest || store.order.PicOrderCnt() < earliest->order.PicOrderCnt()))
            earliest = &store;
    return earliest;
}

int DecodedPictureBuffer::CountAwaitingOutput() const {
    return static_cast<int>(std::count_if(stores_.begin(), stores_.end(),
                                          [](const auto& store) { return store.output != OutputState::Done; }));
}

bool DecodedPictureBuffer::IsBacklogged() const {
    return CountAwaitingOutput() > std::max(size_.dpb_frames, size_.num_ref_frames) + kBacklogTolerance;
}

// The frame still being decoded counts as waiting, and holds back the frames that follow it in output order.
bool DecodedPictureBuffer::IsBumpingDue() {
    const DECODER_FRAME_STORE* waiting = EarliestIn(OutputState::Waiting);
    if (!waiting || CountAwaitingOutput() < size_.dpb_frames) return false;
    const DECODER_FRAME_STORE* current = EarliestIn(OutputState::Decoding);
    return !current || waiting->order.PicOrderCnt() <= current->order.PicOrderCnt() || IsBacklogged();
}

void DecodedPictureBuffer::BumpOnePicture() {
    DECODER_FRAME_STORE& store = *EarliestIn(OutputState::Waiting);
    store.output = OutputState::Queued;
    output_order_[queued_++] = static_cast<uint8_t>(store.index);
}

void DecodedPictureBuffer::QueueWaitingFrames() {
    while (EarliestIn(OutputState::Waiting)) BumpOnePicture();
}

DECODER_FRAME_STORE* DecodedPictureBuffer::TakeQueued() {
    if (queued_ == 0) return nullptr;
    DECODER_FRAME_STORE& store = stores_[output_order_.front()];
    std::shift_left(output_order_.begin(), output_order_.end(), 1);
    --queued_;
    store.output = OutputState::Done;
    return &store;
}

DECODER_FRAME_STORE* DecodedPictureBuffer::SelectOutputPicture() {
    if (queued_ == 0 && IsBumpingDue()) BumpOnePicture();
    return TakeQueued();
}

DECODER_FRAME_STORE* DecodedPictureBuffer::FlushOnePicture() {
    if (queued_ == 0 && EarliestIn(OutputState::Waiting)) BumpOnePicture();
    return TakeQueued();
}

}  // namespace decoder
