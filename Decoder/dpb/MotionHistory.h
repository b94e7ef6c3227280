// The motion of the last reference frames decoded in frame mode.
//
// A B picture takes the vectors of its co-located picture from the frame store that the restored bookkeeping names.
// The caller keeps only the samples of its references. When it steps back through its pictures, that store has
// meanwhile taken the motion of pictures decoded later, so restoring a saved state brings back the motion of every
// reference frame that it names, from here.
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/dpb/FrameStore.h"

namespace decoder {

class MotionHistory {
public:
    // The anchors of three groups of twelve pictures with two B pictures between them, and more: 22 MB at 1080p.
    static constexpr int kKeptFrames = 16;

    // Keeps the motion of the frame in `store`, in place of the oldest one kept. When memory is refused, that frame
    // is not kept.
    void Keep(const Allocator& allocator, const DECODER_FRAME_STORE& store);

    // Gives `store` the motion of the frame that it now stands for, when that is kept and the store holds another's.
    void Recall(DECODER_FRAME_STORE& store) const;

private:
    struct KeptFrame {
        uint32_t decode_index = kNoFrame;
        bool coded_as_fields = false;
        Buffer<DECODER_MB_MOTION_STRUCTURE> motion;
    };

    std::array<KeptFrame, kKeptFrames> frames_;
    int next_ = 0;
};

}  // namespace decoder
