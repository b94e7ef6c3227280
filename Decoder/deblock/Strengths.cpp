/*
 * Derives the boundary strengths of one macroblock: 3 or 4 beside intra macroblocks, else 2 where
 * a block has coefficients, 1 where motion differs and 0 elsewhere. The four quarters of an edge
 * are worked out together, as bytes of one word, from the coefficient masks and the vector motion
 * test. Edges between frame and field macroblocks skip that test and get at least 1. The records
 * and motion of the macroblock and its neighbours must be final before this runs.
 */
#include "Decoder/deblock/Strengths.h"

#include "Decoder/deblock/MotionEdge.h"

namespace decoder {
namespace {

bool IsIntra(const DeblockRecord& record) { return (record.mb_kind & kIntraKinds) != 0; }

// A byte of 1 or 0 for each block of a row or column of a mask in raster order.
constexpr uint32_t RowFlags(uint32_t blocks, int row) { return (blocks >> 4 * row & 0xF) * 0x204081 & UniformEdge(1); }
// For column 0 of 0x1011, which has rows 0, 1 and 3 set, `bits` is 0x1011 and `pairs` 0x00100011,
// and the result is 0x01000101: a byte per row, the first row lowest.
constexpr uint32_t ColumnFlags(uint32_t blocks, int column) {
    const uint32_t bits = blocks >> column & 0x1111;
    const uint32_t pairs = (bits | bits << 8) & 0x00110011;
    return (pairs | pairs << 4) & UniformEdge(1);
}

// 2 where either block has coefficients, else 1 where they move apart.
constexpr uint32_t InterEdge(uint32_t coded, uint32_t moved) { return 2 * coded | (moved & ~coded); }

// Half of a mixed left edge: the eight lines that face one macroblock of the pair, two lines to a quarter.
uint32_t MixedLeftEdgeBS(const DeblockRecord& current, const MbPosition& position, const DeblockRecord& left,
                         int half) {
    if (IsIntra(current) || IsIntra(left)) return UniformEdge(4);
    uint32_t coded = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Two lines of a field macroblock span four of a frame one, so on the field side two
        // quarters share a block row. For the lower frame macroblock of a pair, quarter 2 joins
        // its own row 2 to row 2 * 1 + 2 / 2 = 3 on the left.
        const int ownRow = position.IsField() ? 2 * half + quarter / 2 : quarter;
        const int leftRow = position.IsField() ? quarter : 2 * (position.mb_y % 2) + quarter / 2;
        coded |= ((current.coded_blocks >> 4 * ownRow | left.coded_blocks >> (4 * leftRow + 3)) & 1U) << 8 * quarter;
    }
    return InterEdge(coded, UniformEdge(1));
}

class StrengthDeriver {
public:
    StrengthDeriver(const CodedPicture& picture, const EdgeSite& site)
        : records_(picture.deblock_records),
          motion_(picture.Motion()),
          site_(site),
          current_(records_[site.current]),
          own_(motion_[site.current]),
          test_(site.position.IsField()) {}

    uint32_t LeftEdge() const {
        const DeblockRecord& left = records_[site_.left];
        if (IsIntra(current_) || IsIntra(left)) return UniformEdge(4);
        // The shift by 3 brings the neighbour's last column onto column 0, so one lookup covers
        // both sides of the edge.
        return InterEdge(ColumnFlags(current_.coded_blocks | left.coded_blocks >> 3, 0),
                         test_.MovesApart(MotionEdge::Column(motion_[site_.left], 3), MotionEdge::Column(own_, 0)));
    }

    uint32_t TopEdge() const {
        const DeblockRecord& above = records_[site_.above];
        // This must come before the motion test, which compares vectors of one kind only. For a
        // frame macroblock below a field pair, the word is that of the top field;
        // `MacroblockFilter` derives the other.
        if (above.mb_field_decoding_flag != current_.mb_field_decoding_flag) return MixedTopEdgeBS(current_, above);
        if (IsIntra(current_) || IsIntra(above)) return UniformEdge(site_.position.IsField() ? 3 : 4);
        return InterEdge(RowFlags(current_.coded_blocks | above.coded_blocks >> 12, 0),
                         test_.MovesApart(MotionEdge::Row(motion_[site_.above], 3), MotionEdge::Row(own_, 0)));
    }

    // Motion is compared only across the edges where the partitioning lets it differ.
    void InnerEdges(MbStrengths& strengths) const {
        if (IsIntra(current_)) {
            for (int edge = 1; edge < 4; ++edge) strengths.vertical[edge] = strengths.horizontal[edge] = UniformEdge(3);
            return;
        }
        const uint32_t coded = current_.coded_blocks;
        const Partitioning shape = current_.partitioning;
        // Leaves the inner words as they came, so the caller has to pass them zeroed.
        if (coded == 0 && shape == Partitioning::Whole) return;

#pragma GCC unroll 3
        for (int edge = 1; edge < 4; ++edge) {
            uint32_t movedAcross = 0;
            uint32_t movedDown = 0;
            // Edges 1 and 3 are compared only for `Blocks4x4`, edge 2 for every shape but `Whole`.
            // Where nothing is compared, coefficients alone decide.
            if (shape == Partitioning::Blocks4x4 || (edge == 2 && shape != Partitioning::Whole)) {
                movedAcross = test_.MovesApart(MotionEdge::Column(own_, edge - 1), MotionEdge::Column(own_, edge));
                movedDown = test_.MovesApart(MotionEdge::Row(own_, edge - 1), MotionEdge::Row(own_, edge));
            }
            // The shifts lay each block's left or upper neighbour over it. Bits that wrap from
            // column 3 into column 0 of the next row do no harm, as `edge` starts at 1.
            strengths.vertical[edge] = InterEdge(ColumnFlags(coded | coded << 1, edge), movedAcross);
            strengths.horizontal[edge] = InterEdge(RowFlags(coded | coded << 4, edge), movedDown);
        }
    }

private:
    const DeblockRecord* records_;
    const DECODER_MB_MOTION_STRUCTURE* motion_;
    const EdgeSite& site_;
    const DeblockRecord& current_;
    const DECODER_MB_MOTION_STRUCTURE& own_;
    MotionTest test_;
};

}  // namespace

uint32_t MixedTopEdgeBS(const DeblockRecord& current, const DeblockRecord& above) {
    if (IsIntra(current) || IsIntra(above)) return UniformEdge(3);
    return InterEdge(RowFlags(current.coded_blocks | above.coded_blocks >> 12, 0), UniformEdge(1));
}

MbStrengths ComputeBS(const CodedPicture& picture, const EdgeSite& site) {
    const StrengthDeriver deriver(picture, site);
    // Zeroed because edges without a neighbour are not written below, and the filter takes 0 as
    // nothing to do.
    MbStrengths strengths{};
    if (site.left != EdgeSite::kNone && site.mixed_left) {
        const DeblockRecord* records = picture.deblock_records;
        const DeblockRecord& current = records[site.current];
        strengths.vertical[0] = MixedLeftEdgeBS(current, site.position, records[site.left], 0);
        strengths.second_left = MixedLeftEdgeBS(current, site.position, records[site.left + picture.PicWidthInMbs], 1);
    } else if (site.left != EdgeSite::kNone) {
        strengths.vertical[0] = deriver.LeftEdge();
    }
    if (site.above != EdgeSite::kNone) strengths.horizontal[0] = deriver.TopEdge();
    deriver.InnerEdges(strengths);
    return strengths;
}

}  // namespace decoder
