// Decoding a stream from start to end, one picture to a call.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "codec/decode/SequenceDecoder.h"
#include "codec/stream/StreamBuffer.h"
#include "common/ErrorCodes.h"
#include "interfaces/Vocabulary.h"

namespace codec {

// The first input decides how the stream is fed: in whole samples if its status says so, else in chunks that may end
// anywhere. Either way what a call cannot decode yet waits for the next, so that neither a second picture in one sample
// nor a failure next to a good picture loses anything.
class Playback {
public:
    Playback(SequenceDecoder& decoder, bool withWorkers) : decoder_(decoder), withWorkers_(withWorkers) {}

    // `input` without data is the end of the stream. A unit that fails is reported once and dropped. On success the
    // decoder has a picture if one is due.
    int DecodeStream(ByteSpan input, BD_BufferStatus_t& inputStatus);

    // Forgets the bytes that wait, and the way of feeding.
    void Reset();

private:
    enum class Feeding { Undecided, WholeSamples, Chunks };

    int TakeSample(ByteSpan sample, BD_BufferStatus_t& status);
    int TakeChunk(ByteSpan chunk, BD_BufferStatus_t& status);
    int Drain();
    int TakeHeldFailure();
    int EndSequence();
    int ChangeSequence();
    int DecodeUntilPicture(bool complete);
    int DecodeNextNalUnit(const NalUnitSpan& unit);

    SequenceDecoder& decoder_;
    bool withWorkers_;
    Feeding feeding_ = Feeding::Undecided;
    // The failures of units in calls that refused their input, oldest first, for later calls to report. Each such call
    // consumes units, so that damage can hold back many; beyond this many the first of them speak for the rest.
    static constexpr size_t kMostHeldFailures = 64;
    std::deque<int> heldFailures_;
    StreamBuffer waiting_;
    // A sequence parameter set that the decoder starts on once the pictures before it are out.
    std::vector<uint8_t> nextSequence_;
};

}  // namespace codec
