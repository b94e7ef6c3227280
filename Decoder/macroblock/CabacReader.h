// The syntax elements of slice_data() when they are coded with CABAC: their binarisations (H.264 9.3.2) and the choice
// of contexts (9.3.3.1). `CavlcReader` has the same operations.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Decoder/macroblock/CabacDecoder.h"
#include "Decoder/macroblock/MotionPrediction.h"
#include "Decoder/syntax/BitstrmReader.h"

namespace decoder {

// Decodes the syntax elements of a macroblock by choosing contexts and handing them to one
// arithmetic decoding engine. Both the engine and the contexts change with each decoded bin, so
// calls have to follow the order of the stream. Reading a vector difference also records its
// magnitude around the current macroblock, where later context choices find it. The residual is
// read with the same engine and contexts.
class CabacReader {
public:
    // Its contexts depend on the vector differences of the neighbours.
    static constexpr bool kKeepsMvd = true;

    CabacReader(BITSTREAM_READER bits, CurrentMb& current);

    bool DecodeMbSkipFlag();
    bool DecodeEndOfSliceFlag() { return engine_.DecodeTerminate(); }
    bool Overran() const { return engine_.Overran(); }

    bool DecodeMbFieldFlag(NeighbourMb leftPair, NeighbourMb upperPair);
    unsigned DecodeMbType();
    unsigned DecodeSubMbType();
    bool DecodeTransformSize8x8Flag();
    int DecodeMbQpDelta();
    unsigned DecodeIntraChromaPredMode();
    int DecodeIntraNxNPredMode(int predicted);
    unsigned DecodeRefIdx(int list, int x, int y);
    unsigned DecodeCodedBlockPattern();

    template <int kWidth, int kHeight>
    MotionVector ReadMvd(int list, Partition<kWidth, kHeight> partition) {
        const MotionVector mvd = DecodeMvd(list, partition.x, partition.y);
        // Stored over the whole partition, and only after decoding, whose contexts come from the
        // neighbours' values.
        partition.Fill(current_.context->mvd[list], MvdMagnitude{Magnitude(mvd.x), Magnitude(mvd.y)});
        return mvd;
    }

    // Null when the data ends too soon.
    const uint8_t* ReadPcmSamples(size_t count);

    int ReadResidual();

private:
    struct IntraTypeContexts;

    // Drops the sign, so -5 and 5 store the same value, and caps the magnitude before it is
    // narrowed to a byte.
    static uint8_t Magnitude(int difference) {
        return static_cast<uint8_t>(std::min(std::abs(difference), MvdMagnitude::kMax));
    }

    // Adapts the chosen context as a side effect, so no bin may be read twice or skipped.
    [[gnu::always_inline]] unsigned Bin(int ctxIdx) { return engine_.DecodeDecision(contexts_[ctxIdx]) ? 1 : 0; }
    unsigned Bins(int ctxIdx, int count);
    unsigned DecodeUnaryTwoContexts(int firstCtxIdx);

    template <typename Condition>
    int CountNeighbours(Condition condition) const;

    unsigned DecodeMbTypeI(int firstCtxIdx, const IntraTypeContexts& contexts);
    unsigned DecodeMbTypeP();
    unsigned DecodeMbTypeB();
    unsigned DecodeSubMbTypeP();
    unsigned DecodeSubMbTypeB();
    MotionVector DecodeMvd(int list, int x, int y);

    CABAC_DECODER engine_;
    CurrentMb& current_;
    CABAC_DECODER_CONTEXTS contexts_;
};

}  // namespace decoder
