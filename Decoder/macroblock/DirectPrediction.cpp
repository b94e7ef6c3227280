/*
 * Derives motion for the direct quadrants of B macroblocks, and weights for bi-prediction, from
 * order counts, neighbours and co-located blocks. The constructor tabulates a slice's temporal
 * scale factors, so the reference lists and order counts must be complete by then.
 * `DeriveDirectMotion` then takes the spatial or the temporal path, which writes indices and
 * vectors into the current macroblock's records; if these may differ, they are read back to find
 * the coarsest partitioning. `ComputeImplicitWeights` stands apart and works from the reference
 * indices in `mb.inter`.
 */
#include "Decoder/macroblock/DirectPrediction.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "Decoder/macroblock/Colocated.h"
#include "Decoder/macroblock/MotionPrediction.h"

namespace decoder {
namespace {

// The factor that leaves a co-located vector as it is.
constexpr int kUnitScale = 256;

// Subtracts in 64 bits, since the difference of two 32-bit order counts may not fit in 32. The
// clamp keeps the products in `DistScaleFactor` small.
int ClippedDistance(int32_t to, int32_t from) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{to} - from, -128, 127));
}

// Where the current picture lies between two references, in 1/256 of their distance; nothing if they coincide.
std::optional<int> DistScaleFactor(int32_t current, const ReferencePicture& first, const ReferencePicture& second) {
    const int tb = ClippedDistance(current, first.PicOrderCnt);
    const int td = ClippedDistance(second.PicOrderCnt, first.PicOrderCnt);
    if (td == 0) return std::nullopt;
    // `tx` is 16384 / td, rounded. With orders 0, 2 and 8 for first, current and second, tb = 2,
    // td = 8 and tx = 2048, and the result is (4096 + 32) >> 6 = 64, a quarter of 256.
    const int tx = (16384 + std::abs(td / 2)) / td;
    return std::clamp((tb * tx + 32) >> 6, -1024, 1023);
}

int ImplicitWeight(int32_t current, const ReferencePicture& first, const ReferencePicture& second) {
    const std::optional<int> factor = DistScaleFactor(current, first, second);
    if (!factor || first.long_term || second.long_term) return InterParameters::kEqualWeights;
    // From 256ths to 64ths: a factor of 64 gives 16, the share of the second reference, and H.264
    // leaves 64 - 16 = 48 to the first. Results outside -64 to 128 fall back to equal weights.
    const int weight = *factor >> 2;
    return weight < -64 || weight > 128 ? InterParameters::kEqualWeights : weight;
}

// Calls `derive(partition, mvCol)` for the quadrant as a whole, or for each of its blocks.
template <typename Derive>
void ForEachInferenceUnit(const CurrentMb& current, Quadrant quadrant, const ColocatedQuadrant& colocated,
                          Derive derive) {
    if (current.slice.direct_8x8_inference_flag) return derive(quadrant, colocated.corner_mv);
    // Blocks are matched by position, without regard to the scale. That works because H.264
    // demands direct_8x8_inference_flag wherever fields can occur, so both macroblocks are frame
    // macroblocks here.
    for (int y = quadrant.y; y < quadrant.y + 2; ++y)
        for (int x = quadrant.x; x < quadrant.x + 2; ++x)
            derive(Partition<1, 1>{x, y}, colocated.mv[RasterBlock(x, y)]);
}

// The smallest reference index that a neighbour uses, and the vector predicted for it.
BlockMotion SpatialMotion(const CurrentMb& current, int list) {
    // The candidates are those of the whole macroblock, even when only some quadrants are direct,
    // so these share one prediction.
    const MotionCandidates candidates(current, list, WholeMb{});
    // As unsigned values, the negative indices of unused lists come last.
    const auto ref_idx = static_cast<int>(
        std::min({static_cast<unsigned>(candidates.a.ref_idx), static_cast<unsigned>(candidates.b.ref_idx),
                  static_cast<unsigned>(candidates.c.ref_idx)}));
    if (ref_idx < 0) return {kRefUnused, {}};
    return {ref_idx, PredictMotionVectorMedian(candidates, ref_idx)};
}

template <typename Area>
void SetMotion(CurrentMb& current, Area area, const std::array<BlockMotion, 2>& motion) {
    for (int list = 0; list < 2; ++list) {
        if (motion[list].ref_idx < 0) continue;
        current.SetReference(list, area, motion[list].ref_idx);
        area.Fill(current.motion->mv[list], motion[list].mv);
    }
}

// colZeroFlag: where the co-located block hardly moves, neither do predictions from reference index 0.
void StopWhereColocatedIsStill(CurrentMb& current, unsigned quadrants, const std::array<BlockMotion, 2>& motion) {
    const ColocatedMb colocatedMb(current.slice, current.mb.position);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const ColocatedQuadrant colocated = colocatedMb.At(quadrant);
        if (!(quadrants >> quadrant & 1) || !colocated.uses_index_0) continue;
        ForEachInferenceUnit(current, QuadrantPartition(quadrant), colocated, [&](auto unit, MotionVector mvCol) {
            // A vector counts as still up to a quarter sample each way. It is tested in the units
            // it was stored in, without the conversion that temporal prediction makes.
            if (std::abs(mvCol.x) > 1 || std::abs(mvCol.y) > 1) return;
            for (int list = 0; list < 2; ++list)
                if (motion[list].ref_idx == 0) unit.Fill(current.motion->mv[list], MotionVector{});
        });
    }
}

// Says whether the quadrants are sure to move alike.
bool DeriveSpatial(CurrentMb& current, unsigned quadrants) {
    std::array<BlockMotion, 2> motion = {SpatialMotion(current, 0), SpatialMotion(current, 1)};
    // No neighbour uses either list: predict from index 0 of both, with the zero vectors that
    // `SpatialMotion` returned.
    if (motion[0].ref_idx < 0 && motion[1].ref_idx < 0) motion[0].ref_idx = motion[1].ref_idx = 0;

    if (quadrants == kAllQuadrants) {
        SetMotion(current, WholeMb{}, motion);
    } else {
        for (int quadrant = 0; quadrant < 4; ++quadrant)
            if (quadrants >> quadrant & 1) SetMotion(current, QuadrantPartition(quadrant), motion);
    }

    // Zeroing changes something only for index 0 with a nonzero vector. If neither list has that,
    // or the co-located picture is a long-term reference, the co-located lookup is spared and the
    // motion stays uniform.
    const auto canStop = [](BlockMotion block) { return block.ref_idx == 0 && block.mv != MotionVector{}; };
    if (current.references->entries[1][0].long_term || !(canStop(motion[0]) || canStop(motion[1]))) return true;
    StopWhereColocatedIsStill(current, quadrants, motion);
    return false;
}

// The lowest index of list 0 that names what the co-located block predicted from; 0 if a damaged stream has none.
int MapColocatedRefIdx(const CurrentMb& current, int32_t ref_pic_id, VerticalScale scale) {
    if (ref_pic_id == NoRefPicId) return 0;
    const MbStructure structure = current.mb.position.structure;
    int32_t wanted = ref_pic_id;
    // The lowest bit of an id marks the bottom field. A frame macroblock looks for the whole
    // frame, so 7 becomes 6. A bottom field macroblock whose counterpart is a frame macroblock
    // looks for the field of its own parity, so 6 becomes 7. Between fields the id is taken as it
    // is.
    if (structure == kFrameMb || scale == VerticalScale::FrameToField)
        wanted = (ref_pic_id & ~1) | (structure == kBottomFieldMb ? 1 : 0);
    for (int ref_idx = 0; ref_idx < current.references->count[0]; ++ref_idx)
        if (current.references->entries[0][ref_idx].picture_id == wanted) return ref_idx;
    return 0;
}

// A field has half the lines of a frame, so only the vertical part changes. Halving rounds toward
// zero: -3 becomes -1, where a shift would give -2.
MotionVector InCurrentUnits(MotionVector mvCol, VerticalScale scale) {
    if (scale == VerticalScale::OneToOne) return mvCol;
    return MakeVector(mvCol.x, scale == VerticalScale::FieldToFrame ? 2 * mvCol.y : mvCol.y / 2);
}

// Says whether the quadrants are sure to move alike: with direct_8x8_inference_flag, four co-located quadrants that
// agree in their reference and their corner vector give the same motion, which is then derived once.
bool DeriveTemporal(CurrentMb& current, unsigned quadrants, const std::array<int16_t, kMaxReferences>& factors) {
    const ColocatedMb colocatedMb(current.slice, current.mb.position);
    // Sets the area's references, and returns what sets the vectors of each of its inference units.
    const auto referTo = [&](auto area, const ColocatedQuadrant& colocated) {
        const int refIdxL0 = MapColocatedRefIdx(current, colocated.ref_pic_id, colocatedMb.Scale());
        const int factor = factors[refIdxL0];
        current.SetReference(0, area, refIdxL0);
        current.SetReference(1, area, 0);
        return [&current, &colocatedMb, factor](auto unit, MotionVector stored) {
            const MotionVector mvCol = InCurrentUnits(stored, colocatedMb.Scale());
            // With factor 64, a co-located x of 20 gives (1280 + 128) >> 8 = 5 in list 0 and 5 -
            // 20 = -15 in list 1. With `kUnitScale`, list 0 gets the vector unchanged and list 1
            // gets zero.
            const MotionVector mvL0 = MakeVector((factor * mvCol.x + 128) >> 8, (factor * mvCol.y + 128) >> 8);
            unit.Fill(current.motion->mv[0], mvL0);
            unit.Fill(current.motion->mv[1], mvL0 - mvCol);
        };
    };

    std::array<ColocatedQuadrant, 4> colocated;
    bool alike = quadrants == kAllQuadrants && current.slice.direct_8x8_inference_flag;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        colocated[quadrant] = colocatedMb.At(quadrant);
        alike &= colocated[quadrant].ref_pic_id == colocated[0].ref_pic_id &&
                 colocated[quadrant].corner_mv == colocated[0].corner_mv;
    }
    if (alike) {
        referTo(WholeMb{}, colocated[0])(WholeMb{}, colocated[0].corner_mv);
        return true;
    }
#pragma GCC unroll 4
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        if (!(quadrants >> quadrant & 1)) continue;
        const Quadrant area = QuadrantPartition(quadrant);
        ForEachInferenceUnit(current, area, colocated[quadrant], referTo(area, colocated[quadrant]));
    }
    return false;
}

// Direct motion is derived piecewise but is often uniform, and larger pieces are cheaper to predict and to deblock.
Partitioning CoarsestPartitioning(const CurrentMb& current) {
    const auto& mv = current.motion->mv;
    const auto& ref_idx = current.context->ref_idx;
    const auto alike = [&](int x0, int y0, int x1, int y1) {
        bool same = true;
        for (int list = 0; list < 2; ++list) {
            same &= mv[list][RasterBlock(x0, y0)] == mv[list][RasterBlock(x1, y1)];
            same &= ref_idx[list][QuadrantAt(x0, y0)] == ref_idx[list][QuadrantAt(x1, y1)];
        }
        return same;
    };
    // Each block is compared with the upper left one of its quadrant: x = 3 with 2, x = 1 with 0.
    // With the flag set, a direct quadrant has one vector per list, and this is skipped.
    if (!current.slice.direct_8x8_inference_flag) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (!alike(x, y, x & 2, y & 2)) return Partitioning::Blocks4x4;
    }
    // One block now stands for each quadrant. `rows` means that left and right agree in both
    // halves, `columns` that top and bottom do; with both, all four are equal.
    const bool rows = alike(0, 0, 2, 0) && alike(0, 2, 2, 2);
    const bool columns = alike(0, 0, 0, 2) && alike(2, 0, 2, 2);
    if (rows) return columns ? Partitioning::Whole : Partitioning::Rows16x8;
    return columns ? Partitioning::Columns8x16 : Partitioning::Quadrants;
}

}  // namespace

DirectPredictor::DirectPredictor(const SliceParameters& slice) {
    if (slice.slice_type != SliceType::B || slice.direct_spatial_mv_pred_flag) return;
    ComputeDistScaleFactors(slice, slice.picture.structure);
    // An MBAFF frame may hold field macroblocks, which have lists and order counts of their own.
    if (!slice.picture.MbaffFrameFlag) return;
    ComputeDistScaleFactors(slice, kTopFieldMb);
    ComputeDistScaleFactors(slice, kBottomFieldMb);
}

void DirectPredictor::ComputeDistScaleFactors(const SliceParameters& slice, MbStructure structure) {
    const ReferenceLists& lists = slice.reconstruction.references[structure];
    for (int ref_idx = 0; ref_idx < lists.count[0]; ++ref_idx) {
        const ReferencePicture& first = lists.entries[0][ref_idx];
        const std::optional<int> factor = DistScaleFactor(slice.PicOrderCnt[structure], first, lists.entries[1][0]);
        // Long-term or coinciding references give no usable distance in time, so list 0 then takes
        // the co-located vector whole.
        dist_scale_factor_[structure][ref_idx] =
            static_cast<int16_t>(factor && !first.long_term ? *factor : kUnitScale);
    }
}

Partitioning DirectPredictor::DeriveDirectMotion(CurrentMb& current, unsigned quadrants) const {
    current.context->direct_mark = static_cast<uint8_t>(quadrants);
    const bool alike = current.slice.direct_spatial_mv_pred_flag
                           ? DeriveSpatial(current, quadrants)
                           : DeriveTemporal(current, quadrants, dist_scale_factor_[current.mb.position.structure]);
    return alike ? Partitioning::Whole : CoarsestPartitioning(current);
}

void ComputeImplicitWeights(CurrentMb& current) {
    InterParameters& inter = current.mb.inter;
    const auto& entries = current.references->entries;
    const int32_t order = current.slice.PicOrderCnt[current.mb.position.structure];
    const auto weightOf = [&](int quadrant) {
        const int refIdxL0 = inter.ref_idx[0][quadrant];
        const int refIdxL1 = inter.ref_idx[1][quadrant];
        if (refIdxL0 < 0 || refIdxL1 < 0) return int16_t{InterParameters::kEqualWeights};
        return static_cast<int16_t>(ImplicitWeight(order, entries[0][refIdxL0], entries[1][refIdxL1]));
    };
    // Quadrant 0 speaks for all when the macroblock is a single partition; otherwise the other
    // three are overwritten below.
    inter.implicit_weight.fill(weightOf(0));
    if (inter.partitioning == Partitioning::Whole) return;
    for (int quadrant = 1; quadrant < 4; ++quadrant) inter.implicit_weight[quadrant] = weightOf(quadrant);
}

}  // namespace decoder
