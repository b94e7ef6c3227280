#include "H264VidEncode/src/core/TemporalDirect.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "H264VidEncode/src/core/Picture.h"

namespace encoder {
namespace {

constexpr int kUnitScale = 256;
constexpr int kHorizontalMvRange = 2048;  // in luma samples, at every level

// DistScaleFactor; nothing where order counts say nothing about distance.
std::optional<int> dist_scale_factor(int32_t poc, const REF_LIST_ENTRY& ref0, const REF_LIST_ENTRY& ref1) {
    if (ref0.long_term || ref1.poc == ref0.poc) return std::nullopt;
    const int tb = std::clamp(poc - ref0.poc, -128, 127);
    const int td = std::clamp(ref1.poc - ref0.poc, -128, 127);
    const int tx = (16384 + std::abs(td / 2)) / td;
    return std::clamp((tb * tx + 32) >> 6, -1024, 1023);
}

// A factor of one hands the co-located vector to list 0 and leaves list 1 at rest, as unscaled references require.
void compute_direct_scale_factors(int32_t poc, RefListSet& set) {
    for (int i = 0; i < set.lists[0].size(); ++i) {
        set.direct_scale[i] =
            static_cast<int16_t>(dist_scale_factor(poc, set.lists[0][i], set.lists[1][0]).value_or(kUnitScale));
    }
}

int implicit_weight(int32_t poc, const REF_LIST_ENTRY& ref0, const REF_LIST_ENTRY& ref1) {
    const std::optional<int> factor = dist_scale_factor(poc, ref0, ref1);
    if (!factor || ref1.long_term) return RefListSet::kEqualWeight;
    const int weight = *factor >> 2;
    return weight < -64 || weight > 128 ? RefListSet::kEqualWeight : weight;
}

void compute_bipred_weights(int32_t poc, bool implicit, RefListSet& set) {
    for (int i = 0; i < set.lists[0].size(); ++i) {
        for (int j = 0; j < set.lists[1].size(); ++j) {
            set.bipred_weight[i][j] = static_cast<int16_t>(
                implicit ? implicit_weight(poc, set.lists[0][i], set.lists[1][j]) : RefListSet::kEqualWeight);
        }
    }
}

// Ids are reused. A picture coded after the co-located one may carry the id of a reference that has gone since.
void build_ref_index_map(const REF_PICTURE_BUFFER& buffer, RefListSet& set) {
    const auto coding_number = [&](const REF_LIST_ENTRY& entry) {
        return buffer.all_stores[entry.picture.store].coding_number;
    };
    set.list0_index.fill(kNoReference);
    for (int i = 0; i < set.lists[0].size(); ++i) {
        const REF_LIST_ENTRY& entry = set.lists[0][i];
        const bool coded_later = static_cast<int32_t>(coding_number(entry) - coding_number(set.lists[1][0])) > 0;
        if (!coded_later) set.list0_index[entry.picture_id] = static_cast<int8_t>(i);
    }
}

// The row of a frame store's motion records that belongs to a macroblock row of the current picture.
int motion_row(const CurrentPicture& picture, int mb_y) {
    return mb_y * row_step(picture.structure) + first_row(picture.structure);
}

// Where the motion of one 8x8 block is taken from, within a pair of co-located macroblocks (H.264 8.4.1.2.1).
struct ColocatedBlock {
    int row_in_pair;
    int block;
};

// Finds the blocks that direct_8x8_inference selects, and converts between frame and field.
class Colocation {
public:
    Colocation(const PICTURE_CODER& coder, MbPosition position, PictureStructure structure)
        : structure_(structure), poc_(coder.picture.poc), width_(coder.sps.width_in_mbs) {
        const StoredPicture colocated = coder.ref_set(structure).lists[1][0].picture;
        const int row = motion_row(coder.picture, position.y);
        store_ = &coder.buffer.all_stores[colocated.store];
        pair_ = &coder.buffer.rgp_tdm[colocated.store][coder.raster_index({position.x, row & ~1})];
        own_row_ = row & 1;
        // Between two coded fields the reference decides the parity; within a coded frame the current macroblock does.
        same_kind_row_ = is_field(structure) && store_->coded_as_fields ? first_row(colocated.structure) : own_row_;
        from_field_ = store_->coded_as_fields || pair_->is_field;
    }

    // The vector of the co-located block in the units of the current macroblock, and the id of the picture that the
    // current macroblock takes for its reference. False when the block has no list-0 motion.
    bool motion(int quadrant, MotionVector& mv, int& picture_id) const {
        const ColocatedBlock source = locate(quadrant);
        const MB_MOTION_RECORD& record = pair_[source.row_in_pair * width_];
        picture_id = record.picture_id[source.block / 4];
        if (picture_id == MB_MOTION_RECORD::kNoPicture) return false;

        mv = record.mv[source.block];
        if (from_field_ != is_field(structure_)) {
            mv.y = static_cast<int16_t>(from_field_ ? mv.y * 2 : mv.y / 2);
            picture_id = field_picture_id(picture_id / 2, structure_);
        }
        return true;
    }

private:
    // Like against like, the block in the quadrant's outer corner. A field macroblock spans both frame macroblocks of
    // the pair, and a frame macroblock covers half of the field macroblock that is closer in time.
    ColocatedBlock locate(int quadrant) const {
        constexpr int kLastBlock = kMbSize - 4;
        const int x = quadrant % 2 * kLastBlock;
        const int lower = quadrant / 2;
        if (from_field_ == is_field(structure_)) return {same_kind_row_, block_at(x, kLastBlock * lower)};
        if (!from_field_) return {lower, block_at(x, 8 * lower)};
        const bool top_is_closer = std::abs(store_->top_poc - poc_) < std::abs(store_->bottom_poc - poc_);
        return {top_is_closer ? 0 : 1, block_at(x, 8 * own_row_ + 4 * lower)};
    }

    PictureStructure structure_;
    int32_t poc_;
    int width_;
    const REF_FRAME_STORE* store_;
    const MB_MOTION_RECORD* pair_;
    int own_row_;
    int same_kind_row_;
    bool from_field_;
};

// In quarter samples, against a range in whole samples.
bool in_range(int component, int range) { return component >= -4 * range && component < 4 * range; }

}  // namespace

void prepare_direct_prediction(PICTURE_CODER& coder) {
    for (RefListSet& set : coder.ref_sets) {
        if (set.lists[1].empty()) continue;
        compute_direct_scale_factors(coder.picture.poc, set);
        compute_bipred_weights(coder.picture.poc, coder.pps.weighted_bipred_idc == WeightedBipred::Implicit, set);
        build_ref_index_map(coder.buffer, set);
    }
}

void load_colocated_mb(const PICTURE_CODER& coder, MbPosition position, PictureStructure structure,
                       COLOCATED_MOTION& out) {
    const RefListSet& set = coder.ref_set(structure);
    const Colocation colocation(coder, position, structure);
    const int vertical_range = coder.sps.vertical_mv_range / row_step(structure);

    out.valid = false;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        MotionVector mv;
        int picture_id = 0;
        if (!colocation.motion(quadrant, mv, picture_id)) return;
        const int8_t ref_idx = set.list0_index[picture_id];
        if (ref_idx == kNoReference) return;

        const int scale = set.direct_scale[ref_idx];
        for (int list = 0; list < 2; ++list) {
            const int x = ((scale * mv.x + kUnitScale / 2) >> 8) - list * mv.x;
            const int y = ((scale * mv.y + kUnitScale / 2) >> 8) - list * mv.y;
            if (!in_range(x, kHorizontalMvRange) || !in_range(y, vertical_range)) return;
            std::fill_n(&out.mv[list][4 * quadrant], 4, MotionVector{static_cast<int16_t>(x), static_cast<int16_t>(y)});
            std::fill_n(&out.ref_idx[list][4 * quadrant], 4, list == 0 ? ref_idx : 0);
        }
    }
    out.valid = true;
}

bool colocated_mb_is_intra(const PICTURE_CODER& coder, MbPosition position) {
    const CurrentPicture& picture = coder.picture;
    const StoredPicture reference =
        coder.ref_set(picture.structure).lists[picture.type == PictureType::B ? 1 : 0][0].picture;
    const int row = position.y * row_step(reference.structure) + first_row(reference.structure);
    return coder.buffer.rgp_tdm[reference.store][coder.raster_index({position.x, row})].is_intra;
}

void store_mb_motion(PICTURE_CODER& coder, MbPosition position, const MACROBLOCK_RECORD& mb) {
    const int index = coder.raster_index({position.x, motion_row(coder.picture, position.y)});
    MB_MOTION_RECORD& record = coder.buffer.rgp_tdm[coder.buffer.current][index];
    record.is_field = mb.mb_field_decoding_flag;
    record.is_intra = mb.is_intra();
    if (coder.sps.num_reorder_frames == 0) return;  // no B picture will ask for the rest

    const RefList& list0 = coder.ref_set(mb.field_parity).lists[0];
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const int ref_idx = mb.ref_idx[0][4 * quadrant];
        record.picture_id[quadrant] =
            ref_idx == kNoReference ? MB_MOTION_RECORD::kNoPicture : list0[ref_idx].picture_id;
    }
    record.mv = mb.mv[0];
}

}  // namespace encoder
