// Writes parsed macroblocks to the native records of their picture.
#pragma once

#include "Decoder/macroblock/CurrentMb.h"
#include "Decoder/macroblock/NativeRecord.h"

namespace decoder {

void MarkNativeRecordsUndecoded(const CodedPicture& picture);

// Serves one slice, whose records it links in decoding order. The strengths follow when the picture is complete.
class NativeExporter {
public:
    NativeExporter(const SliceParameters& slice, const NeighbourFinder& finder) : slice_(slice), finder_(finder) {}

    void Export(const CurrentMb& current);

private:
    void LinkNeighbours(const MbPosition& position, DECODER_MB_STRUCTURE& record) const;

    const SliceParameters& slice_;
    const NeighbourFinder& finder_;
    DECODER_MB_STRUCTURE* previous_ = nullptr;
};

}  // namespace decoder
