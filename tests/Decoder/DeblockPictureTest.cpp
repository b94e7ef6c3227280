// Compares the filter with a line-by-line reading of H.264 8.7, on random pictures that have what the conformance
// streams lack: several slices with their own offsets and filter modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "Decoder/deblock/Deblock.h"
#include "Decoder/dsp/DecoderDsp.h"
#include "Decoder/macroblock/Macroblock.h"
#include "common/H264Tables.h"

namespace decoder {
namespace {

constexpr int kWidthInMbs = 4;
// Must be even, because MBAFF pictures are made of pairs of macroblock rows.
constexpr int kHeightInMbs = 6;
constexpr int kMbs = kWidthInMbs * kHeightInMbs;

constexpr int MbSize(int plane) { return plane == 0 ? kMbSize : kChromaMbSize; }

// A picture of invented samples, records and motion. Equal arguments give equal pictures, which
// lets the test filter one picture in two ways. `view` points into the vectors of this object, so
// the view of a copy would still refer to the original.
class RandomPicture {
public:
    RandomPicture(MbStructure structure, bool mbaff, unsigned seed) : random_(seed), records_(kMbs), motion_(kMbs) {
        view = {kWidthInMbs, kHeightInMbs, true, structure, mbaff, {}, records_.data(), motion_.data()};
        for (int plane = 0; plane < 3; ++plane) {
            samples[plane].resize(kMbs * MbSize(plane) * MbSize(plane));
            // Samples from 120 to 129 are close enough together for many edges to pass the alpha
            // and beta thresholds; with arbitrary values the filter would seldom act.
            std::ranges::generate(samples[plane], [&] { return 120 + Below(10); });
            view.planes[plane] = samples[plane].data();
        }
        // The two macroblocks of an MBAFF pair must share their slice and their field flag, so
        // both are drawn once for the pair.
        const int rowsTogether = mbaff ? 2 : 1;
        DeblockRecord common;
        for (int unit = 0; unit < view.MbCount() / rowsTogether; ++unit) {
            // The first unit has to start a slice, or `common` would have no settings. After that,
            // one unit in four does so on average.
            if (unit == 0 || Below(4) == 0) StartSlice(common);
            common.mb_field_decoding_flag = mbaff && Below(2) == 0;
            // Units run along the rows of pairs. In MBAFF, unit 5 with i = 1 is in row 5 / 4 * 2 +
            // 1 = 3 and column 1, hence at index 13.
            for (int i = 0; i < rowsTogether; ++i)
                Invent((unit / kWidthInMbs * rowsTogether + i) * kWidthInMbs + unit % kWidthInMbs, common);
        }
    }

    CodedPicture view;
    std::array<std::vector<uint8_t>, 3> samples;

private:
    int Below(int limit) { return static_cast<int>(random_() % limit); }

    void StartSlice(DeblockRecord& common) {
        // Even offsets from -12 to 12, the whole range that a slice header can express.
        const auto offset = [&] { return static_cast<int8_t>(2 * Below(13) - 12); };
        ++common.slice_num;
        // Mode 1 turns the filter off for the slice and gets a chance of one in six; otherwise 0
        // and 2 are equally likely.
        common.settings = {static_cast<DeblockMode>(Below(6) == 0 ? 1 : 2 * Below(2)), offset(), offset()};
    }

    // The record is passed by value: it brings along what the slice and the pair share, and the
    // rest is drawn for this macroblock alone.
    void Invent(int index, DeblockRecord record) {
        record.mb_kind = Below(4) == 0 ? kMbIntra4x4 : kMbBInter;
        // Each block is coded with a chance of one in eight. If most were, strength 2 would hide
        // the comparison of the motion.
        record.coded_blocks = random_() & random_() & random_();
        record.transform_size_8x8_flag = Below(4) == 0;
        record.partitioning = Partitioning::Blocks4x4;
        std::ranges::generate(record.qp, [&] { return 20 + Below(32); });
        records_[index] = record;

        // Starts from the motion of an intra macroblock, so a list that a quadrant does not use
        // keeps those values.
        DECODER_MB_MOTION_STRUCTURE& motion = view.Motion()[index] = kIntraMotion;
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            // A mask of 1 to 3: bit 0 stands for list 0, bit 1 for list 1, and at least one of
            // them is used.
            const int lists = 1 + Below(3);
            for (int list = 0; list < 2; ++list) {
                if (!(lists >> list & 1)) continue;
                motion.ref_pic_id[list][quadrant] = Below(4) == 0;
                // Vector components from -2 to 2 differ by up to 4, which reaches both limits of
                // the comparison: 4, and 2 for vertical components in fields.
                for (int block = 4 * quadrant; block < 4 * quadrant + 4; ++block)
                    motion.mv[list][kBlkIdxToRaster[block]] = {static_cast<int16_t>(Below(5) - 2),
                                                               static_cast<int16_t>(Below(5) - 2)};
            }
        }
    }

    std::mt19937 random_;
    std::vector<DeblockRecord> records_;
    std::vector<DECODER_MB_MOTION_STRUCTURE> motion_;
};

// 8.7.2.3 and 8.7.2.4. `q0` is followed by the q samples and preceded by the p samples, `step` apart.
void FilterLine(uint8_t* q0, int step, int bS, int indexA, int indexB, bool chroma) {
    const int alpha = h264::kDeblockAlpha[indexA];
    const int beta = h264::kDeblockBeta[indexB];
    // The samples are copied before anything is written, since the formulas of both sides take the
    // unfiltered values of either side.
    int sides[2][4];
    for (int i = 0; i < 4; ++i) {
        sides[0][i] = q0[-(i + 1) * step];
        sides[1][i] = q0[i * step];
    }
    const int *p = sides[0], *q = sides[1];
    if (bS == 0 || std::abs(p[0] - q[0]) >= alpha || std::abs(p[1] - p[0]) >= beta || std::abs(q[1] - q[0]) >= beta)
        return;
    // False for chroma, which confines the changes there to p0 and q0.
    const auto isFlat = [&](const int* s) { return !chroma && std::abs(s[2] - s[0]) < beta; };
    for (int side = 0; side < 2; ++side) {
        const int *s = sides[side], *o = sides[1 - side];
        // Index i counts away from the edge on both sides: 0 is q0 itself on the q side and one
        // step before it on the p side.
        const auto set = [&](int i, int value) { q0[(side ? i : -i - 1) * step] = std::clamp(value, 0, 255); };
        if (bS < 4) {
            const int tc0 = h264::kDeblockTc0[indexA][bS - 1];
            const int tc = tc0 + (chroma ? 1 : isFlat(p) + isFlat(q));
            // With p1 = p0 = 120 and q0 = q1 = 126 this is (24 - 6 + 4) >> 3 = 2. A tc of 1 limits
            // it to 1, so p0 becomes 121 and q0 125.
            const int delta = std::clamp((4 * (q[0] - p[0]) + p[1] - q[1] + 4) >> 3, -tc, tc);
            set(0, s[0] + (side ? -delta : delta));
            if (isFlat(s)) set(1, s[1] + std::clamp((s[2] + ((p[0] + q[0] + 1) >> 1) - 2 * s[1]) >> 1, -tc0, tc0));
        } else if (isFlat(s) && std::abs(p[0] - q[0]) < (alpha >> 2) + 2) {
            set(0, (s[2] + 2 * s[1] + 2 * s[0] + 2 * o[0] + o[1] + 4) >> 3);
            set(1, (s[2] + s[1] + s[0] + o[0] + 2) >> 2);
            set(2, (2 * s[3] + 3 * s[2] + s[1] + s[0] + o[0] + 4) >> 3);
        } else {
            set(0, (2 * s[1] + s[0] + o[1] + 2) >> 2);
        }
    }
}

// Works in frame coordinates, and asks of every sample which macroblock it belongs to.
class DefinitionFilter {
public:
    explicit DefinitionFilter(const CodedPicture& picture) : picture_(picture) {}

    // Macroblocks are filtered in the order of their addresses, and each finds the samples as its
    // predecessors left them, so another order would give another picture.
    void Run() {
        for (int address = 0; address < picture_.MbCount(); ++address) {
            const int pair = address / 2;
            // In MBAFF, address 11 is the lower macroblock of pair 5, so mbX is 5 % 4 = 1 and mbY
            // is 5 / 4 * 2 + 1 = 3.
            const int mbX = picture_.MbaffFrameFlag ? pair % kWidthInMbs : address % kWidthInMbs;
            const int mbY = picture_.MbaffFrameFlag ? pair / kWidthInMbs * 2 + address % 2 : address / kWidthInMbs;
            for (int plane = 0; plane < 3; ++plane) FilterMacroblock(plane, mbX, mbY);
        }
    }

private:
    struct Owner {
        const DeblockRecord* record;
        const DECODER_MB_MOTION_STRUCTURE* motion;
        int column;  // Of the 4x4 luma block.
        int row;
    };

    bool IsField(const DeblockRecord& record) const { return picture_.IsField() || record.mb_field_decoding_flag; }

    // `y` counts lines of the frame, even in a field picture, where the lines of one field are two
    // apart.
    Owner OwnerOf(int plane, int x, int y) const {
        const int size = MbSize(plane);
        int mbY = y / size;
        int line = y % size;
        if (picture_.IsField()) {
            mbY = y / 2 / size;
            line = y / 2 % size;
        } else if (picture_.deblock_records[mbY * kWidthInMbs + x / size].mb_field_decoding_flag) {
            mbY = mbY / 2 * 2 + y % 2;
            line = y / 2 % size;
        }
        const int index = mbY * kWidthInMbs + x / size;
        // Chroma samples are scaled to luma blocks too: column 5 of 8 belongs to block column 5 *
        // 4 / 8 = 2.
        return {&picture_.deblock_records[index], &picture_.Motion()[index], x % size * 4 / size, line * 4 / size};
    }

    bool MovesApart(const Owner& p, const Owner& q) const {
        const auto matches = [&](int listP, int listQ) {
            const MotionVector a = p.motion->mv[listP][RasterBlock(p.column, p.row)];
            const MotionVector b = q.motion->mv[listQ][RasterBlock(q.column, q.row)];
            // Vectors are in quarter samples. A line of a field spans two of the frame, so the
            // vertical limit is halved there.
            return p.motion->ref_pic_id[listP][QuadrantAt(p.column, p.row)] ==
                       q.motion->ref_pic_id[listQ][QuadrantAt(q.column, q.row)] &&
                   std::abs(a.x - b.x) < 4 && std::abs(a.y - b.y) < (IsField(*q.record) ? 2 : 4);
        };
        // The two lists may also match crosswise: references 0 and 1 on one side and 1 and 0 on
        // the other, with the same vectors, are the same prediction. The motion differs only when
        // neither pairing fits.
        return !(matches(0, 0) && matches(1, 1)) && !(matches(0, 1) && matches(1, 0));
    }

    int Strength(const Owner& p, const Owner& q, bool vertical) const {
        const auto isCoded = [](const Owner& o) { return o.record->coded_blocks >> RasterBlock(o.column, o.row) & 1; };
        // Intra comes first, as it outweighs the other conditions. Strength 4 is for edges between
        // macroblocks, and a horizontal one gets it only if both sides are frame macroblocks; the
        // rest get 3.
        if ((p.record->mb_kind | q.record->mb_kind) & kIntraKinds)
            return p.record != q.record && (vertical || !(IsField(*p.record) || IsField(*q.record))) ? 4 : 3;
        if (isCoded(p) || isCoded(q)) return 2;
        // An edge between a field and a frame macroblock has at least strength 1, because their
        // vectors cannot be compared.
        return IsField(*p.record) != IsField(*q.record) || MovesApart(p, q) ? 1 : 0;
    }

    // Across the edge that lies before the sample (x, y), whose p0 is (dx, dy) away.
    void FilterAcross(int plane, int x, int y, int dx, int dy) {
        // Edges of the picture are not filtered. In a bottom field the first line is y = 1 with dy
        // = 2, which is caught here as well.
        if (x < dx || y < dy) return;
        const Owner p = OwnerOf(plane, x - dx, y - dy);
        const Owner q = OwnerOf(plane, x, y);
        // The macroblock being filtered, on the q side, decides on mode and offsets, even where
        // its neighbour's slice has others.
        const DeblockSettings& settings = q.record->settings;
        if (settings.mode == DeblockMode::WithinSlice && p.record->slice_num != q.record->slice_num) return;
        // The average is rounded up, so 30 and 31 give 31, and each plane uses its own QPs.
        const int qPav = (p.record->qp[plane] + q.record->qp[plane] + 1) >> 1;
        const int width = kWidthInMbs * MbSize(plane);
        FilterLine(picture_.planes[plane] + y * width + x, dx + dy * width, Strength(p, q, dx != 0),
                   std::clamp(qPav + settings.FilterOffsetA, 0, 51), std::clamp(qPav + settings.FilterOffsetB, 0, 51),
                   plane > 0);
    }

    void FilterMacroblock(int plane, int mbX, int mbY) {
        const DeblockRecord& record = picture_.deblock_records[mbY * kWidthInMbs + mbX];
        if (record.settings.mode == DeblockMode::Off) return;
        const int size = MbSize(plane);
        // The 8x8 transform leaves no luma edges at 4 and 12. Chroma keeps its edges at 0 and 4,
        // whatever the luma transform.
        const int spacing = plane == 0 && record.transform_size_8x8_flag ? 8 : 4;
        const int step = IsField(record) ? 2 : 1;
        const int left = mbX * size;
        int top = step * mbY * size + (picture_.structure == kBottomFieldMb);
        // A field macroblock of a pair starts at the top of the pair, on the line of its own
        // parity: luma row 3 starts at 3 / 2 * 2 * 16 + 1 = 33.
        if (record.mb_field_decoding_flag) top = mbY / 2 * 2 * size + mbY % 2;

        // All vertical edges come before the horizontal ones, which work on the samples that these
        // have changed.
        for (int edge = 0; edge < size; edge += spacing)
            for (int i = 0; i < size; ++i) FilterAcross(plane, left + edge, top + i * step, 1, 0);
        for (int edge = 0; edge < size; edge += spacing) {
            const int y = top + edge * step;
            // Can hold at the upper edge only, since the line above an inner edge belongs to the
            // same macroblock. `y > 0` keeps the lookup from asking for line -1.
            const bool belowFields = step == 1 && y > 0 && IsField(*OwnerOf(plane, left, y - 1).record);
            // Below a field pair, the upper edge of a frame macroblock is filtered once for each
            // field: from y against y - 2, then from y + 1 against y - 1, with lines two apart on
            // both sides.
            for (int field = 0; field < (belowFields ? 2 : 1); ++field)
                for (int i = 0; i < size; ++i) FilterAcross(plane, left + i, y + field, 0, belowFields ? 2 : step);
        }
    }

    const CodedPicture& picture_;
};

TEST(DeblockPicture, MatchesTheDefinitionAcrossSlicesWithTheirOwnSettings) {
    const struct {
        MbStructure structure;
        bool mbaff;
    } kinds[] = {{kFrameMb, false}, {kTopFieldMb, false}, {kBottomFieldMb, false}, {kFrameMb, true}};
    for (const auto& [structure, mbaff] : kinds) {
        for (unsigned seed = 0; seed < 40; ++seed) {
            // The same seed gives both filters the same input, and each changes its own samples in
            // place.
            RandomPicture expected(structure, mbaff, seed);
            RandomPicture actual(structure, mbaff, seed);
            DefinitionFilter(expected.view).Run();
            DeblockPicture(actual.view, DecoderDspTable());
            // All three planes must agree in each sample; the message names what is needed to
            // build the failing picture again.
            ASSERT_TRUE(actual.samples == expected.samples)
                << "structure " << int{structure} << " mbaff " << mbaff << " seed " << seed;
        }
    }
}

}  // namespace
}  // namespace decoder
