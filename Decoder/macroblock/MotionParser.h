// The motion of coded inter macroblocks: mb_pred() and sub_mb_pred() (H.264 7.3.5.1, 7.3.5.2), for either entropy
// coder.
#pragma once

#include <array>
#include <span>
#include <utility>

#include "Decoder/macroblock/DirectPrediction.h"
#include "Decoder/macroblock/MbTypes.h"
#include "Decoder/macroblock/MotionPrediction.h"
#include "common/ErrorCodes.h"

namespace decoder {

// Reads reference indices and vector differences, adds the differences to predicted vectors and
// stores the results in the current macroblock's records. Prediction reads those same records, so
// each partition's motion must be stored before the next one is predicted. One parser serves many
// macroblocks; only `transform8x8Allowed_` carries over from a Parse() to its caller.
template <typename Reader>
class MotionParser {
public:
    MotionParser(Reader& reader, CurrentMb& current, const DirectPredictor& direct)
        : reader_(reader), current_(current), direct_(direct) {}

    // For the macroblock's `mb_kind` and `mb_type`. Sets its partitioning and its records' motion; returns an error
    // code.
    int Parse() {
        Macroblock& mb = current_.mb;
        // The tables are not range checked here: `mb_type` must lie below FirstIntraMbType of the
        // slice type, which MacroblockLayer::ParseCoded ensures.
        const InterMbType type = IsB() ? B_MB_PART_PRED[mb.mb_type] : P_MB_PART_PRED[mb.mb_type];
        mb.inter.partitioning = type.partitioning;
        // Reset for each macroblock, because the steps below can only clear it.
        transform8x8Allowed_ = true;
        // Nothing is read from the stream for such a macroblock; all its motion is derived.
        if (mb.mb_kind == kMbBDirect) {
            mb.inter.partitioning = DeriveDirect(kAllQuadrants);
            return kSuccessful;
        }
        switch (type.partitioning) {
            // Partition sizes count 4x4 blocks, so <4, 2> is 16x8 samples.
            case Partitioning::Whole: ReadPartitions<4, 4>(type); break;
            case Partitioning::Rows16x8: ReadPartitions<4, 2>(type); break;
            case Partitioning::Columns8x16: ReadPartitions<2, 4>(type); break;
            default: return ReadQuadrants();
        }
        return kSuccessful;
    }

    // Whether no part of the macroblock just parsed may be smaller than 8x8.
    bool Transform8x8Allowed() const { return transform8x8Allowed_; }

private:
    // Bit `list` of `lists`: kPredBi (3) uses both lists, kPredDirect (0) neither, so direct
    // quadrants drop out of every read.
    static bool Uses(PredictionLists lists, int list) { return (lists >> list & 1) != 0; }
    bool IsB() const { return current_.mb.mb_kind != kMbPInter; }
    // Both lists, for every slice type: P types name list 0 alone. A count by slice type would be read again after
    // each store of a reference index, which may alias it.
    static constexpr int kLists = 2;

    // Without direct_8x8_inference_flag the derived vectors may differ between 4x4 blocks, which
    // rules out the 8x8 transform.
    Partitioning DeriveDirect(unsigned quadrants) {
        transform8x8Allowed_ &= current_.slice.direct_8x8_inference_flag;
        return direct_.DeriveDirectMotion(current_, quadrants);
    }

    // An index beyond the list selects its first entry.
    template <typename Area>
    [[gnu::always_inline]] void ReadReference(int list, Area area) {
        // With at most one entry the stream holds no index and 0 is used. The unsigned comparison
        // also turns a negative index, seen as a huge one, into 0.
        const auto count = static_cast<unsigned>(current_.references->count[list]);
        const unsigned ref_idx = count > 1 ? reader_.DecodeRefIdx(list, area.x, area.y) : 0;
        current_.SetReference(list, area, ref_idx < count ? static_cast<int>(ref_idx) : 0);
    }

    // The area's reference index must be stored already, as prediction compares it with those of
    // the neighbours.
    template <typename Area>
    [[gnu::always_inline]] void ReadVector(int list, Area area) {
        const MotionVector predicted = PredictMotionVector(current_, list, area);
        area.Fill(current_.motion->mv[list], predicted + reader_.ReadMvd(list, area));
    }

    template <int kWidth, int kHeight>
    void ReadPartitions(InterMbType type) {
        constexpr bool kSplit = kWidth != kHeight;
        constexpr Partition<kWidth, kHeight> kFirst{};
        // The remainder puts the second half at (0, 2) for 16x8 and at (2, 0) for 8x16. For a
        // whole macroblock it gives (0, 0) and goes unused.
        constexpr Partition<kWidth, kHeight> kSecond{kWidth % 4, kHeight % 4};
        // The stream holds the reference indices of both lists before the first vector difference,
        // hence two loops that must not be merged.
        for (int list = 0; list < kLists; ++list) {
            if (Uses(type.lists[0], list)) ReadReference(list, kFirst);
            if (kSplit && Uses(type.lists[1], list)) ReadReference(list, kSecond);
        }
        for (int list = 0; list < kLists; ++list) {
            if (Uses(type.lists[0], list)) ReadVector(list, kFirst);
            if (kSplit && Uses(type.lists[1], list)) ReadVector(list, kSecond);
        }
    }

    int ReadQuadrants() {
        const std::span<const SubMbType> known = IsB() ? std::span<const SubMbType>(B_SUB_MB_PRED) : P_SUB_MB_PRED;
        std::array<SubMbType, 4> types{};
        unsigned directQuadrants = 0;
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const unsigned sub_mb_type = reader_.DecodeSubMbType();
            // Unlike a reference index, an unknown type is an error, as it would index past the
            // table.
            if (sub_mb_type >= known.size()) return kErrorInvalidPredictionMode;
            types[quadrant] = known[sub_mb_type];
            // A bit per quadrant: direct quadrants 0 and 3 give 9.
            directQuadrants |= (types[quadrant].lists == kPredDirect ? 1U : 0U) << quadrant;
            // Direct quadrants count as 8x8 here; DeriveDirect settles them later.
            transform8x8Allowed_ &= types[quadrant].shape == kSub8x8;
        }

        // This type carries no reference indices: all four quadrants use entry 0 of list 0.
        if (!IsB() && current_.mb.mb_type == kMbTypeP8x8Ref0)
            current_.SetReference(0, WholeMb{}, 0);
        else
            ForEachPrediction(
                types, [this](int list, int quadrant, SubShape) { ReadReference(list, QuadrantPartition(quadrant)); });
        // Must precede the vectors: the other quadrants may take a direct one as neighbour and
        // read its motion from the records.
        if (directQuadrants != 0) DeriveDirect(directQuadrants);
        ForEachPrediction(types,
                          [this](int list, int quadrant, SubShape shape) { ReadVectors(list, quadrant, shape); });

        // A single smaller part makes the whole macroblock count as 4x4 blocks, whatever
        // partitioning DeriveDirect returned.
        if (!transform8x8Allowed_) current_.mb.inter.partitioning = Partitioning::Blocks4x4;
        return kSuccessful;
    }

    // Goes through all quadrants of list 0 before list 1, the order in which the stream holds
    // them.
    template <typename Read>
    void ForEachPrediction(const std::array<SubMbType, 4>& types, Read read) const {
        for (int list = 0; list < kLists; ++list)
            for (int quadrant = 0; quadrant < 4; ++quadrant)
                if (Uses(types[quadrant].lists, list)) read(list, quadrant, types[quadrant].shape);
    }

    void ReadVectors(int list, int quadrant, SubShape shape) {
        switch (shape) {
            case kSub8x8: return ReadQuadrantVectors<2, 2>(list, quadrant);
            case kSub8x4: return ReadQuadrantVectors<2, 1>(list, quadrant);
            case kSub4x8: return ReadQuadrantVectors<1, 2>(list, quadrant);
            case kSub4x4: return ReadQuadrantVectors<1, 1>(list, quadrant);
        }
    }

    // Each shape has a copy for each quadrant, in which the places of the neighbours are constants.
    template <int kWidth, int kHeight>
    void ReadQuadrantVectors(int list, int quadrant) {
        // One index per sub-partition: 8x4 gives 1 * 2 = 2, 4x4 gives 2 * 2 = 4.
        constexpr auto kSubPartitions = std::make_integer_sequence<int, (2 / kWidth) * (2 / kHeight)>{};
        switch (quadrant) {
            case 0: return ReadSubPartitions<kWidth, kHeight, 0>(list, kSubPartitions);
            case 1: return ReadSubPartitions<kWidth, kHeight, 1>(list, kSubPartitions);
            case 2: return ReadSubPartitions<kWidth, kHeight, 2>(list, kSubPartitions);
            default: return ReadSubPartitions<kWidth, kHeight, 3>(list, kSubPartitions);
        }
    }

    // Indices run in raster order within the quadrant: for 4x4, index 1 lies at offset (1, 0) and
    // index 2 at (0, 1); for 8x4, index 1 lies at (0, 1). The comma fold goes from left to right,
    // so each vector is stored before the next is predicted from it.
    template <int kWidth, int kHeight, int kQuadrant, int... kIndex>
    [[gnu::always_inline]] void ReadSubPartitions(int list, std::integer_sequence<int, kIndex...> /*subPartitions*/) {
        constexpr int kAcross = 2 / kWidth;
        constexpr Quadrant kArea = QuadrantPartition(kQuadrant);
        (ReadVector(list, Partition<kWidth, kHeight>{kArea.x + kIndex % kAcross, kArea.y + kIndex / kAcross}), ...);
    }

    Reader& reader_;
    CurrentMb& current_;
    // Owned by the caller and must outlive the parser; MacroblockLayer declares it ahead of its
    // parser for that reason.
    const DirectPredictor& direct_;
    bool transform8x8Allowed_ = true;
};

}  // namespace decoder
