// The decoder, held to the pictures of one compression format.
//
// Nothing downstream looks at a picture's size again, so a stream of any other size must be refused here.
#pragma once

#include <array>
#include <optional>
#include <utility>

#include "Decoder/H264VidDecode.h"
#include "codec/decode/PictureState.h"
#include "codec/scale/PlanarPicture.h"
#include "codec/stream/Headers.h"
#include "common/ErrorCodes.h"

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
    // What a unit gets while no decoder exists: why the last start refused its set, or before any such refusal
    // kErrorSpsUnitNotFound.
    int StartRefusal() const { return startRefusal_; }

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
    // Refused sets stay refused, by id, until one of the same id fits: the decoder still holds the set of that id that
    // a refused one meant to replace, and would decode their slices, to nonsense, under it.
    int AdmitSequence(const NalUnitSpan& unit);
    // Why the sequence parameter set that `slice` is decoded under was refused, or 0.
    int RefusalOf(const NalUnitSpan& slice) const;
    int NotePicture(int result);

    PictureSize codedSize_;
    PictureSize storedSize_;
    int croppedAtTop_ = 0;
    bool withWorkers_ = false;
    bool playedBack_ = false;

    std::array<int, decoder::kSpsCount> refusals_{};  // by seq_parameter_set_id
    int startRefusal_ = kErrorSpsUnitNotFound;

    decoder::DecoderHandle handle_;
    decoder::H264_OUTPUT_PICTURE_INFO info_;
    std::optional<Planes> picture_;
};

}  // namespace codec
