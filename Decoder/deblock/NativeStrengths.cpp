// Deblocking split in two for native mode: the decoder leaves the strengths in the records, and their consumer filters
// by them without knowing any motion.
#include <algorithm>

#include "Decoder/deblock/Deblock.h"
#include "Decoder/deblock/MacroblockFilter.h"
#include "Decoder/macroblock/Macroblock.h"
#include "Decoder/macroblock/NativeRecord.h"

namespace decoder {
namespace {

// The entries of a record's strength array that one strength word stands for.
struct StoredEdge {
    int first;
    int quarterStep;
    int copies;  // Per quarter.
    int copyStep;

    void Store(uint8_t* entries, uint32_t word) const {
        for (int quarter = 0; quarter < 4; ++quarter)
            for (int copy = 0; copy < copies; ++copy)
                entries[first + quarter * quarterStep + copy * copyStep] = static_cast<uint8_t>(word >> 8 * quarter);
    }

    // Whatever the entries hold, the word is one that the kernels take: a 4 that does not fill the edge counts as 3.
    uint32_t Load(const uint8_t* entries) const {
        bool strong = true;
        uint32_t word = 0;
        for (int quarter = 0; quarter < 4; ++quarter) {
            const uint8_t bS = entries[first + quarter * quarterStep];
            strong &= bS >= 4;
            word |= std::min<uint32_t>(bS, 3) << 8 * quarter;
        }
        return strong ? UniformEdge(4) : word;
    }
};

// Calls `visit(entries, layout, word)` for each word of `strengths` whose edge exists.
template <typename Record, typename Strengths, typename Visit>
void ForEachEdge(const CodedPicture& picture, const EdgeSite& site, Record& record, Strengths& strengths, Visit visit) {
    const auto whole = [&](int edge) {
        return picture.MbaffFrameFlag ? StoredEdge{16 * edge, 4, 4, 1} : StoredEdge{4 * edge, 1, 1, 1};
    };
    // Half of the lines: the upper or lower eight of a field macroblock, the even or odd ones of a frame macroblock.
    const auto half = [&](int which) {
        return site.position.IsField() ? StoredEdge{8 * which, 2, 2, 1} : StoredEdge{which, 4, 2, 2};
    };
    if (site.left != EdgeSite::kNone) {
        visit(record.bs_vertical, site.mixed_left ? half(0) : whole(0), strengths.vertical[0]);
        if (site.mixed_left) visit(record.bs_vertical, half(1), strengths.second_left);
    }
    if (site.above != EdgeSite::kNone) visit(record.bs_horizontal, whole(0), strengths.horizontal[0]);
    for (int edge = 1; edge < 4; ++edge) {
        visit(record.bs_vertical, whole(edge), strengths.vertical[edge]);
        visit(record.bs_horizontal, whole(edge), strengths.horizontal[edge]);
    }
}

DeblockRecord ImportDeblockRecord(const CodedPicture& picture, const DECODER_MB_STRUCTURE& native,
                                  const std::array<int, 2>& chroma_qp_index_offset) {
    DeblockRecord record;
    record.mb_kind = static_cast<MbKind>(native.mb_kind);
    record.slice_num = static_cast<uint16_t>(native.slice_num);
    record.coded_blocks = RasterMask(native.coeff_mask);
    record.qp = PlaneQps(std::min<int>(native.QPY, h264::kMaxQp), chroma_qp_index_offset);
    record.settings = {static_cast<DeblockMode>(native.disable_deblocking_filter_idc),
                       static_cast<int8_t>(native.FilterOffsetA), static_cast<int8_t>(native.FilterOffsetB)};
    record.transform_size_8x8_flag = native.transform_size_8x8_flag != 0;
    record.mb_field_decoding_flag = picture.MbaffFrameFlag && native.mb_field_decoding_flag != 0;
    return record;
}

}  // namespace

void RecomputePictureBS(const CodedPicture& picture) {
    ForEachFilteredMacroblock(picture, [&](const EdgeSite& site) {
        DECODER_MB_STRUCTURE& native = picture.native_records[site.current];
        native.left_available = site.left != EdgeSite::kNone;
        native.top_available = site.above != EdgeSite::kNone;
        const MbStrengths strengths = ComputeBS(picture, site);
        ForEachEdge(picture, site, native, strengths,
                    [](uint8_t* entries, StoredEdge edge, uint32_t word) { edge.Store(entries, word); });
    });
}

void DeblockPictureRecon(const CodedPicture& picture, const std::array<int, 2>& chroma_qp_index_offset,
                         const DspTable& dsp) {
    for (int i = 0; i < picture.MbCount(); ++i)
        picture.deblock_records[i] = ImportDeblockRecord(picture, picture.native_records[i], chroma_qp_index_offset);
    ForEachFilteredMacroblock(picture, [&](EdgeSite site) {
        const DECODER_MB_STRUCTURE& native = picture.native_records[site.current];
        // A record may leave out an edge that its neighbours would give it, but cannot add one.
        if (!native.left_available) site.left = EdgeSite::kNone;
        if (!native.top_available) site.above = EdgeSite::kNone;
        MbStrengths strengths{};
        ForEachEdge(picture, site, native, strengths,
                    [](const uint8_t* entries, StoredEdge edge, uint32_t& word) { word = edge.Load(entries); });
        DeblockMacroblock(picture, dsp.edge, site, strengths);
    });
}

}  // namespace decoder
