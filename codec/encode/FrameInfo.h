// Describes the pictures in the encoder's output for the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/stream/NalUnitSpan.h"
#include "interfaces/HostObjects.h"

namespace codec {

struct FrameInfo_t {
    SamplePictureType type = SamplePictureType::None;
    uint32_t offset = 0;  // where the picture's first unit begins, be that a parameter set
    bool hasParameterSets = false;
    uint32_t picturesSinceIntra = 0;  // in coding order
};

struct EncodedUnitScan {
    struct Extent {
        size_t offset, length;
    };

    std::vector<Extent> seiUnits;
    uint32_t sliceCount = 0;
    bool hasIntraPicture = false;
    bool hasEndOfSequence = false;
    bool hasEndOfStream = false;
};

// It sees a stream's outputs in order, one slice to a picture.
class FrameInfoBuilder {
public:
    // Replaces the records. A unit that is neither a slice nor a parameter set gives kErrorInvalidNalType. The distance
    // from the last I picture counts on from the pictures committed, so that pictures described again, since the host
    // did not take them, keep the distance that they have in the stream.
    int BuildFrameInfo(ByteSpan output);

    // The host took the output before `bytes`: the pictures that begin there will not be described again.
    void Commit(size_t bytes);

    // The same for output that has other units too: adds records without offsets, and says what else it met.
    EncodedUnitScan ScanEncodedUnits(ByteSpan output);

    std::span<const FrameInfo_t> Records() const { return records_; }

private:
    FrameInfo_t& AddPicture(SamplePictureType type);

    std::vector<FrameInfo_t> records_;
    uint32_t picturesSinceIntra_ = 0;
    uint32_t committedSinceIntra_ = 0;  // of the last picture that the host took
};

}  // namespace codec
