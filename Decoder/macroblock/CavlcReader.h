// The syntax elements of slice_data() when they are coded with Exp-Golomb codes and CAVLC (H.264 9.1, 9.2).
// `CabacReader` has the same operations. Values are returned as coded; the macroblock layer checks their ranges.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "Decoder/macroblock/BitWindow.h"
#include "Decoder/macroblock/MotionPrediction.h"
#include "Decoder/syntax/BitstrmReader.h"
#include "common/H264Tables.h"

namespace decoder {

// The reader reads the macroblock layer and the residual from one window of the stream, so that the short codes wait
// for no load of the stream and for no store of its position, and a macroblock leaves its last bits to the next.
// The window is handed back only to what reads the stream itself: PCM samples and long codes.
class CavlcReader {
public:
    static constexpr bool kKeepsMvd = false;

    CavlcReader(const BITSTREAM_READER& bits, CurrentMb& current) : stream_(bits), current_(current) {}
    CavlcReader(const CavlcReader&) = delete;  // `window_` stands in front of `stream_`.

    bool DecodeMbSkipFlag() {
        if (skipRun_ < 0) skipRun_ = ReadUE();
        return skipRun_-- > 0;
    }
    bool DecodeEndOfSliceFlag() const { return skipRun_ <= 0 && !window_.Settled().MoreRBSPData(); }
    bool Overran() const { return window_.Settled().Overran(); }

    bool DecodeMbFieldFlag(NeighbourMb /*leftPair*/, NeighbourMb /*upperPair*/) { return ReadFlag(); }
    unsigned DecodeMbType() { return static_cast<uint8_t>(ReadUE()); }
    unsigned DecodeSubMbType() { return ReadUE(); }
    bool DecodeTransformSize8x8Flag() { return ReadFlag(); }
    unsigned DecodeIntraChromaPredMode() { return ReadUE(); }

    // Refills first, so that the residual, which follows, nearly always finds its first block in the window: whether
    // it would find the window low otherwise is too irregular for a test of it to be predicted.
    int DecodeMbQpDelta() {
        window_.Refill();
        return static_cast<int16_t>(BITSTREAM_READER::SignedCode(ReadUE()));
    }

    // Without a branch, for the flag is as likely set as not.
    int DecodeIntraNxNPredMode(int predicted) {
        window_.Ensure(4);
        const auto code = static_cast<int>(window_.Bits() >> 60);
        const int usePredicted = code >> 3;
        const int remaining = code + (code >= predicted ? 1 : 0);
        window_.Skip(4 - 3 * usePredicted);
        return remaining + ((predicted - remaining) & -usePredicted);
    }

    // te(v), for a list of at least two entries.
    unsigned DecodeRefIdx(int list, int /*x*/, int /*y*/) {
        return current_.references->count[list] == 2 ? 1 - ReadFlag() : ReadUE();
    }

    // Both components come from one look at the window when their codes lie in it, as all but huge differences do.
    template <int kWidth, int kHeight>
    MotionVector ReadMvd(int /*list*/, Partition<kWidth, kHeight> /*partition*/) {
        window_.Ensure(kShortCodeBits);
        const uint64_t bits = window_.Bits();
        const int zerosX = std::countl_zero(bits | 1);
        if (zerosX <= kMaxShortZeros) [[likely]] {
            const uint64_t rest = bits << (2 * zerosX + 1);
            const int zerosY = std::countl_zero(rest | 1);
            const int length = 2 * (zerosX + zerosY + 1);
            if (length <= window_.Held()) [[likely]] {
                const MotionVector mvd =
                    MakeVector(SignedCode(bits >> (63 - 2 * zerosX)), SignedCode(rest >> (63 - 2 * zerosY)));
                window_.Skip(length);
                return mvd;
            }
        }
        const int x = BITSTREAM_READER::SignedCode(ReadUE());
        return MakeVector(x, BITSTREAM_READER::SignedCode(ReadUE()));
    }

    // me(v). Code numbers that have no pattern mean no residual.
    unsigned DecodeCodedBlockPattern() {
        const size_t codeNum = ReadUE() % 64;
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
        BITSTREAM_READER& stream = window_.HandBack();
        stream.AlignToByte();
        const uint8_t* samples = stream.RemainingBytes().data();
        stream.SkipBits(8 * count);
        return stream.Overran() ? nullptr : samples;
    }

    int ReadResidual();

private:
    // Each short code of ue(v) or se(v), of up to 15 leading zeros, lies in the window after `Ensure(kShortCodeBits)`.
    static constexpr int kMaxShortZeros = 15;
    static constexpr int kShortCodeBits = 2 * kMaxShortZeros + 1;

    // se(v) from the bits of a ue(v) code, its leading zeros and the first one included.
    static int SignedCode(uint64_t codeBits) {
        return BITSTREAM_READER::SignedCode(static_cast<uint32_t>(codeBits) - 1);
    }

    bool ReadFlag() {
        window_.Ensure(1);
        return window_.Read(1) != 0;
    }

    // ue(v). Longer codes are read from the stream itself.
    uint32_t ReadUE() {
        window_.Ensure(kShortCodeBits);
        const int zeros = std::countl_zero(window_.Bits() | 1);
        if (zeros > kMaxShortZeros) [[unlikely]]
            return window_.HandBack().ReadExpGolombUE();
        return static_cast<uint32_t>(window_.Read(2 * zeros + 1)) - 1;
    }

    BITSTREAM_READER stream_;
    BitWindow window_{stream_};
    CurrentMb& current_;
    int64_t skipRun_ = -1;  // Skipped macroblocks still to come; negative when the next mb_skip_run is due.
};

}  // namespace decoder
