/*
 * Moves pictures from the input pin into a bounded queue, and coded data, reconstructions and pass
 * records out to their receivers. A fetched picture gets an input number and its times, waits in
 * the queue to be scheduled and coded, and then returns to a free list for reuse. Results pile up
 * in two separate queues, one in coding order and one in display order, until DeliverOutputs is
 * given a limit below which the pictures are complete. First-pass records are kept inside the
 * queued frames, so they can be read only until ReleaseInputFrames recycles the frame.
 */
#include "H264VidEncode/src/object/FrameCache.h"

#include <algorithm>
#include <utility>

#include "common/ErrorCodes.h"

namespace encoder {
namespace {

// One run of B pictures and its anchor, the second pass's lead, and room for the next run, for which a picture at a
// scene cut has to wait.
size_t QueueLimit(const CH264VidEncParams& params) {
    // With 3 B pictures and no second-pass window the limit is 5 + 3 + 1 = 9; a window of 10
    // raises it to 19. A negative window counts as 0.
    constexpr size_t kExtraQueueDepth = 5;
    static_assert(kExtraQueueDepth >= kMaxBFrames + 2);
    return kExtraQueueDepth + params.gop.bframe_count + 1 + std::max(params.core.second_pass_window, 0);
}

template <typename Entry>
void FitMap(std::vector<Entry>& map, size_t macroblocks) {
    // Leaves a map either empty or with exactly one entry per macroblock. For 8160 macroblocks,
    // 8159 entries are discarded and 9000 are cut to 8160.
    map.resize(map.size() < macroblocks ? 0 : macroblocks);
}

void PushOrDrop(COutStrmPin2* pin, BufferElemPtr element) {
    if (pin && element) pin->Push(std::move(element));
}

}  // namespace

// Keeps a reference to the settings, which must outlive the cache, but fixes the queue limit here.
CH264VidEncFrameCache::CH264VidEncFrameCache(const CH264VidEncParams& params, size_t lookahead_size)
    : params_(params), lookahead_size_(lookahead_size), queue_limit_(QueueLimit(params)) {}

int CH264VidEncFrameCache::FetchInputFrame() {
    // A full queue is no error. The pin is not asked whether it is drained either, so the end of
    // the stream is noticed only by a fetch that finds room.
    if (!input_pin_ || input_queue_.size() >= queue_limit_) return kSuccessful;
    if (input_pin_->GetQueuedCount() > 0) {
        // Before the pop: if memory runs out, the picture is still in the pin.
        if (free_frames_.empty()) free_frames_.emplace_back(params_.core.geometry, lookahead_size_);
        BufferElemPtr element = input_pin_->Pop();
        // The element is rejected before TakePicture, so it uses up no input number and a pending
        // rate change waits for the next good picture.
        if (element->GetData().size() < PackedPictureSize(params_.frame_size.width, params_.frame_size.height))
            return kErrorInvalidInputBufferSize;
        TakePicture(*element, free_frames_.back());
        // Splicing moves the list node itself, so the picture is not copied and pointers to other
        // queued frames stay valid.
        input_queue_.splice(input_queue_.end(), free_frames_, std::prev(free_frames_.end()));
        input_pin_->FreeBuffer(std::move(element));
    }
    // Checked after the pop, so the fetch that takes the last picture can already report the end.
    end_of_stream_ |= input_pin_->IsDrained();
    return kSuccessful;
}

void CH264VidEncFrameCache::TakePicture(CBufferElem& element, CInputFrame& frame) {
    frame.input_number = input_end_++;
    frame.planes.CopyInputPlanes(element.GetData().data(), params_.frame_size);
    // The attachment is moved out, as the element goes back to the pin afterwards. Without one,
    // the defaults apply.
    frame.description = element.GetAttachment() ? std::move(*element.GetAttachment()) : CH264VidEncDescImpl{};
    FitMap(frame.description.macroblock_bytes, lookahead_size_);
    FitMap(frame.description.macroblock_words, lookahead_size_);
    StampTime(frame);
    // The frame may be a recycled one. Its old coding number, estimate and record must go, or the
    // searches and Read would take them for those of the new picture.
    frame.side = {};
    frame.side.rate_change = std::exchange(pending_rate_, std::nullopt);
}

void CH264VidEncFrameCache::StampTime(CInputFrame& frame) {
    int64_t& time = frame.description.presentation_time;
    frame.duration = static_cast<int32_t>(params_.core.vui.picture_duration);
    // A missing time is continued from the previous one, and a usable one sets the duration. After
    // 3000, an input time of 6003 gives a duration of 3003, while -1 or a repeated 3000 gives 6000
    // with a default duration of 3000. The first picture has no predecessor, so it keeps the
    // default duration and a negative time becomes 0.
    if (!previous_time_)
        time = std::max<int64_t>(time, 0);
    else if (time >= 0 && static_cast<int32_t>(time - *previous_time_) != 0)
        frame.duration = static_cast<int32_t>(time - *previous_time_);
    else
        time = *previous_time_ + frame.duration;
    // Holds the corrected time, so several missing times in a row still advance.
    previous_time_ = time;
    // With B pictures, decoding runs one picture ahead of display.
    frame.decode_time = time - (params_.core.bframes_present ? frame.duration : 0);
}

CInputFrame* CH264VidEncFrameCache::FindInputFrame(int input_number) {
    const auto frame = std::ranges::find(input_queue_, input_number, &CInputFrame::input_number);
    return frame == input_queue_.end() ? nullptr : &*frame;
}

// Also null for a picture that is queued but has not been given this coding number yet.
CInputFrame* CH264VidEncFrameCache::FindInputFrameByCodingNumber(int coding_number) {
    for (CInputFrame& frame : input_queue_)
        if (frame.side.coding_number == coding_number) return &frame;
    return nullptr;
}

int CH264VidEncFrameCache::GetAvailableFrameCount() const {
    return static_cast<int>(input_queue_.size()) + (input_pin_ ? input_pin_->GetQueuedCount() : 0);
}

// Does not sort, so elements must be added in coding order.
void CH264VidEncFrameCache::AddBitstreamResults(BufferElemPtr coded_data, int coding_number) {
    results_.push_back({std::move(coded_data), coding_number});
}

// Pictures come in coding order and are sorted in here: 0, 3, 1, 2 is stored as 0, 1, 2, 3.
void CH264VidEncFrameCache::AddOutputFrame(COutputFrame output) {
    const auto place = std::ranges::upper_bound(outputs_, output.input_number, {}, &COutputFrame::input_number);
    outputs_.insert(place, std::move(output));
}

// The queue is in input order, so it is enough to look at the front. Pointers to a released frame
// must no longer be used, as the next fetch may refill it.
void CH264VidEncFrameCache::ReleaseInputFrames(int limit) {
    while (!input_queue_.empty() && input_queue_.front().input_number < limit)
        free_frames_.splice(free_frames_.end(), input_queue_, input_queue_.begin());
}

// One limit serves both numberings, because the pictures with input numbers below it are then
// exactly those with coding numbers below it. In the order 0, 3, 1, 2 it goes from 1 straight to
// 4.
void CH264VidEncFrameCache::DeliverOutputs(int limit) {
    for (; !outputs_.empty() && outputs_.front().input_number < limit; outputs_.pop_front()) {
        COutputFrame& output = outputs_.front();
        PushOrDrop(picture_pin_, std::move(output.reconstruction));
        // The stream is whole without its records, so a store that fails does not stop it.
        if (pass_writer_) pass_writer_->Write(output.input_number, output.pass_data);
    }
    // One picture may have several elements here, which leave in the order in which they were
    // added.
    for (; !results_.empty() && results_.front().coding_number < limit; results_.pop_front())
        PushOrDrop(results_pin_, std::move(results_.front().element));
}

int CH264VidEncFrameCache::Open(MultipassAccess) { return kSuccessful; }

int CH264VidEncFrameCache::Write(int number, std::span<const uint8_t> record) {
    CInputFrame* frame = FindInputFrame(number);
    if (!frame) return kErrorInputFrameNotAvailable;
    // The cut to kMaxMultipassRecord bounds what Read later copies out.
    record = record.first(std::min<size_t>(record.size(), kMaxMultipassRecord));
    frame->side.pass_data.emplace(record.begin(), record.end());
    return kSuccessful;
}

// Tells the end from a delay: a missing picture after the end of the stream gives success with a
// size of -1, while a picture or record that is still to come gives kErrorInputFrameNotAvailable.
// The buffer needs room for kMaxMultipassRecord bytes, as its size is not passed in.
int CH264VidEncFrameCache::Read(int number, int32_t& size, uint8_t* buffer) {
    size = -1;
    const CInputFrame* frame = FindInputFrame(number);
    if (!frame && end_of_stream_) return kSuccessful;
    if (!frame || !frame->side.pass_data) return kErrorInputFrameNotAvailable;
    std::ranges::copy(*frame->side.pass_data, buffer);
    size = static_cast<int32_t>(frame->side.pass_data->size());
    return kSuccessful;
}

// Results that have not been delivered are dropped. The pins, the input count and the
// end-of-stream flag stay as they are.
int CH264VidEncFrameCache::Close() {
    input_queue_.clear();
    free_frames_.clear();
    results_.clear();
    outputs_.clear();
    return kSuccessful;
}

}  // namespace encoder
