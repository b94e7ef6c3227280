/*
 * Feeds samples to the decoder one NAL unit at a time and gathers pictures, errors and saved state
 * in a `KeptPicture`. Until a sequence parameter set has created a decoder, there is no state to
 * mark, save or restore.
 */
#include "tests/support/FrameModeDecoder.h"

#include "Decoder/syntax/NalUnit.h"

namespace support {

using namespace decoder;

int FrameModeDecoder::Restart(NalUnitBytes sps) {
    // Ownership leaves the handle during the call, and the handle then adopts whatever pointer the
    // restart leaves behind.
    H264_DECODER_STRUCTURE* decoder = handle_.release();
    const int result = H264DecodeRestart(sps, options_, info_, decoder);
    handle_.reset(decoder);
    if (decoder) {
        bufferSize_ =
            sizeof(CALLER_FRAME_BUFFER) + info_.width * info_.height + 2 * info_.chroma_width * info_.chroma_height;
        // Counted in macroblocks of 16 by 16 pixels.
        motionSize_ = SavedMotionBytes(static_cast<size_t>(info_.width / 16) * static_cast<size_t>(info_.height / 16));
    }
    return result;
}

bool FrameModeDecoder::Restore(const KeptPicture& picture, const KeptPicture* other) const {
    if (!handle_) return false;
    std::vector<SavedPictureState> motionOf{{picture.state, picture.motion}};
    if (other) motionOf.push_back({other->state, other->motion});
    return H264DecodeRestoreState(*handle_, picture.state, motionOf);
}

KeptPicture FrameModeDecoder::Decode(std::span<const uint8_t> sample, const KeptPicture* past,
                                     const KeptPicture* future) {
    const auto frameOf = [this](const KeptPicture* picture) {
        return picture && picture->buffer.size() == bufferSize_ ? picture->Frame() : nullptr;
    };
    KeptPicture picture;
    if (handle_) H264DecodeMarkFrameStart(*handle_);
    for (const NalUnitBytes unit : SplitNalUnits(sample)) {
        // Repeated for each unit, because a restart within the sample can change the size.
        // Resizing may move the bytes, so the pointers are taken afresh as well.
        picture.buffer.resize(bufferSize_);
        const FrameModeBuffers buffers{reinterpret_cast<CALLER_FRAME_BUFFER*>(picture.buffer.data()),
                                       {frameOf(past), frameOf(future)}};
        const bool isSps = ReadNALUnit(unit).nal_unit_type == NalUnitType::Sps;
        const int result = isSps ? Restart(unit) : H264DecodeNAL(unit, info_, handle_.get(), &buffers);
        if (result != kSuccessful) picture.output.errors.push_back(result);
        if (info_.picture_available) picture.output.frames.push_back(CopyFrame(info_));
    }
    picture.motion.resize(motionSize_);
    // Saved only after the last unit, so the state includes the whole sample.
    if (handle_) H264DecodeSaveState(*handle_, picture.state, picture.motion);
    return picture;
}

}  // namespace support
