// What the codec reads of a stream without decoding it.
#pragma once

#include <optional>

#include "Decoder/syntax/SeqParameterSet.h"
#include "codec/stream/NalUnitSpan.h"
#include "interfaces/HostObjects.h"

namespace codec {

// The decoder's own record and parser: what is checked here is exactly what it will decode.
using SequenceParameterSetInfo = decoder::DECODER_SPS_STRUCTURE;

// Returns 0 or the decoder's code.
int ParseSequenceParameterSet(const NalUnitSpan& unit, SequenceParameterSetInfo& info);

constexpr int CroppedWidth(const SequenceParameterSetInfo& info) {
    return 16 * info.geometry.PicWidthInMbs - info.crop.left - info.crop.right;
}
constexpr int CroppedHeight(const SequenceParameterSetInfo& info) {
    return 16 * info.geometry.FrameHeightInMbs - info.crop.top - info.crop.bottom;
}

// None for SP and SI slices, and nothing for a header that is cut short.
std::optional<SamplePictureType> ReadSliceType(const NalUnitSpan& slice);
// The pic_parameter_set_id of a slice, and nothing for a header that is cut short. Throws std::bad_alloc.
std::optional<uint32_t> ReadPictureSetId(const NalUnitSpan& slice);

enum class SamplePictureKind { None, I, P, B };

// The kind of the pictures in `sample` by the slice that predicts the most: a P picture may begin with an I slice, and
// the second field of an I frame may be P. The first B slice decides.
SamplePictureKind ClassifySamplePicture(ByteSpan sample);

// Whether the first readable slice of `sample` is an I slice, which needs no picture before it.
bool BeginsWithIntraSlice(ByteSpan sample);

}  // namespace codec
