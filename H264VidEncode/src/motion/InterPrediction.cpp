/*
 * Builds the inter prediction of a macroblock: each partition is fetched at its clamped vector for
 * one list, and a bipredicted one is fetched again for list 1 and blended in place. Direct luma
 * takes a detour, as predict_direct_luma renders it from the colocated motion into skip_pred and
 * build_inter_prediction copies it out, so skip_pred must be filled before a skipped or direct
 * block is built. Chroma has no such store and is computed from the vectors in the macroblock
 * record.
 */
#include "H264VidEncode/src/motion/InterPrediction.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "H264VidEncode/src/motion/QpelPlanes.h"

namespace encoder {
namespace {

// In quarter luma samples, which are eighth chroma samples.
struct Position {
    int x, y;
};

// Skip and direct vectors are not held to the search window, so they may point beyond the padded margin. Clamping is
// exact there: every sample that far out repeats the edge.
Position clamp_mv_to_picture(const MB_WORK_RECORD& work, int block, MotionVector mv) {
    // The sum is an absolute position in quarter samples. A block 24 samples from the left edge
    // with mv.x = -5 gives 4 * 24 - 5 = 91: luma sample 22 plus 3 quarters, or chroma sample 11
    // plus 3 eighths.
    const VectorRange& area = work.padded_area;
    return {std::clamp(4 * (work.mb_pix_x + BLOCK_XY_TABLE[block].x) + mv.x, area.x_min, area.x_max),
            std::clamp(4 * (work.mb_plane_y + BLOCK_XY_TABLE[block].y) + mv.y, area.y_min, area.y_max)};
}

// The motion of one partition; a list that it does not use has a negative index.
struct BlockMotion {
    bool is_bipredicted() const { return ref_idx[0] >= 0 && ref_idx[1] >= 0; }
    // Falls back to list 1 without testing it, so at least one index must be non-negative.
    int first_list() const { return ref_idx[0] >= 0 ? 0 : 1; }

    PerList<int8_t> ref_idx;
    PerList<MotionVector> mv;
};

template <class Record>
BlockMotion motion_of(const Record& record, int block) {
    return {{record.ref_idx[0][block], record.ref_idx[1][block]}, {record.mv[0][block], record.mv[1][block]}};
}

// Direct motion is derived for each 8x8 block, but mostly comes out the same four times.
bool direct_motion_is_uniform(const COLOCATED_MOTION& direct) {
    // A differing bit sticks in the OR, so zero at the end means that the first 4x4 blocks of the
    // four quadrants agree in both lists. Vectors of an unused list count too.
    uint32_t differences = 0;
    for (int list = 0; list < 2; ++list) {
        for (const int block : {4, 8, 12}) {
            differences |=
                std::bit_cast<uint32_t>(direct.mv[list][block]) ^ std::bit_cast<uint32_t>(direct.mv[list][0]);
            differences |= direct.ref_idx[list][block] ^ direct.ref_idx[list][0];
        }
    }
    return differences == 0;
}

int bipred_weight(const MB_WORK_RECORD& work, const BlockMotion& motion) {
    return work.references->bipred_weight[motion.ref_idx[0]][motion.ref_idx[1]];
}

void predict_luma(const MB_WORK_RECORD& work, BlockSize size, int block, const BlockMotion& motion, uint8_t* dst,
                  ptrdiff_t stride) {
    const int list = motion.first_list();
    get_luma_prediction(work, work.reference(list, motion.ref_idx[list]), size, block, motion.mv[list], dst, stride);
    if (!motion.is_bipredicted()) return;

    // Laid out as a whole macroblock, because get_luma_prediction adds the block's offset to the
    // buffer that it is given.
    LumaSamples list1;
    get_luma_prediction(work, work.reference(1, motion.ref_idx[1]), size, block, motion.mv[1], list1.data(), kMbSize);
    bipred_average(work.dsp->luma_mc, bipred_weight(work, motion), dst + block_offset(block, stride), stride,
                   &list1[block_offset(block)], kMbSize, kBlockWidth[size], kBlockHeight[size]);
}

void predict_chroma(const MB_WORK_RECORD& work, BlockSize size, int block, const BlockMotion& motion) {
    const int width = kBlockWidth[size] / 2, height = kBlockHeight[size] / 2;
    const ptrdiff_t stride = work.recon.chroma_stride;
    const auto predict_from = [&](int list, uint8_t* cb, uint8_t* cr, ptrdiff_t dst_stride) {
        const REF_LIST_ENTRY& reference = work.reference(list, motion.ref_idx[list]);
        Position position = clamp_mv_to_picture(work, block, motion.mv[list]);
        // Added before the split into whole and fractional parts, so it counts in eighths of a
        // chroma sample. The shift rounds down, which keeps negative positions right: -3 gives
        // sample -1 and fraction 5, and -8 + 5 = -3.
        position.y += reference.chroma_offset;
        const ptrdiff_t offset = (position.y >> 3) * ptrdiff_t{reference.chroma_stride} + (position.x >> 3);
        work.dsp->chroma_mc.chroma_mc(cb, cr, dst_stride, reference.cb + offset, reference.cr + offset,
                                      reference.chroma_stride, position.x & 7, position.y & 7, width, height);
    };
    // Halving the offset halves both row and column: with a stride of 100, block 12 at (8, 8)
    // gives 808 / 2 = 404, which is row 4, column 4.
    const ptrdiff_t offset = block_offset(block, stride) / 2;
    predict_from(motion.first_list(), work.recon.chroma[0] + offset, work.recon.chroma[1] + offset, stride);
    if (!motion.is_bipredicted()) return;

    // Unlike the luma buffer, these hold the partition at their start, since predict_from adds no
    // block offset.
    std::array<ChromaSamples, 2> list1;
    predict_from(1, list1[0].data(), list1[1].data(), kChromaMbSize);
    for (int plane = 0; plane < 2; ++plane)
        bipred_average(work.dsp->luma_mc, bipred_weight(work, motion), work.recon.chroma[plane] + offset, stride,
                       list1[plane].data(), kChromaMbSize, width, height);
}

template <int Size>
void copy_from_skip_pred(const MB_WORK_RECORD& work, int block) {
    uint8_t* dst = work.recon.y + block_offset(block, work.recon.stride);
    for (int y = 0; y < Size; ++y)
        std::memcpy(dst + y * work.recon.stride, &work.skip_pred[block_offset(block) + y * kMbSize], Size);
}

bool is_skip_type(const MACROBLOCK_RECORD& mb, SliceType slice_type) {
    return mb.mb_type == (slice_type == SliceType::B ? kMbBDirect : kMbPSkip);
}

}  // namespace

void get_luma_prediction(const MB_WORK_RECORD& work, const REF_LIST_ENTRY& reference, BlockSize size, int block,
                         MotionVector mv, uint8_t* dst, ptrdiff_t dst_stride) {
    const Position position = clamp_mv_to_picture(work, block, mv);
    const QpelSources sources = qpel_sources(reference.luma, reference.luma_stride, position.x, position.y);
    work.dsp->luma_mc.partition_avg[size](dst + block_offset(block, dst_stride), dst_stride, sources.first,
                                          sources.second, reference.luma_stride);
}

void predict_direct_luma(MB_WORK_RECORD& work) {
    const BlockSize size = direct_motion_is_uniform(work.colocated) ? k16x16 : k8x8;
    for (int block = 0; block < kLumaBlocks; block += kPartitionStep[size])
        predict_luma(work, size, block, motion_of(work.colocated, block), work.skip_pred.data(), kMbSize);
}

void build_inter_prediction(const MB_WORK_RECORD& work, SliceType slice_type) {
    const MACROBLOCK_RECORD& mb = *work.cur_mb;
    if (is_skip_type(mb, slice_type)) {
        copy_from_skip_pred<kMbSize>(work, 0);
    } else {
        for (const Partition& part : motion_partitions(mb, slice_type)) {
            if (part.mode == kPredDirect)
                copy_from_skip_pred<kMbSize / 2>(work, part.block);
            else
                predict_luma(work, part.size, part.block, motion_of(mb, part.block), work.recon.y, work.recon.stride);
        }
    }
    build_chroma_prediction(work, slice_type);
}

void build_chroma_prediction(const MB_WORK_RECORD& work, SliceType slice_type) {
    const MACROBLOCK_RECORD& mb = *work.cur_mb;
    // One 16x16 call is enough only if the whole macroblock shares its motion, as in P_Skip;
    // direct motion has to be tested. The test reads work.colocated but the vectors come from the
    // record, so the direct motion must already be stored there.
    if (is_skip_type(mb, slice_type) && (slice_type == SliceType::P || direct_motion_is_uniform(work.colocated))) {
        predict_chroma(work, k16x16, 0, motion_of(mb, 0));
        return;
    }
    for (const Partition& part : motion_partitions(mb, slice_type))
        predict_chroma(work, part.size, part.block, motion_of(mb, part.block));
}

}  // namespace encoder
