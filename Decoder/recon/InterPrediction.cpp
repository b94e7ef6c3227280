/*
 * Builds the motion-compensated prediction of one macroblock and leaves it in the caller's sample
 * area. Predict stores the macroblock, its reference lists and its kernel set in members, then
 * splits the work by partitioning into blocks. Each block takes either the direct path, where a
 * second list is averaged onto the first in place, or the weighted path, where the second list
 * goes to a scratch area and is then combined. Both paths end in Interpolate, which reads the
 * reference directly or, close to the picture's border, through windows fetched into edge buffers.
 * Chroma follows luma at half size and is skipped when the picture has none.
 */
#include "Decoder/recon/InterPrediction.h"

#include "Decoder/macroblock/MbTypes.h"

namespace decoder {
namespace {

// How far the six-tap filter reaches beyond a block.
constexpr int kTapsBefore = 2;
// A fractional position lies between the third and fourth of the six taps, so the filter needs two
// samples before the block and three after it.
constexpr int kTapsAfter = 3;

// Macroblock types whose partitions all predict from one and the same list have a kernel set of their own.
bool IsSingleListType(const Macroblock& mb) {
    // Built at compile time as one bit per B type. Or-ing the lists of both partitions leaves a
    // single flag only if they agree: list 0 with list 0 sets the bit, list 0 with list 1 gives
    // both flags and leaves it clear.
    constexpr uint32_t kSingleListBTypes = [] {
        uint32_t types = 0;
        for (size_t mb_type = 0; mb_type < B_MB_PART_PRED.size(); ++mb_type) {
            const unsigned lists = B_MB_PART_PRED[mb_type].lists[0] | B_MB_PART_PRED[mb_type].lists[1];
            if (lists == kPredL0 || lists == kPredL1) types |= 1U << mb_type;
        }
        return types;
    }();
    // P macroblocks are settled first, because their mb_type would index a mask that is numbered
    // for B types.
    return (mb.mb_kind & (kMbPInter | kMbPSkip)) != 0 || (kSingleListBTypes >> mb.mb_type & 1) != 0;
}

}  // namespace

void InterPredictor::Predict(const Macroblock& mb, const SampleArea& samples) {
    // The helpers below read these members instead of taking arguments, so all of them must be set
    // before the first block is predicted. The macroblock is kept by address and has to stay valid
    // throughout the call.
    mb_ = &mb;
    samples_ = samples;
    references_ = &parameters_.references[mb.position.structure];
    lumaKernels_ = IsSingleListType(mb) ? parameters_.single_list_kernels : parameters_.bi_predictive_kernels;
    // A field has half the lines of its frame, and the border tests must use that height: 68
    // macroblock rows give 1088 lines for a frame macroblock and 544 for a field one.
    lumaHeight_ = kMbSize * picture_.FrameHeightInMbs >> (mb.position.IsField() ? 1 : 0);

    switch (mb.inter.partitioning) {
        case Partitioning::Whole: PredictBlock<16, 16>(0, 0); break;
        case Partitioning::Rows16x8:
            PredictBlock<16, 8>(0, 0);
            // Offsets count 4x4 blocks, so 2 is luma row 8, the start of the lower partition.
            PredictBlock<16, 8>(0, 2);
            break;
        case Partitioning::Columns8x16:
            PredictBlock<8, 16>(0, 0);
            PredictBlock<8, 16>(2, 0);
            break;
        case Partitioning::Quadrants:
            for (int i = 0; i < 4; ++i) PredictBlock<8, 8>(QuadrantColumn(i), QuadrantRow(i));
            break;
        case Partitioning::Blocks4x4:
            for (int i = 0; i < 4; ++i) PredictQuadrant(QuadrantColumn(i), QuadrantRow(i));
            break;
    }
}

// In the largest pieces that its vectors allow.
void InterPredictor::PredictQuadrant(int x, int y) {
    // Reference indices are per quadrant, so only vectors can differ here. Both lists are
    // compared, even one the quadrant does not use; a difference there only means smaller pieces,
    // with the same result.
    const auto alike = [&](int first, int second) {
        const int origin = RasterBlock(x, y);
        const auto* mv = mb_->inter.mv;
        return mv[0][origin + first] == mv[0][origin + second] && mv[1][origin + first] == mv[1][origin + second];
    };
    constexpr int kRight = RasterBlock(1, 0);
    constexpr int kDown = RasterBlock(0, 1);
    const bool rows = alike(0, kRight) && alike(kDown, kDown + kRight);
    const bool columns = alike(0, kDown) && alike(kRight, kDown + kRight);
    if (rows && columns) {
        PredictBlock<8, 8>(x, y);
    } else if (rows) {
        for (int i = 0; i < 2; ++i) PredictBlock<8, 4>(x, y + i);
    } else if (columns) {
        for (int i = 0; i < 2; ++i) PredictBlock<4, 8>(x + i, y);
    } else {
        for (int i = 0; i < 4; ++i) PredictBlock<4, 4>(x + i % 2, y + i / 2);
    }
}

// `x` and `y` count 4x4 blocks within the macroblock.
template <int kWidth, int kHeight>
[[gnu::noinline]] void InterPredictor::PredictBlock(int x, int y) {
    // A block as wide or as tall as the macroblock starts at its edge; saying so spares the offset arithmetic.
    if constexpr (kWidth == kMbSize) x = 0;
    if constexpr (kHeight == kMbSize) y = 0;
    const InterParameters& inter = mb_->inter;
    const int quadrant = QuadrantAt(x, y);
    const Block block{kMbSize * mb_->position.mb_x + 4 * x, kMbSize * mb_->position.own_row + 4 * y, kWidth, kHeight};
    // An unused list has a negative index. Or-ing keeps the sign bit of either, so the result is
    // non-negative only when both lists are used.
    const bool bothLists = (inter.ref_idx[0][quadrant] | inter.ref_idx[1][quadrant]) >= 0;
    if (parameters_.weighting == Weighting::Explicit ||
        (bothLists && parameters_.weighting == Weighting::Implicit &&
         inter.implicit_weight[quadrant] != InterParameters::kEqualWeights)) [[unlikely]]
        return PredictWeighted(x, y, block);

    const Destination to{samples_, 4 * x, 4 * y};
    // Falling back to list 1 relies on the rule that every quadrant uses at least one list;
    // otherwise the index below would be negative.
    const int list = inter.ref_idx[0][quadrant] < 0 ? 1 : 0;
    Interpolate(to, references_->entries[list][inter.ref_idx[list][quadrant]], block, inter.mv[list][RasterBlock(x, y)],
                Store::Plain);
    // This must come second, since averaging reads the list 0 prediction already in the
    // destination. With both lists in use, the first pass was certainly list 0.
    if (bothLists)
        Interpolate(to, references_->entries[1][inter.ref_idx[1][quadrant]], block, inter.mv[1][RasterBlock(x, y)],
                    Store::Averaged);
}

// Explicit weights, and implicit ones other than the plain mean of two lists, take a pass over the block of their own,
// so their few blocks are predicted here, out of the way of the others.
[[gnu::noinline]] void InterPredictor::PredictWeighted(int x, int y, Block block) {
    const InterParameters& inter = mb_->inter;
    const int quadrant = QuadrantAt(x, y);
    const SampleArea samples = samples_.At(4 * x, 4 * y);

    const int list = inter.ref_idx[0][quadrant] < 0 ? 1 : 0;
    const ReferencePicture& first = references_->entries[list][inter.ref_idx[list][quadrant]];
    Interpolate({samples_, 4 * x, 4 * y}, first, block, inter.mv[list][RasterBlock(x, y)], Store::Plain);
    // Implicit weights need both lists, so a block of one list is weighed explicitly.
    if ((inter.ref_idx[0][quadrant] | inter.ref_idx[1][quadrant]) < 0) {
        // The weights are applied in place, over the plain prediction just stored.
        Weigh(samples, block, first);
        return;
    }

    const ReferencePicture& second = references_->entries[1][inter.ref_idx[1][quadrant]];
    // The second prediction always starts at the scratch origin, wherever the block lies in the
    // macroblock, and has its own strides. It cannot go to the picture, where the unweighted first
    // prediction is still needed.
    const SampleArea scratch{secondLuma_, secondChroma_[0], secondChroma_[1], kMbSize, kChromaMbSize};
    Interpolate({scratch, 0, 0}, second, block, inter.mv[1][RasterBlock(x, y)], Store::Plain);
    if (parameters_.weighting == Weighting::Explicit) {
        Combine(samples, scratch, block, ExplicitWeights(first, second));
    } else {
        // Implicit weights depend on the reference pair alone, so the three planes share them.
        const BiWeights weights = BiWeights::Implicit(inter.implicit_weight[quadrant]);
        Combine(samples, scratch, block, {weights, weights, weights});
    }
}

// One test serves all planes: where the full reach of the luma filter fits, so does the chroma window.
[[gnu::always_inline]] inline void InterPredictor::Interpolate(Destination to, const ReferencePicture& reference,
                                                               Block block, MotionVector mv, Store store) {
    // The shift rounds down, also for negative vectors, and the low two bits are the
    // quarter-sample remainder: -3 gives whole step -1 and fraction 1, that is -0.75.
    const int x = block.x + (mv.x >> 2);
    const int y = block.y + (mv.y >> 2);
    // Four distances to the borders, or-ed so that one sign test covers them all. With a width of
    // 1920 and a 16-wide block, x may reach 1901, whose last tap reads column 1919.
    const int room = (x - kTapsBefore) | (y - kTapsBefore) | (picture_.LumaWidth() - kTapsAfter - block.width - x) |
                     (lumaHeight_ - kTapsAfter - block.height - y);
    if (room < 0) [[unlikely]]
        return InterpolateNearEdge(to, reference, block, mv, store);

    const ptrdiff_t lumaStride = samples_.luma_stride;
    // The destination stride is passed separately because the destination may be the scratch area.
    // The reference is read with the picture area's stride, so both must have the same line
    // layout.
    LumaKernelsFor(store)[LumaWidthIndex(block.width)][LumaPosition(mv.x, mv.y)](
        to.Luma(), to.area.luma_stride, reference.planes[0] + y * lumaStride + x, lumaStride, block.height);
    if (!picture_.has_chroma) return;

    // Half-size chroma turns quarter luma samples into eighths of a chroma sample. For block.x 8
    // and mv.x 5 the sum is 37: whole sample 4, fraction 5.
    const int eighthsX = 4 * block.x + mv.x;
    const int eighthsY = 4 * block.y + mv.y + reference.chroma_mv_offset;
    const ptrdiff_t offset = (eighthsY >> 3) * samples_.chroma_stride + (eighthsX >> 3);
    ChromaKernelsFor(store)[WidthIndex(block.width / 2)][ChromaCase(eighthsX & 7, eighthsY & 7)](
        to.area.cb + to.ChromaOffset(), to.area.cr + to.ChromaOffset(), to.area.chroma_stride,
        reference.planes[1] + offset, reference.planes[2] + offset, samples_.chroma_stride, block.height / 2,
        eighthsX & 7, eighthsY & 7);
}

// Takes the same steps as Interpolate, but fetches just the samples the kernels will read, so the
// kernels themselves need no border checks.
void InterPredictor::InterpolateNearEdge(Destination to, const ReferencePicture& reference, Block block,
                                         MotionVector mv, Store store) {
    // A whole-sample direction is not filtered and needs no margin. An 8x8 block with vector (5,
    // 8) fetches 13 columns, starting two before its own, but only 8 rows.
    const int left = (mv.x & 3) != 0 ? kTapsBefore : 0;
    const int top = (mv.y & 3) != 0 ? kTapsBefore : 0;
    const Window lumaWindow{block.x + (mv.x >> 2) - left, block.y + (mv.y >> 2) - top,
                            block.width + (left > 0 ? left + kTapsAfter : 0),
                            block.height + (top > 0 ? top + kTapsAfter : 0)};
    const FetchedWindow luma = edgeBuffers_[0].Fetch(
        {reference.planes[0], samples_.luma_stride, picture_.LumaWidth(), lumaHeight_}, lumaWindow);
    LumaKernelsFor(store)[LumaWidthIndex(block.width)][LumaPosition(mv.x, mv.y)](
        to.Luma(), to.area.luma_stride, luma.samples + top * luma.stride + left, luma.stride, block.height);
    if (!picture_.has_chroma) return;

    const int eighthsX = 4 * block.x + mv.x;
    const int eighthsY = 4 * block.y + mv.y + reference.chroma_mv_offset;
    const int xFrac = eighthsX & 7;
    const int yFrac = eighthsY & 7;
    // Chroma interpolation blends neighbouring samples, so a fraction needs one extra column or
    // row: a width of 4 becomes 5.
    const Window window{eighthsX >> 3, eighthsY >> 3, block.width / 2 + (xFrac != 0 ? 1 : 0),
                        block.height / 2 + (yFrac != 0 ? 1 : 0)};
    const auto fetch = [&](int component) {
        return edgeBuffers_[component].Fetch(
            {reference.planes[1 + component], samples_.chroma_stride, picture_.ChromaWidth(), lumaHeight_ / 2}, window);
    };
    // Cb reuses the buffer that held the luma window, so the luma kernel must have run before
    // this. Cr needs the other buffer, because one kernel call reads both windows.
    const FetchedWindow cb = fetch(0);
    const FetchedWindow cr = fetch(1);
    ChromaKernelsFor(store)[WidthIndex(block.width / 2)][ChromaCase(xFrac, yFrac)](
        to.area.cb + to.ChromaOffset(), to.area.cr + to.ChromaOffset(), to.area.chroma_stride, cb.samples, cr.samples,
        cb.stride, block.height / 2, xFrac, yFrac);
}

int InterPredictor::Log2WeightDenom(int plane) const {
    return plane == 0 ? parameters_.luma_log2_weight_denom : parameters_.chroma_log2_weight_denom;
}

void InterPredictor::Weigh(const SampleArea& samples, Block block, const ReferencePicture& reference) const {
    const auto weigh = [&](int plane, uint8_t* origin, ptrdiff_t stride, int width, int height) {
        const PredictionWeight factors = reference.weights[plane];
        const int logWD = Log2WeightDenom(plane);
        // A weight of one in fixed point with no offset changes nothing, for instance weight 32
        // with a denominator of 5, so the pass is skipped.
        if (factors.weight == 1 << logWD && factors.offset == 0) return;
        parameters_.dsp->prediction.WeightedUniPred[WidthIndex(width)](origin, stride, height, logWD, factors.weight,
                                                                       factors.offset);
    };
    weigh(0, samples.luma, samples.luma_stride, block.width, block.height);
    if (!picture_.has_chroma) return;
    weigh(1, samples.cb, samples.chroma_stride, block.width / 2, block.height / 2);
    weigh(2, samples.cr, samples.chroma_stride, block.width / 2, block.height / 2);
}

// Writes the result over `first`; `second` is only read.
void InterPredictor::Combine(const SampleArea& first, const SampleArea& second, Block block,
                             const std::array<BiWeights, 3>& weights) const {
    const auto& kernels = parameters_.dsp->prediction.WeightedBiPred;
    kernels[WidthIndex(block.width)](first.luma, first.luma_stride, second.luma, second.luma_stride, block.height,
                                     weights[0]);
    if (!picture_.has_chroma) return;
    const BiWeightKernel chroma = kernels[WidthIndex(block.width / 2)];
    chroma(first.cb, first.chroma_stride, second.cb, second.chroma_stride, block.height / 2, weights[1]);
    chroma(first.cr, first.chroma_stride, second.cr, second.chroma_stride, block.height / 2, weights[2]);
}

std::array<BiWeights, 3> InterPredictor::ExplicitWeights(const ReferencePicture& first,
                                                         const ReferencePicture& second) const {
    std::array<BiWeights, 3> weights{};
    for (int plane = 0; plane < 3; ++plane) {
        const PredictionWeight l0 = first.weights[plane];
        const PredictionWeight l1 = second.weights[plane];
        // The two offsets are averaged with halves rounded up, so 3 and 4 give 4. The denominator
        // is shared by both lists, but differs between luma and chroma.
        weights[plane] = {Log2WeightDenom(plane), l0.weight, l1.weight, (l0.offset + l1.offset + 1) >> 1};
    }
    return weights;
}

}  // namespace decoder
