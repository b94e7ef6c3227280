// The syntax elements of slice_data() when they are coded with Exp-Golomb codes and CAVLC (H.264 9.1, 9.2).
// `CabacReader` has the same operations. Values are returned as coded; the macroblock layer checks their ranges.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Decoder/macroblock/MotionPrediction.h"
#include "Decoder/syntax/BitstrmReader.h"
#include "common/H264Tables.h"

namespace decoder {

class CavlcReader {
public:
    CavlcReader(const BITSTREAM_READER& bits, CurrentMb& current) : bits_(bits), current_(current) {}

    bool DecodeMbSkipFlag() {
        if (skipRun_ < 0) skipRun_ = bits_.ReadExpGolombUE();
        return skipRun_-- > 0;
    }
    bool DecodeEndOfSliceFlag() const { return skipRun_ <= 0 && !bits_.MoreRBSPData(); }
    bool Overran() const { return bits_.Overran(); }

    bool DecodeMbFieldFlag(NeighbourMb /*leftPair*/, NeighbourMb /*upperPair*/) { return bits_.ReadFlag(); }
    unsigned DecodeMbType() { return static_cast<uint8_t>(bits_.ReadExpGolombUE()); }
    unsigned DecodeSubMbType() { return bits_.ReadExpGolombUE(); }
    bool DecodeTransformSize8x8Flag() { return bits_.ReadFlag(); }
    int DecodeMbQpDelta() { return static_cast<int16_t>(bits_.ReadExpGolombSE()); }
    unsigned DecodeIntraChromaPredMode() { return bits_.ReadExpGolombUE(); }

    int DecodeIntraNxNPredMode(int predicted) {
        const auto code = static_cast<int>(bits_.PeekBits(4));
        const bool usePredicted = code >= 8;
        bits_.SkipBits(usePredicted ? 1 : 4);
        return usePredicted ? predicted : code + (code >= predicted ? 1 : 0);
    }

    // te(v), for a list of at least two entries.
    unsigned DecodeRefIdx(int list, int /*x*/, int /*y*/) {
        return current_.references->count[list] == 2 ? 1 - bits_.ReadBits(1) : bits_.ReadExpGolombUE();
    }

    template <int kWidth, int kHeight>
    MotionVector ReadMvd(int /*list*/, Partition<kWidth, kHeight> /*partition*/) {
        const int x = bits_.ReadExpGolombSE();
        return MakeVector(x, bits_.ReadExpGolombSE());
    }

    // me(v). Code numbers that have no pattern mean no residual.
    unsigned DecodeCodedBlockPattern() {
        const size_t codeNum = bits_.ReadExpGolombUE() % 64;
        const auto lookUp = [codeNum](const auto& patterns) {
            return codeNum < patterns.size() ? patterns[codeNum] : 0;
        };
        const bool intra = current_.mb.IsIntra();
        if (current_.slice.picture.has_chroma)
            return lookUp(intra ? h264::kIntraCodedBlockPattern : h264::kInterCodedBlockPattern);
        return lookUp(intra ? h264::kIntraCodedBlockPatternMonochrome : h264::kInterCodedBlockPatternMonochrome);
    }

    // Null when the data ends too soon.
    const uint8_t* ReadPcmSamples(size_t count) {
        bits_.AlignToByte();
        const uint8_t* samples = bits_.RemainingBytes().data();
        bits_.SkipBits(8 * count);
        return bits_.Overran() ? nullptr : samples;
    }

    int ReadResidual();

private:
    BITSTREAM_READER bits_;
    CurrentMb& current_;
    int64_t skipRun_ = -1;  // Skipped macroblocks still to come; negative when the next mb_skip_run is due.
};

}  // namespace decoder
