// The decoder, held to the pictures of one compression format.
//
// Nothing downstream looks at a picture's size again, so a stream of any other size must be refused here.
#pragma once

#include <optional>
#include <utility>

#include "Decoder/H264VidDecode.h"
#include "codec/decode/PictureState.h"
#include "codec/scale/PlanarPicture.h"
#include "codec/stream/Headers.h"

namespace codec {

class SequenceDecoder {
public:
    explicit SequenceDecoder(const CompInfo_t& row);

    bool HasFormatSize(const SequenceParameterSetInfo& sps) const {
        return PictureSize{CroppedWidth(sps), CroppedHeight(sps)} == codedSize_;
    }

    bool Exists() const { return handle_ != nullptr; }
    void Destroy();

    // Starts afresh on a sequence parameter set. After a failure no decoder exists.
    int Start(const NalUnitSpan& unit, bool withWorkers);

    // Whether the decoder has decoded a stream, or been flushed, since it was started.
    bool HasPlayedBack() const { return playedBack_; }

    // Whether `unit` is a sequence parameter set of the format's size that needs a start of its own: fields round the
    // height up to two macroblocks, frames to one.
    bool ChangesStoredSize(const NalUnitSpan& unit) const;
    // Whether `unit` is a sequence parameter set of the format's size whose pictures the decoder stores and crops as
    // it does.
    bool KeepsStoredPictures(const NalUnitSpan& unit) const;

    // May finish a picture, also when it fails.
    int Decode(const NalUnitSpan& unit, const decoder::FrameModeBuffers* frameMode = nullptr);

    // These need a decoder.
    int Flush();
    // kErrorThreadTaskFailed, once, for a slice that failed on a worker.
    int CollectWorkerFailure();
    decoder::H264_DECODER_STRUCTURE& Core() const { return *handle_; }

    // The picture finished last. Its planes stay valid until the next slice is decoded.
    bool HasPicture() const { return picture_.has_value(); }
    std::optional<Planes> TakePicture() { return std::exchange(picture_, std::nullopt); }

    // Of the sequence that was started last; before that, of the format.
    PictureSize StoredSize() const { return storedSize_; }
    StoredLayout Layout() const { return {storedSize_.lines, croppedAtTop_}; }
    // The visible part of planes that lie as `layout` says, or nothing if such planes cannot hold a picture of the
    // format within `bytes`.
    std::optional<Planes> VisiblePlanes(const uint8_t* stored, StoredLayout layout, size_t bytes) const;

private:
    int CheckFit(const SequenceParameterSetInfo& sps) const;
    // A sequence parameter set that fits the format.
    std::optional<SequenceParameterSetInfo> FittingSequence(const NalUnitSpan& unit) const;
    int AdmitSequence(const NalUnitSpan& unit);
    int NotePicture(int result);

    PictureSize codedSize_;
    PictureSize storedSize_;
    int croppedAtTop_ = 0;
    bool withWorkers_ = false;
    bool playedBack_ = false;

    int sequenceId_ = 0;
    int refusal_ = 0;  // why the set that took the place of the current one was refused

    decoder::DecoderHandle handle_;
    decoder::H264_OUTPUT_PICTURE_INFO info_;
    std::optional<Planes> picture_;
};

}  // namespace codec
