// Gives out frame stores to new frames, and takes the decoded frames back out in output order.
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/dpb/FrameStore.h"
#include "Decoder/syntax/SeqParameterSet.h"

namespace decoder {

struct DpbSize {
    int num_ref_frames = 0;
    int dpb_frames = 0;  // This many frames must wait before the first of them is handed out.
    int base_store_count = 0;
    int max_store_count = 0;
};

DpbSize ComputeDPBSize(const DECODER_SPS_STRUCTURE& sps);

class DecodedPictureBuffer {
public:
    DecodedPictureBuffer(const Allocator& allocator, const FrameGeometry& geometry, FrameStores::Contents contents)
        : stores_(allocator, geometry, contents) {}

    // Forgets all frames and provides the stores that `sps` is sure to need. Throws std::bad_alloc.
    void Reset(const DECODER_SPS_STRUCTURE& sps);

    // Follows a later sequence parameter set of the same geometry.
    void Activate(const DECODER_SPS_STRUCTURE& sps) { size_ = ComputeDPBSize(sps); }

    // A free store with a new identity, added if need be. Null when the limit is reached or memory is refused.
    DECODER_FRAME_STORE* ClaimFrameStore();

    void UnmarkAllReferences();

    // Fixes the order of all waiting frames ahead of any later one, for when order counts start anew.
    void QueueWaitingFrames();

    // The frame to hand out now, if one is due. Its store counts as output from here on.
    DECODER_FRAME_STORE* SelectOutputPicture();

    // The same, however few frames wait.
    DECODER_FRAME_STORE* FlushOnePicture();

    // Whether far more frames await output than a sound stream makes wait. Only one frame leaves for each that comes,
    // so a backlog never shrinks: from here on it must be kept from growing.
    bool IsBacklogged() const;

    FrameStores& stores() { return stores_; }
    const FrameStores& stores() const { return stores_; }
    const DpbSize& size() const { return size_; }

private:
    DECODER_FRAME_STORE* FindFreeFrameStore();
    DECODER_FRAME_STORE* EarliestIn(OutputState state);
    int CountAwaitingOutput() const;
    bool IsBumpingDue();
    void BumpOnePicture();
    DECODER_FRAME_STORE* TakeQueued();

    FrameStores stores_;
    DpbSize size_;
    uint32_t picture_counter_ = 0;
    std::array<uint8_t, kMaxFrameStores> output_order_{};  // Indices of the queued stores.
    int queued_ = 0;
};

}  // namespace decoder
