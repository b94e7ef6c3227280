// macroblock_layer() (H.264 7.3.5) and skipped macroblocks, for either entropy coder.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "Decoder/macroblock/IntraModes.h"
#include "Decoder/macroblock/MotionParser.h"
#include "Decoder/recon/IntraPrediction.h"

namespace decoder {

// Fills `current.mb` and the current records. The position, the records' addresses and the neighbours are set before.
template <typename Reader>
class MacroblockLayer {
public:
    MacroblockLayer(Reader& reader, CurrentMb& current)
        : reader_(reader),
          current_(current),
          slice_(current.slice),
          mb_(current.mb),
          direct_(current.slice),
          motion_(reader, current, direct_),
          qp_(PlaneQps(slice_.SliceQPY, slice_.reconstruction.chroma_qp_index_offset)) {}

    // Also takes the place of a macroblock that failed to parse.
    void FillSkipped() {
        StartMacroblock();
        if (slice_.slice_type == SliceType::B)
            FillBSkipMB();
        else
            FillPSkipMB();
        CompleteInter();
    }

    // Returns an error code.
    int ParseCoded() {
        StartMacroblock();
        const unsigned mb_type = reader_.DecodeMbType();
        const unsigned firstIntra = FirstIntraMbType(slice_.slice_type);
        if (mb_type < firstIntra) return ParseInter(mb_type);
        const unsigned intraType = mb_type - firstIntra;
        if (intraType == kMbTypeINxN) return ParseIntraNxN();
        return intraType == kMbTypeIPcm ? ParsePcm() : ParseIntra16x16(intraType - kFirstMbTypeI16x16);
    }

private:
    // Works through local references, which the byte stores cannot make the compiler load again.
    void StartMacroblock() {
        CurrentMb& current = current_;
        DECODER_MB_CONTEXT& context = *current.context;
        DECODER_MB_MOTION_STRUCTURE& motion = *current.motion;
        Macroblock& mb = mb_;
        const bool field = current.mb_field_decoding_flag;
        // A reader that keeps no vector differences leaves them unread, and need not clear them.
        if constexpr (Reader::kKeepsMvd)
            context = kBlankContext;
        else
            std::memcpy(&context, &kBlankContext, offsetof(DECODER_MB_CONTEXT, mvd));
        motion = kIntraMotion;
        context.mb_field_decoding_flag = field;
        motion.field_flag = field;
        current.prev_mb_qp_delta = std::exchange(current.mb_qp_delta, 0);
        mb.mb_type = 0;
        mb.coded_block_pattern = 0;
        mb.transform_size_8x8_flag = false;
        mb.coeff_mask = 0;
        mb.qp = qp_;
    }

    void SetKind(MbKind kind) { current_.context->mb_kind = mb_.mb_kind = kind; }
    void SetCodedBlockPattern(unsigned pattern) {
        current_.context->coded_block_pattern = mb_.coded_block_pattern = static_cast<uint8_t>(pattern);
    }
    void ReadTransformSize() {
        current_.context->transform_size_8x8_flag = mb_.transform_size_8x8_flag = reader_.DecodeTransformSize8x8Flag();
    }

    void FillPSkipMB() {
        SetKind(kMbPSkip);
        mb_.inter.partitioning = Partitioning::Whole;
        current_.SetReference(0, WholeMb{}, 0);
        WholeMb{}.Fill(current_.motion->mv[0], PredictSkipMotionVector(current_));
    }

    void FillBSkipMB() {
        SetKind(kMbBSkip);
        mb_.inter.partitioning = direct_.DeriveDirectMotion(current_, kAllQuadrants);
    }

    void CompleteInter() {
        mb_.inter.ref_idx = current_.context->ref_idx;
        mb_.inter.mv = current_.motion->mv;
        if (slice_.reconstruction.weighting == Weighting::Implicit) ComputeImplicitWeights(current_);
    }

    int ParseInter(unsigned mb_type) {
        SetKind(slice_.slice_type == SliceType::P ? kMbPInter
                : mb_type == kMbTypeBDirect16x16  ? kMbBDirect
                                                  : kMbBInter);
        mb_.mb_type = static_cast<uint8_t>(mb_type);
        if (int error = motion_.Parse()) return error;
        CompleteInter();

        SetCodedBlockPattern(reader_.DecodeCodedBlockPattern());
        if (mb_.coded_block_pattern == 0) return kSuccessful;
        if (slice_.transform_8x8_mode_flag && motion_.Transform8x8Allowed() && (mb_.coded_block_pattern & kCbpLuma))
            ReadTransformSize();
        return ParseResidual();
    }

    int ParseIntraNxN() {
        if (slice_.transform_8x8_mode_flag) ReadTransformSize();
        if (mb_.transform_size_8x8_flag)
            ReadIntraModes<2>(kMbIntra8x8);
        else
            ReadIntraModes<1>(kMbIntra4x4);
        if (int error = CompleteIntra()) return error;
        SetCodedBlockPattern(reader_.DecodeCodedBlockPattern());
        return mb_.coded_block_pattern == 0 ? kSuccessful : ParseResidual();
    }

    // Blocks are `kSize` 4x4 blocks wide.
    template <int kSize>
    void ReadIntraModes(MbKind kind) {
        SetKind(kind);
        IntraModePredictor predictor(current_);
        // Unrolled, so that the places of the blocks and of their neighbours' modes are constants.
#pragma GCC unroll 16
        for (int block = 0; block < kLumaBlocks; block += kSize * kSize) {
            const int x = BlockColumn(block);
            const int y = BlockRow(block);
            const int mode = reader_.DecodeIntraNxNPredMode(predictor.PredIntraMode(x, y));
            predictor.Record(x, y, kSize, mode);
            std::fill_n(&mb_.intra.intra_pred_modes[block], kSize * kSize, mode);
        }
        predictor.Store(*current_.context);
    }

    // `variant` counts the Intra_16x16 types. Those beyond the last valid one are not refused, but wrap around.
    int ParseIntra16x16(unsigned variant) {
        static constexpr std::array<uint8_t, 8> I16X16_CBP = {0, 16, 32, 15, 31, 47, 0, 0};
        SetKind(kMbIntra16x16);
        mb_.intra.Intra16x16PredMode = variant % kIntra16x16Modes;
        const unsigned pattern = I16X16_CBP[variant / kIntra16x16Modes % I16X16_CBP.size()];
        SetCodedBlockPattern(slice_.picture.has_chroma ? pattern : pattern & kCbpLuma);
        if (int error = CompleteIntra()) return error;
        return ParseResidual();
    }

    int CompleteIntra() {
        SetIntraAvailability(current_);
        const unsigned mode = slice_.picture.has_chroma ? reader_.DecodeIntraChromaPredMode() : 0;
        if (mode >= kIntraChromaModes) return kErrorInvalidPredictionMode;
        current_.context->intra_chroma_pred_mode = mb_.intra.intra_chroma_pred_mode = static_cast<uint8_t>(mode);
        return kSuccessful;
    }

    // To its neighbours' contexts every block of it counts as full; to the deblocking filter its QP is 0.
    int ParsePcm() {
        SetKind(kMbPcm);
        DECODER_MB_CONTEXT& context = *current_.context;
        std::ranges::fill(context.total_coeff, 16);
        context.coded_block_pattern = kCbpLuma | kCbpChromaAc;
        context.coded_dc_blocks = 0xFF;
        mb_.qp = PlaneQps(0, slice_.reconstruction.chroma_qp_index_offset);
        mb_.pcm_samples = reader_.ReadPcmSamples(PcmBytes(slice_.picture.has_chroma));
        return mb_.pcm_samples ? kSuccessful : kErrorInBitstream;
    }

    // Inline in each caller: outlined, it costs more in the call and in reloading the reader than it saves in code.
    [[gnu::always_inline]] int ParseResidual() {
        current_.mb_qp_delta = reader_.DecodeMbQpDelta();
        if (current_.mb_qp_delta != 0) {
            constexpr unsigned kQpCount = h264::kMaxQp + 1;
            const unsigned QPY = (qp_[0] + kQpCount + static_cast<unsigned>(current_.mb_qp_delta)) % kQpCount;
            mb_.qp = qp_ = PlaneQps(static_cast<int>(QPY), slice_.reconstruction.chroma_qp_index_offset);
        }
        return reader_.ReadResidual();
    }

    Reader& reader_;
    CurrentMb& current_;
    const SliceParameters& slice_;
    Macroblock& mb_;
    DirectPredictor direct_;
    MotionParser<Reader> motion_;
    std::array<uint8_t, 3> qp_;  // The slice's running QP.
};

}  // namespace decoder
