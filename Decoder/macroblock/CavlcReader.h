// The syntax elements of slice_data() when they are coded with Exp-Golomb codes and CAVLC (H.264 9.1, 9.2).
// `CabacReader` has the same operations. Values are returned as coded; the macroblock layer checks their ranges.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "Decoder/macroblock/MotionPrediction.h"
#include "Decoder/syntax/BitstrmReader.h"
#include "common/H264Tables.h"

namespace decoder {

class CavlcReader {
public:
    static constexpr bool kKeepsMvd = false;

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

    // Both components come from one look at the stream when their codes fit in it, as all but huge differences do.
    template <int kWidth, int kHeight>
    MotionVector ReadMvd(int /*list*/, Partition<kWidth, kHeight> /*partition*/) {
        // The code of x takes at most 27 of the 57 valid bits, that of y 29 of the rest.
        constexpr int kMaxZerosX = 13;
        constexpr int kMaxZerosY = 14;
        const uint64_t bits = bits_.Peek64();
        const int zerosX = std::countl_zero(bits | 1);
        if (zerosX <= kMaxZerosX) [[likely]] {
            const uint64_t rest = bits << (2 * zerosX + 1);
            const int zerosY = std::countl_zero(rest | 1);
            if (zerosY <= kMaxZerosY) [[likely]] {
                bits_.SkipBits(2 * (zerosX + zerosY + 1));
                return MakeVector(SignedCode(bits >> (63 - 2 * zerosX)), SignedCode(rest >> (63 - 2 * zerosY)));
            }
        }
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
    // se(v) from the bits of a ue(v) code, its leading zeros and the first one included.
    static int SignedCode(uint64_t codeBits) {
        return BITSTREAM_READER::SignedCode(static_cast<uint32_t>(codeBits) - 1);
    }

    BITSTREAM_READER bits_;
    CurrentMb& current_;
    int64_t skipRun_ = -1;  // Skipped macroblocks still to come; negative when the next mb_skip_run is due.
};

}  // namespace decoder
