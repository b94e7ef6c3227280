/*
 * Derives how strongly the edges of a macroblock are to be filtered, from its own record and those
 * of its neighbours to the left and above. derive() goes through the left, top and inner edges,
 * and each of them comes down to block_strength(), which compares the two 4x4 blocks p and q on
 * either side of the edge. Where frame and field pairs of an MBAFF frame meet, the left edge gets
 * one strength per row, and the top edge of a frame macroblock is split into one edge per field.
 * The coder is only read, so macroblocks can be derived in any order.
 */
#include "H264VidEncode/src/core/BoundaryStrength.h"

#include <cstdlib>

#include "H264VidEncode/src/core/Picture.h"

namespace encoder {
namespace {

constexpr uint8_t kMotionEdge = 1;
constexpr uint8_t kResidualEdge = 2;
constexpr uint8_t kIntraEdge = 3;

// The 4x4 block of a macroblock that holds the sample at (x, y).
struct Block {
    Block(const MACROBLOCK_RECORD& owner, int x, int y) : mb(owner), index(block_at(x, y)) {}

    bool has_coefficients() const { return (mb.nonzero_block_mask >> index & 1) != 0; }

    const MACROBLOCK_RECORD& mb;
    int index;
};

// What a block takes from one list.
struct Prediction {
    // Matches no picture, so two blocks that both leave a list unused count as alike in it.
    int picture_id = -1;
    MotionVector mv;
};

class StrengthDerivation {
public:
    StrengthDerivation(const PICTURE_CODER& coder, MbPosition position)
        : coder_(coder), position_(position), mb_(coder.mb_at(position)) {}

    MbStrengths derive() const {
        MbStrengths strengths;
        if (position_.x > 0) derive_left_edge(strengths);
        const bool is_field_of_pair = coder_.picture.MbaffFrameFlag && mb_.mb_field_decoding_flag;
        // Both field macroblocks of a pair have their upper neighbour in the pair above. In the
        // topmost pair, the one at y = 1 therefore has none either.
        if (position_.y >= (is_field_of_pair ? 2 : 1)) derive_top_edge(strengths);

        // With the 8x8 transform only the middle edge, index 2, is a transform edge. Edges 1 and 3
        // keep their zeros.
        const int step = mb_.transform_size_8x8_flag ? 2 : 1;
        for (int edge = step; edge < 4; edge += step) {
            strengths.edges[kVerticalEdge][edge] = edge_strengths(mb_, kVerticalEdge, 4 * edge);
            strengths.edges[kHorizontalEdge][edge] = edge_strengths(mb_, kHorizontalEdge, 4 * edge);
        }
        return strengths;
    }

private:
    bool may_filter_against(const MACROBLOCK_RECORD& neighbour) const {
        return coder_.picture.deblocking != DeblockingMode::WithinSlices || neighbour.slice_num == mb_.slice_num;
    }

    void derive_left_edge(MbStrengths& strengths) const {
        const MACROBLOCK_RECORD& left = coder_.mb_at({position_.x - 1, position_.y});
        if (!may_filter_against(left)) return;
        strengths.left_is_mixed = left.mb_field_decoding_flag != mb_.mb_field_decoding_flag;
        if (!strengths.left_is_mixed) {
            strengths.edges[kVerticalEdge][0] = edge_strengths(left, kVerticalEdge, 0);
            return;
        }

        // Follow each row through the 32 rows of the pair into the neighbour that owns it.
        const int bottom = position_.y % 2;
        const bool is_field_mb = mb_.mb_field_decoding_flag;
        for (int y = 0; y < kMbSize; ++y) {
            // Example for y = 5 in the bottom macroblock: a field macroblock is at pair row 11,
            // which belongs to row 11 of the upper frame macroblock on the left. A frame
            // macroblock is at pair row 21, which belongs to row 10 of the bottom field
            // macroblock.
            const int pair_row = is_field_mb ? 2 * y + bottom : y + kMbSize * bottom;
            const int owner = is_field_mb ? pair_row / kMbSize : pair_row % 2;
            const int owner_row = is_field_mb ? pair_row % kMbSize : pair_row / 2;
            const Block p(coder_.mb_at({position_.x - 1, position_.y - bottom + owner}), kMbSize - 1, owner_row);
            strengths.mixed_left[y] = block_strength(p, Block(mb_, 0, y), kStrongestEdge);
        }
    }

    void derive_top_edge(MbStrengths& strengths) const {
        const MbPosition position = mb_above(coder_, position_);
        const MACROBLOCK_RECORD& above = coder_.mb_at(position);
        if (!may_filter_against(above)) return;
        // A bottom frame macroblock has the top one of its own pair above it, also a frame
        // macroblock, so a split arises only at the top of a pair. There `position` is the bottom
        // field macroblock of the pair above, and the top field's lies one row higher.
        strengths.top_is_split = above.mb_field_decoding_flag && !mb_.mb_field_decoding_flag;
        if (strengths.top_is_split) {
            strengths.split_top = {edge_strengths(coder_.mb_at({position.x, position.y - 1}), kHorizontalEdge, 0),
                                   edge_strengths(above, kHorizontalEdge, 0)};
        } else {
            strengths.edges[kHorizontalEdge][0] = edge_strengths(above, kHorizontalEdge, 0);
        }
    }

    // The edge `offset` samples into the macroblock, whose other side lies in `neighbour`.
    EdgeStrengths edge_strengths(const MACROBLOCK_RECORD& neighbour, EdgeDirection direction, int offset) const {
        const bool vertical = direction == kVerticalEdge;
        // Rows of a field lie too far apart for the strongest filter.
        const bool between_field_rows = !vertical && (mb_.mb_field_decoding_flag || neighbour.mb_field_decoding_flag);
        const uint8_t intra_strength = offset == 0 && !between_field_rows ? kStrongestEdge : kIntraEdge;
        // The sample just before the edge: 15 in the neighbour for offset 0, 3 in the same
        // macroblock for offset 4.
        const int before = (offset + kMbSize - 1) % kMbSize;

        EdgeStrengths strengths;
        for (int quarter = 0; quarter < 4; ++quarter) {
            const int along = 4 * quarter;
            const Block p = vertical ? Block(neighbour, before, along) : Block(neighbour, along, before);
            const Block q = vertical ? Block(mb_, offset, along) : Block(mb_, along, offset);
            strengths[quarter] = block_strength(p, q, intra_strength);
        }
        return strengths;
    }

    uint8_t block_strength(const Block& p, const Block& q, uint8_t intra_strength) const {
        // The tests run from the strongest reason to the weakest, and the first that applies
        // decides. Motion is compared last, when both blocks are inter coded and of the same frame
        // or field kind, so that their vectors have the same vertical unit.
        if (p.mb.is_intra() || q.mb.is_intra()) return intra_strength;
        if (p.has_coefficients() || q.has_coefficients()) return kResidualEdge;
        if (p.mb.mb_field_decoding_flag != q.mb.mb_field_decoding_flag) return kMotionEdge;
        return strength_bipred_pair(p, q);
    }

    // It does not matter through which list a picture is reached.
    uint8_t strength_bipred_pair(const Block& p, const Block& q) const {
        const Prediction p0 = prediction(p, 0), p1 = prediction(p, 1), q0 = prediction(q, 0), q1 = prediction(q, 1);
        // If p takes a picture from list 0 alone and q takes the same one from list 1 alone, the
        // crossed comparison finds them alike as long as their vectors are close.
        return (is_alike(p0, q0) && is_alike(p1, q1)) || (is_alike(p0, q1) && is_alike(p1, q0)) ? 0 : kMotionEdge;
    }

    Prediction prediction(const Block& block, int list) const {
        const int ref_idx = block.mb.ref_idx[list][block.index];
        if (ref_idx == kNoReference) return {};
        // Pictures are compared by identity because the same index can mean different pictures in
        // different lists.
        return {coder_.ref_set(block.mb.field_parity).lists[list][ref_idx].picture_id, block.mb.mv[list][block.index]};
    }

    // The same picture, and vectors less than one frame sample apart.
    bool is_alike(const Prediction& a, const Prediction& b) const {
        constexpr int kWholeSample = 4;
        // Vectors are in quarter samples, and one row of a field spans two rows of the frame. A
        // vertical difference of 2 is thus alike in a frame macroblock but a motion edge in a
        // field macroblock.
        const int vertical_limit = mb_.mb_field_decoding_flag ? kWholeSample / 2 : kWholeSample;
        return a.picture_id == b.picture_id && std::abs(a.mv.x - b.mv.x) < kWholeSample &&
               std::abs(a.mv.y - b.mv.y) < vertical_limit;
    }

    const PICTURE_CODER& coder_;
    MbPosition position_;
    const MACROBLOCK_RECORD& mb_;
};

}  // namespace

MbPosition mb_above(const PICTURE_CODER& coder, MbPosition position) {
    if (!coder.picture.MbaffFrameFlag || !coder.mb_at(position).mb_field_decoding_flag)
        return {position.x, position.y - 1};
    // For y = 5 this is row 3. If that pair is a field pair, the macroblock of the same parity is
    // taken: row 3 for y = 5, row 2 for y = 4. Under a frame pair both field macroblocks get row
    // 3.
    const MbPosition last_of_pair_above = {position.x, position.y - position.y % 2 - 1};
    return coder.mb_at(last_of_pair_above).mb_field_decoding_flag ? MbPosition{position.x, position.y - 2}
                                                                  : last_of_pair_above;
}

MbStrengths mb_strength(const PICTURE_CODER& coder, MbPosition position) {
    return StrengthDerivation(coder, position).derive();
}

}  // namespace encoder
