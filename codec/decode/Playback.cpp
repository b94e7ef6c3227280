#include "codec/decode/Playback.h"

#include <utility>

#include "common/ErrorCodes.h"

namespace codec {

void Playback::Reset() {
    feeding_ = Feeding::Undecided;
    heldFailures_.clear();
    waiting_.Clear();
    nextSequence_.clear();
}

int Playback::DecodeStream(ByteSpan input, BD_BufferStatus_t& inputStatus) {
    if (!input.data()) {
        if (int error = Drain()) return error;
        return decoder_.HasPicture() ? kSuccessful : TakeHeldFailure();
    }
    if (feeding_ == Feeding::Undecided)
        feeding_ = inputStatus == BD_BufferStatus_t::WholeSample ? Feeding::WholeSamples : Feeding::Chunks;

    const BD_BufferStatus_t offered = inputStatus;
    const int error = feeding_ == Feeding::Chunks ? TakeChunk(input, inputStatus) : TakeSample(input, inputStatus);
    // A refusal reaches the host through the input's status, which a call that fails leaves as the host set it: the
    // host would take the input for consumed, and go on without it. A chunk's status is always this call's; a sample
    // offered with the status of a refusal is refused for that, not by this call.
    const bool refused = inputStatus == BD_BufferStatus_t::InputRefused &&
                         (feeding_ == Feeding::Chunks || offered != BD_BufferStatus_t::InputRefused);
    if (refused) {
        if (error != kSuccessful && heldFailures_.size() < kMostHeldFailures) heldFailures_.push_back(error);
        return kSuccessful;
    }
    if (error != kSuccessful) return error;
    // A good picture goes first; the failure keeps.
    if (!decoder_.Exists() || decoder_.HasPicture()) return kSuccessful;
    if (!heldFailures_.empty()) return TakeHeldFailure();
    return decoder_.CollectWorkerFailure();
}

int Playback::TakeHeldFailure() {
    if (heldFailures_.empty()) return kSuccessful;
    const int error = heldFailures_.front();
    heldFailures_.pop_front();
    return error;
}

int Playback::TakeSample(ByteSpan sample, BD_BufferStatus_t& status) {
    if (status != BD_BufferStatus_t::WholeSample) return kErrorInvalidStreamingMode;
    // A slice of an earlier sample that failed on a worker is not this sample's to answer for.
    if (decoder_.Exists() && heldFailures_.size() < kMostHeldFailures)
        if (int error = decoder_.CollectWorkerFailure()) heldFailures_.push_back(error);
    if (!sample.empty() && FindStartCode(sample, 0) == sample.size()) return kErrorInBitstream;
    if (waiting_.Used() > StreamBuffer::kCapacity) {
        status = BD_BufferStatus_t::InputRefused;
    } else {
        waiting_.Append(sample);
    }

    // One call answers for the whole sample, so it goes on past a unit that fails.
    int firstError = kSuccessful;
    while (const int error = DecodeUntilPicture(true))
        if (firstError == kSuccessful) firstError = error;
    return firstError;
}

int Playback::TakeChunk(ByteSpan chunk, BD_BufferStatus_t& status) {
    constexpr size_t kCapacity = StreamBuffer::kCapacity;
    status = BD_BufferStatus_t::InputRefused;
    if (chunk.size() > kCapacity) return kSuccessful;
    // A chunk that finds no room works on what waits, so that there is room when the host offers it again.
    if (waiting_.Used() + chunk.size() > kCapacity) {
        if (int error = DecodeUntilPicture(false)) return error;
        if (decoder_.HasPicture()) return kSuccessful;
        // Only a unit that is still arriving waits now, which may take the buffer to twice its limit. One larger than
        // that could never end within it, and goes to the decoder as it is.
        if (waiting_.Used() + chunk.size() > 2 * kCapacity) return DecodeUntilPicture(true);
    }
    waiting_.Append(chunk);
    const int error = DecodeUntilPicture(false);
    status = decoder_.HasPicture() ? BD_BufferStatus_t::InputTaken : BD_BufferStatus_t::NeedsInput;
    return error;
}

int Playback::Drain() {
    if (int error = DecodeUntilPicture(true)) return error;
    return decoder_.HasPicture() ? kSuccessful : EndSequence();
}

// Each call brings out one more of the pictures that the decoder holds back.
int Playback::EndSequence() {
    if (!decoder_.Exists()) return kSuccessful;
    if (int error = decoder_.Flush()) return error;
    return decoder_.HasPicture() ? kSuccessful : decoder_.CollectWorkerFailure();
}

int Playback::ChangeSequence() {
    const int ended = EndSequence();
    if (decoder_.HasPicture()) return ended;
    const std::vector<uint8_t> sps = std::exchange(nextSequence_, {});
    size_t offset = 0;
    const std::optional<NalUnitSpan> unit = FindNextNalUnit(sps, offset);
    const int started = unit ? decoder_.Start(*unit, withWorkers_) : kErrorInBitstream;
    return ended != kSuccessful ? ended : started;
}

int Playback::DecodeUntilPicture(bool complete) {
    while (!decoder_.HasPicture()) {
        if (!nextSequence_.empty()) {
            if (int error = ChangeSequence()) return error;
            continue;
        }
        const std::optional<NalUnitSpan> unit = waiting_.TakeUnit(complete);
        if (!unit) return waiting_.DropStrayBytes(complete) ? kErrorInBitstream : kSuccessful;
        if (int error = DecodeNextNalUnit(*unit)) return error;
    }
    return kSuccessful;
}

int Playback::DecodeNextNalUnit(const NalUnitSpan& unit) {
    if (unit.Type() == NalType::AccessUnitDelimiter) return kSuccessful;
    if (!decoder_.Exists()) {
        if (unit.Type() == NalType::Sps) return decoder_.Start(unit, withWorkers_);
        // Before any sequence set only what needs one fails: SEI, filler, end units and the reserved types are passed
        // over. After a refused set every unit is refused.
        const int refusal = decoder_.StartRefusal();
        const bool needsSet = unit.IsSliceData() || unit.Type() == NalType::Pps;
        return needsSet || refusal != kErrorSpsUnitNotFound ? refusal : kSuccessful;
    }
    if (!decoder_.ChangesStoredSize(unit)) return decoder_.Decode(unit);
    nextSequence_.assign(unit.bytes.begin(), unit.bytes.end());
    return kSuccessful;
}

}  // namespace codec
