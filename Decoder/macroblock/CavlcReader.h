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

// The reader holds the next bits of the stream in a window, as the residual does, so that the short codes of the
// macroblock layer wait for no load of the stream and for no store of its position. `bits_` stands behind the bits
// held; the window is handed back before anything reads the stream itself.
class CavlcReader {
public:
    static constexpr bool kKeepsMvd = false;

    CavlcReader(const BITSTREAM_READER& bits, CurrentMb& current) : bits_(bits), current_(current) {}

    bool DecodeMbSkipFlag() {
        if (skipRun_ < 0) skipRun_ = ReadUE();
        return skipRun_-- > 0;
    }
    bool DecodeEndOfSliceFlag() const { return skipRun_ <= 0 && !Settled().MoreRBSPData(); }
    bool Overran() const { return Settled().Overran(); }

    bool DecodeMbFieldFlag(NeighbourMb /*leftPair*/, NeighbourMb /*upperPair*/) { return ReadFlag(); }
    unsigned DecodeMbType() { return static_cast<uint8_t>(ReadUE()); }
    unsigned DecodeSubMbType() { return ReadUE(); }
    bool DecodeTransformSize8x8Flag() { return ReadFlag(); }
    unsigned DecodeIntraChromaPredMode() { return ReadUE(); }

    // The last element before the residual, which reads the stream itself.
    int DecodeMbQpDelta() {
        const auto delta = static_cast<int16_t>(BITSTREAM_READER::SignedCode(ReadUE()));
        HandBack();
        return delta;
    }

    // Without a branch, for the flag is as likely set as not.
    int DecodeIntraNxNPredMode(int predicted) {
        Ensure(4);
        const auto code = static_cast<int>(window_ >> 60);
        const int usePredicted = code >> 3;
        const int remaining = code + (code >= predicted ? 1 : 0);
        Skip(4 - 3 * usePredicted);
        return remaining + ((predicted - remaining) & -usePredicted);
    }

    // te(v), for a list of at least two entries.
    unsigned DecodeRefIdx(int list, int /*x*/, int /*y*/) {
        return current_.references->count[list] == 2 ? 1 - ReadFlag() : ReadUE();
    }

    // Both components come from one look at the window when their codes lie in it, as all but huge differences do.
    template <int kWidth, int kHeight>
    MotionVector ReadMvd(int /*list*/, Partition<kWidth, kHeight> /*partition*/) {
        Ensure(kShortCodeBits);
        const int zerosX = std::countl_zero(window_ | 1);
        if (zerosX <= kMaxShortZeros) [[likely]] {
            const uint64_t rest = window_ << (2 * zerosX + 1);
            const int zerosY = std::countl_zero(rest | 1);
            const int length = 2 * (zerosX + zerosY + 1);
            if (length <= held_) [[likely]] {
                const MotionVector mvd =
                    MakeVector(SignedCode(window_ >> (63 - 2 * zerosX)), SignedCode(rest >> (63 - 2 * zerosY)));
                Skip(length);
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
        HandBack();
        bits_.AlignToByte();
        const uint8_t* samples = bits_.RemainingBytes().data();
        bits_.SkipBits(8 * count);
        return bits_.Overran() ? nullptr : samples;
    }

    // The window is empty: mb_qp_delta came just before.
    int ReadResidual();

private:
    static constexpr int kCapacity = 57;  // The valid bits of `BITSTREAM_READER::Peek64`.
    // Each short code of ue(v) or se(v), of up to 15 leading zeros, lies in the window after `Ensure(kShortCodeBits)`.
    static constexpr int kMaxShortZeros = 15;
    static constexpr int kShortCodeBits = 2 * kMaxShortZeros + 1;

    // se(v) from the bits of a ue(v) code, its leading zeros and the first one included.
    static int SignedCode(uint64_t codeBits) {
        return BITSTREAM_READER::SignedCode(static_cast<uint32_t>(codeBits) - 1);
    }

    // Afterwards at least `count` bits are held. Bits below those held are zero or already right.
    void Ensure(int count) {
        if (held_ >= count) [[likely]]
            return;
        window_ |= bits_.Peek64() >> held_;
        bits_.SkipBits(kCapacity - held_);
        held_ = kCapacity;
    }

    void Skip(int count) {
        window_ <<= count;
        held_ -= count;
    }

    bool ReadFlag() {
        Ensure(1);
        const bool flag = static_cast<int64_t>(window_) < 0;
        Skip(1);
        return flag;
    }

    // ue(v). Longer codes, and codes that run past the end, are read from the stream itself.
    uint32_t ReadUE() {
        Ensure(kShortCodeBits);
        const int zeros = std::countl_zero(window_ | 1);
        if (zeros > kMaxShortZeros) [[unlikely]] {
            HandBack();
            return bits_.ReadExpGolombUE();
        }
        const int length = 2 * zeros + 1;
        const auto code = static_cast<uint32_t>(window_ >> (64 - length)) - 1;
        Skip(length);
        return code;
    }

    // Moves the stream back to the first bit not consumed, and empties the window.
    void HandBack() {
        bits_.RewindBits(static_cast<size_t>(held_));
        window_ = 0;
        held_ = 0;
    }

    BITSTREAM_READER Settled() const {
        BITSTREAM_READER settled = bits_;
        settled.RewindBits(static_cast<size_t>(held_));
        return settled;
    }

    BITSTREAM_READER bits_;
    CurrentMb& current_;
    uint64_t window_ = 0;  // First bit highest.
    int held_ = 0;
    int64_t skipRun_ = -1;  // Skipped macroblocks still to come; negative when the next mb_skip_run is due.
};

}  // namespace decoder
