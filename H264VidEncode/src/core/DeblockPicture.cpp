/*
 * Deblocks a picture in two passes over the thread pool. The first derives the strengths of each
 * macroblock from the finished records, in bands of rows, and stores them in coder.strengths. The
 * second reads them and filters the planes, one job per plane. Within a plane the macroblocks go
 * strictly in address order, because each one's filters work on samples that its predecessors have
 * already changed.
 */
#include "H264VidEncode/src/core/DeblockPicture.h"

#include <bit>

namespace encoder {
namespace {

// Filters one plane. Each macroblock is finished before the next one begins.
class PlaneFilter {
public:
    PlaneFilter(const PICTURE_CODER& coder, PlaneIndex index)
        : coder_(coder),
          is_luma_(index == kPlaneLuma),
          mb_size_(is_luma_ ? kMbSize : kChromaMbSize),
          filters_(is_luma_ ? coder.dsp.deblock.luma : coder.dsp.deblock.chroma),
          plane_(coder.buffer.planes[coder.buffer.current].plane(index, coder.picture.structure)) {}

    void run() const {
        for (int address = 0; address < coder_.picture.mb_count; ++address) filter_mb(mb_position(coder_, address));
    }

private:
    struct Macroblock {
        MbPosition position;
        const MbStrengths& strengths;
        int qp;
        uint8_t* samples;
        ptrdiff_t stride;
    };

    void filter_mb(MbPosition position) const {
        const PictureStructure part =
            coder_.picture.MbaffFrameFlag ? coder_.mb_at(position).field_parity : PictureStructure::Frame;
        const PlaneView view = part_of(plane_, part);
        // The two macroblocks of a field pair share a row in the views of their own fields: with a
        // row step of 2, y = 4 and y = 5 both give row 2.
        const Macroblock mb{position, coder_.strengths[coder_.raster_index(position)], qp_at(position),
                            view.row(position.y / row_step(part) * mb_size_) + position.x * mb_size_, view.stride};
        // Vertical edges come before horizontal ones, and each direction runs from the outer edge
        // inwards. The later filters take in samples that the earlier ones changed, so another
        // order would drift from the decoder's picture.
        filter_left_edge(mb);
        filter_inner_edges(mb, kVerticalEdge);
        filter_top_edge(mb);
        filter_inner_edges(mb, kHorizontalEdge);
    }

    void filter_left_edge(const Macroblock& mb) const {
        const int left = mb.position.x - 1;
        if (mb.strengths.left_is_mixed) {
            const int top = mb.position.y - mb.position.y % 2;
            // The edge touches both macroblocks of the left pair, and each may have its own QP,
            // hence two sets of thresholds.
            const MixedEdge edge{{thresholds(mb, {left, top}), thresholds(mb, {left, top + 1})},
                                 mb.strengths.mixed_left};
            const auto field_mb_filter = is_luma_ ? deblock_luma_edge_mbaff : deblock_chroma_edge_mbaff;
            const auto frame_mb_filter = is_luma_ ? deblock_luma_edge_field : deblock_chroma_edge_field;
            // The rows are shared out differently. The first eight rows of a field macroblock meet
            // the upper left macroblock and the last eight the lower one, while the rows of a
            // frame macroblock alternate between the two.
            const auto filter = coder_.mb_at(mb.position).mb_field_decoding_flag ? field_mb_filter : frame_mb_filter;
            filter(mb.samples, mb.stride, edge);
        } else if (const EdgeStrengths bS = mb.strengths.edges[kVerticalEdge][0]; has_strength(bS)) {
            // At the border of the picture, or of a slice that is not to be filtered across, the
            // strengths are zero, so the neighbour's QP is not looked up there.
            filter_edge(mb.samples, mb.stride, kVerticalEdge, thresholds(mb, {left, mb.position.y}), bS);
        }
    }

    void filter_top_edge(const Macroblock& mb) const {
        if (mb.strengths.top_is_split) {
            for (int parity = 0; parity < 2; ++parity) {
                // With the doubled stride, parity 0 filters rows 0, 2, 4 of this macroblock
                // against the top field above, and parity 1 rows 1, 3, 5 against the bottom field.
                filter_edge(mb.samples + parity * mb.stride, 2 * mb.stride, kHorizontalEdge,
                            thresholds(mb, {mb.position.x, mb.position.y - 2 + parity}),
                            mb.strengths.split_top[parity]);
            }
        } else if (const EdgeStrengths bS = mb.strengths.edges[kHorizontalEdge][0]; has_strength(bS)) {
            filter_edge(mb.samples, mb.stride, kHorizontalEdge, thresholds(mb, mb_above(coder_, mb.position)), bS);
        }
    }

    // Chroma has one inner edge, which lies on the middle edge of the luma.
    void filter_inner_edges(const Macroblock& mb, EdgeDirection direction) const {
        const ptrdiff_t across = direction == kVerticalEdge ? 1 : mb.stride;
        for (int offset = 4; offset < mb_size_; offset += 4) {
            // Luma offset 12 gives edge 3. Chroma offset 4 gives 4 * 4 / 8 = 2, the middle luma
            // edge.
            const EdgeStrengths bS = mb.strengths.edges[direction][4 * offset / mb_size_];
            if (has_strength(bS))
                filter_edge(mb.samples + offset * across, mb.stride, direction, thresholds(mb, mb.position), bS);
        }
    }

    // Tests the four strengths at once, which requires EdgeStrengths to be exactly four bytes.
    static bool has_strength(EdgeStrengths bS) { return std::bit_cast<uint32_t>(bS) != 0; }

    void filter_edge(uint8_t* pix, ptrdiff_t stride, EdgeDirection direction, const EdgeThresholds& edge,
                     EdgeStrengths bS) const {
        // One entry is enough: the strongest value comes from intra coding, which holds for a
        // whole macroblock, so all four entries have it or none does.
        if (bS[0] == kStrongestEdge) {
            filters_.strong[direction](pix, stride, edge);
        } else {
            filters_.normal[direction](pix, stride, edge, bS);
        }
    }

    int qp_at(MbPosition position) const {
        const int qp = coder_.mb_at(position).QP_Y;
        return is_luma_ ? qp : chroma_qp(qp, coder_.pps.chroma_qp_index_offset);
    }

    EdgeThresholds thresholds(const Macroblock& mb, MbPosition other_side) const {
        // The average rounds up: 27 and 30 give 29. For chroma each side's QP is mapped first and
        // then averaged.
        const int average_qp = (mb.qp + qp_at(other_side) + 1) >> 1;
        const DeblockingOffsets& offsets = coder_.picture.deblocking_offsets;
        // The offsets are held in the halved form of the slice header, so an alpha of 2 raises the
        // index by 4.
        return edge_thresholds(average_qp + 2 * offsets.alpha, average_qp + 2 * offsets.beta);
    }

    const PICTURE_CODER& coder_;
    bool is_luma_;
    int mb_size_;
    const EdgeFilters& filters_;
    PlaneView plane_;  // the frame, or the field that is the current picture
};

// A band writes the strengths of its own rows and otherwise only reads records, so bands need not
// wait for one another.
void get_strength_job(PICTURE_CODER& coder, int first_row, int end_row) {
    for (int y = first_row; y < end_row; ++y) {
        for (int x = 0; x < coder.sps.width_in_mbs; ++x)
            coder.strengths[coder.raster_index({x, y})] = mb_strength(coder, {x, y});
    }
}

}  // namespace

void deblock_reconstructed_picture(PICTURE_CODER& coder) {
    constexpr auto kPriority = platform::ThreadPriority::AboveNormal;
    RunInBands(*coder.threads, coder.picture.height_in_mbs, 1, {"GetStrength", kPriority},
               [&](int first_row, int end_row) { get_strength_job(coder, first_row, end_row); });
    // Strengths are shared read-only by now, and each job changes the samples of a single plane.
    RunJobs(*coder.threads, static_cast<int>(kSamplePlanes.size()), {"Deblock", kPriority},
            [&](int plane) { PlaneFilter(coder, kSamplePlanes[plane]).run(); });
}

}  // namespace encoder
