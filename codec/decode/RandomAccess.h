// Decoding in whatever order the host asks, against reference pictures that the host keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/decode/PictureState.h"
#include "codec/decode/SequenceDecoder.h"

namespace codec {

struct FrameRequest {
    ByteSpan sample;  // without data, `cachedPicture` selects the reference to show
    PictureState firstReference;
    PictureState secondReference;
    PictureState current;
    uint16_t cachedPicture = 0;
};

// What `Preset` learns from a sequence parameter set.
struct PresetGeometry {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pictureStateSize = 0;
};

class RandomAccess {
public:
    explicit RandomAccess(SequenceDecoder& decoder) : decoder_(decoder) {}

    // Reports the geometry of the sample's sequence whatever it is, but starts a decoder only if it fits the format.
    int Preset(ByteSpan sample, PresetGeometry& geometry);

    // On success `picture` is the one to show, valid until the next call.
    int DecodeFrame(const FrameRequest& request, Planes& picture);

private:
    int CheckStateSizes(const FrameRequest& request) const;
    int DecodeSample(const FrameRequest& request);
    int DecodeUnit(const NalUnitSpan& unit, const FrameRequest& request, const decoder::FrameModeBuffers& buffers);
    int SelectCachedPicture(const FrameRequest& request, Planes& picture) const;

    SequenceDecoder& decoder_;
    bool spsSeen_ = false;
};

}  // namespace codec
