/*
 * Writes one macroblock at a time into the picture: PCM samples are copied, while other kinds are
 * predicted in place and then have their inverse-transformed levels added. Reconstruct picks the
 * path and builds a ResidualAdder, which holds the scaling, levels and sample addresses that the
 * luma and chroma steps share. Intra 4x4 and 8x8 luma alternate prediction and residual block by
 * block; the other kinds predict all of their luma first. Prediction overwrites samples and the
 * residual adds to them, so that order is fixed.
 */
#include "Decoder/recon/Reconstructor.h"

#include <array>
#include <bit>
#include <cstring>

#include "Decoder/recon/IntraPrediction.h"

namespace decoder {
namespace {

// The scaling of one plane's levels at one QP.
struct Dequantiser {
    // The row of a LevelScale table for `qp % 6`; its entry 0 also scales the separately coded
    // DCs. QP 28 gives row 4 and `qpDiv6` 4.
    const uint16_t* scale;
    int qpDiv6;
};

// Where each luma block starts, by luma4x4BlkIdx, in samples from the top left of its macroblock.
struct BlockCorner {
    uint8_t row;
    uint8_t column;
};
constexpr auto kLumaBlockCorners = [] {
    std::array<BlockCorner, kLumaBlocks> corners{};
    for (int block = 0; block < kLumaBlocks; ++block)
        corners[block] = {static_cast<uint8_t>(4 * BlockRow(block)), static_cast<uint8_t>(4 * BlockColumn(block))};
    return corners;
}();

// Where each luma block starts in a raster of the macroblock's residual.
ptrdiff_t ResidualOffset(int block) {
    const BlockCorner corner = kLumaBlockCorners[block];
    return corner.row * kMbResidualStride + corner.column;
}

// Adds the residual of one macroblock (H.264 8.5).
class ResidualAdder {
public:
    ResidualAdder(const ReconstructionParameters& parameters, const Macroblock& mb, const SampleArea& samples)
        : kernels_(parameters.dsp->residual), scaling_(*parameters.scaling), mb_(mb), samples_(samples) {}

    uint8_t* LumaBlock(int block) const {
        const BlockCorner corner = kLumaBlockCorners[block];
        return samples_.luma + corner.row * samples_.luma_stride + corner.column;
    }

    // The returned function keeps `this`, so it must not outlive the adder. The scaling is looked
    // up once for up to four squares.
    auto Luma8x8Adder() const {
        const Dequantiser levels = Dequantiser8x8();
        return [this, levels](int block) {
            kernels_.DequantIdct8x8Add(LumaBlock(block), samples_.luma_stride, mb_.Levels(block), levels.scale,
                                       levels.qpDiv6);
        };
    }

    // The residual of each 4x4 block with levels, rounded, into a raster kMbResidualStride values wide.
    void Luma4x4Residuals(int16_t* residuals) const {
        const Dequantiser levels = Dequantiser4x4(0);
        // Each round clears the lowest set bit, so just the squares with levels are visited. This
        // loop skips the others, and the caller must not read their residuals.
        for (unsigned squares = CodedSquares(); squares != 0; squares &= squares - 1) {
            const int first = std::countr_zero(squares);
            kernels_.DequantIdctSquare(residuals + ResidualOffset(first), mb_.Levels(first), levels.scale,
                                       levels.qpDiv6);
        }
    }

    void InterLumaResidual() const {
        unsigned squares = CodedSquares();
        if (mb_.transform_size_8x8_flag) {
            for (const auto add = Luma8x8Adder(); squares != 0; squares &= squares - 1) add(std::countr_zero(squares));
            return;
        }
        for (const Dequantiser levels = Dequantiser4x4(0); squares != 0; squares &= squares - 1) {
            const int first = std::countr_zero(squares);
            kernels_.DequantIdctSquareAdd(LumaBlock(first), samples_.luma_stride, mb_.Levels(first), levels.scale,
                                          levels.qpDiv6, nullptr);
        }
    }

    void Intra16x16Residual() const {
        const Dequantiser levels = Dequantiser4x4(0);
        int16_t dc[kLumaBlocks] = {};
        if (mb_.HasLevels(kLumaDcBlock)) InverseLumaDC(dc, mb_.Levels(kLumaDcBlock), levels.scale[0], levels.qpDiv6);
        for (int first = 0; first < kLumaBlocks; first += 4) {
            // `dc` is a raster of blocks, four to a row, so a square takes two neighbours and the
            // two a row below. For block 12 the corner is 10 and the DCs are 10, 11, 14 and 15.
            const int16_t* corner = dc + kBlkIdxToRaster[first];
            const int16_t quadrantDc[4] = {corner[0], corner[1], corner[4], corner[5]};
            AddSquare(LumaBlock(first), samples_.luma_stride, first, quadrantDc, levels);
        }
    }

    void ChromaResidual() const {
        // The chroma part of the pattern lies above its four luma bits, so one comparison covers
        // every luma combination. Reconstruct also calls this for pictures without chroma and
        // relies on their patterns having no chroma part.
        if (mb_.coded_block_pattern < kCbpChromaDc) return;
        for (int component = 0; component < 2; ++component) {
            const Dequantiser levels = Dequantiser4x4(1 + component);
            const int dcBlock = kFirstChromaDcBlock + component;
            // Without DC levels this stays zero, and AC levels can still follow. A component with
            // neither keeps its prediction.
            int16_t dc[4] = {};
            if (mb_.HasLevels(dcBlock))
                InverseChromaDC(dc, mb_.Levels(dcBlock), levels.scale[0], levels.qpDiv6);
            else if (!SquareHasLevels(ChromaAcBlock(component)))
                continue;
            AddSquare(component == 0 ? samples_.cb : samples_.cr, samples_.chroma_stride, ChromaAcBlock(component), dc,
                      levels);
        }
    }

private:
    Dequantiser Dequantiser4x4(int plane) const {
        // The 4x4 tables run Y, Cb, Cr for intra and then the same for inter: inter Cr at QP 31
        // takes table 5, row 1, with `qpDiv6` 5.
        return {scaling_.LevelScale4x4[mb_.IsIntra() ? plane : 3 + plane][mb_.qp[plane] % 6], mb_.qp[plane] / 6};
    }
    Dequantiser Dequantiser8x8() const {
        return {scaling_.LevelScale8x8[mb_.IsIntra() ? 0 : 1][mb_.qp[0] % 6], mb_.qp[0] / 6};
    }

    // The first block of each 8x8 square that has levels.
    unsigned CodedSquares() const {
        constexpr unsigned kFirstBlocks = BlockBits(0, 4, 8, 12);
        // Folds each group of four bits onto its lowest. Levels in blocks 5 and 8 (mask 0x120)
        // give 0x1FC, of which the first blocks keep bits 4 and 8.
        const unsigned pairs = mb_.coeff_mask | mb_.coeff_mask >> 1;
        return (pairs | pairs >> 2) & kFirstBlocks;
    }

    bool SquareHasLevels(int firstBlock) const { return (mb_.coeff_mask >> firstBlock & 0xF) != 0; }

    // Four blocks whose DCs came from a DC transform.
    void AddSquare(uint8_t* square, ptrdiff_t stride, int firstBlock, const int16_t* dc, Dequantiser levels) const {
        // Without AC levels the DCs are still to be added, but need no full transform: each is
        // constant over its 4x4 block.
        if (SquareHasLevels(firstBlock))
            kernels_.DequantIdctSquareAdd(square, stride, mb_.Levels(firstBlock), levels.scale, levels.qpDiv6, dc);
        else
            kernels_.AddDC8x8(square, stride, dc);
    }

    const ResidualKernels& kernels_;
    const ScalingTables& scaling_;
    const Macroblock& mb_;
    const SampleArea samples_;
};

unsigned NeighboursOf(const IntraAvailability& available, int block) {
    const auto side = [block](unsigned blocks, IntraNeighbour neighbour) { return (blocks >> block & 1) * neighbour; };
    return side(available.left, kIntraLeft) | side(available.top, kIntraTop) |
           side(available.topright, kIntraTopRight) | side(available.topleft, kIntraTopLeft);
}

// In an MBAFF frame the two halves of the left edge can belong to different macroblocks. Block 8
// is the topmost block of the lower half at that edge and answers for it.
bool HasLowerLeft(const IntraAvailability& available) {
    constexpr int kFirstLowerBlock = 8;
    return (available.left >> kFirstLowerBlock & 1) != 0;
}

// Each block predicts from the finished blocks before it. The residuals do not depend on the predictions, so they are
// all transformed first, out of the chain in which each block waits for the one before.
void ReconstructIntra4x4(const Macroblock& mb, ptrdiff_t stride, const ResidualAdder& residual) {
    // Not initialised: the loop below reads residuals just for blocks with levels, whose squares
    // have been transformed by then.
    alignas(32) int16_t residuals[kMbSize * kMbResidualStride];
    residual.Luma4x4Residuals(residuals);
    for (int block = 0; block < kLumaBlocks; ++block) {
        uint8_t* samples = residual.LumaBlock(block);
        const int mode = mb.intra.intra_pred_modes[block];
        const unsigned available = NeighboursOf(mb.intra.available, block);
        if (mb.HasLevels(block))
            IntraPredict4x4AndAdd(samples, stride, mode, available, residuals + ResidualOffset(block));
        else
            IntraPredict4x4(samples, stride, mode, available);
    }
}

void ReconstructIntra8x8(const Macroblock& mb, ptrdiff_t stride, const ResidualAdder& residual) {
    const auto addResidual = residual.Luma8x8Adder();
    for (int block = 0; block < kLumaBlocks; block += 4) {
        IntraPredict8x8(residual.LumaBlock(block), stride, mb.intra.intra_pred_modes[block],
                        NeighboursOf(mb.intra.available, block));
        // Must come before the next square is predicted, which may read these samples.
        if (mb.HasLevels(block)) addResidual(block);
    }
}

void ReconstructIntraLuma(const Macroblock& mb, const SampleArea& samples, const ResidualAdder& residual) {
    if (mb.mb_kind == kMbIntra4x4) return ReconstructIntra4x4(mb, samples.luma_stride, residual);
    if (mb.mb_kind == kMbIntra8x8) return ReconstructIntra8x8(mb, samples.luma_stride, residual);
    // Intra 16x16 is what remains here, as Reconstruct has dealt with PCM. Its left edge spans
    // both halves, so left counts as available when blocks 0 and 8 both have it.
    const unsigned available = NeighboursOf(mb.intra.available, 0);
    IntraPredict16x16(samples.luma, samples.luma_stride, mb.intra.Intra16x16PredMode,
                      HasLowerLeft(mb.intra.available) ? available : available & ~kIntraLeft);
    residual.Intra16x16Residual();
}

void PredictIntraChroma(const IntraParameters& intra, const SampleArea& samples) {
    // Chroma keeps the halves of the left edge apart, because its DC prediction works per 4x4
    // block and can use one half without the other.
    const unsigned available = NeighboursOf(intra.available, 0) | (HasLowerLeft(intra.available) * kIntraLowerLeft);
    IntraPredictChroma(samples.cb, samples.chroma_stride, intra.intra_chroma_pred_mode, available);
    IntraPredictChroma(samples.cr, samples.chroma_stride, intra.intra_chroma_pred_mode, available);
}

template <int kSize>
void StoreSquare(uint8_t* to, ptrdiff_t stride, const uint8_t* from) {
    for (int y = 0; y < kSize; ++y) std::memcpy(to + y * stride, from + y * kSize, kSize);
}

void StorePcm(const uint8_t* pcm, const SampleArea& samples, bool hasChroma) {
    StoreSquare<kMbSize>(samples.luma, samples.luma_stride, pcm);
    if (!hasChroma) return;
    StoreSquare<kChromaMbSize>(samples.cb, samples.chroma_stride, pcm + kPcmLumaBytes);
    StoreSquare<kChromaMbSize>(samples.cr, samples.chroma_stride, pcm + kPcmLumaBytes + kPcmChromaBytes);
}

}  // namespace

void Reconstructor::Reconstruct(const Macroblock& mb) {
    const SampleArea samples = MacroblockSamples(picture_, mb.position);
    if (mb.mb_kind == kMbPcm) return StorePcm(mb.pcm_samples, samples, picture_.has_chroma);
    if (!mb.IsIntra()) {
        inter_.Predict(mb, samples);
        // Intra macroblocks without levels must go on, since their prediction is formed below.
        if (mb.coeff_mask == 0) return;
    }

    const ResidualAdder residual(parameters_, mb, samples);
    if (mb.IsIntra()) {
        ReconstructIntraLuma(mb, samples, residual);
        // Chroma must be predicted before ChromaResidual adds to it; luma already has its residual
        // by now.
        if (picture_.has_chroma) PredictIntraChroma(mb.intra, samples);
    } else {
        residual.InterLumaResidual();
    }
    residual.ChromaResidual();
}

}  // namespace decoder
