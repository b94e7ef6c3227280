#include "H264VidEncode/src/lookahead/LowResCost.h"

#include <algorithm>
#include <limits>

#include "H264VidEncode/src/core/CodingTools.h"
#include "H264VidEncode/src/lookahead/LowResSearch.h"

namespace encoder {
namespace {

using enum PictureStructure;

constexpr int kBlockSamples = kLowResBlockSize * kLowResBlockSize;

// A macroblock, seen as part of the frame or of one field.
struct Site {
    LowResBlock block;
    PictureStructure structure;
    size_t address;  // of its record
};

// Macroblocks of the band that are already costed: the last one, the one above the next, and the one above. Null where
// there is none.
using Neighbours = std::array<const LOWRES_MACROBLOCK*, 3>;

struct InterChoice {
    int cost = std::numeric_limits<int>::max();
    MotionVector mv;
    int ref_idx = 0;
};

struct IntraChoice {
    int cost;
    int activity;
};

// A neighbour's vector in the vertical units of a frame or field block.
MotionVector BorrowVector(const LOWRES_MACROBLOCK& neighbour, int list, bool for_field) {
    MotionVector mv = neighbour.mv[list];
    if (neighbour.is_field != for_field) mv.y = static_cast<int16_t>(for_field ? mv.y >> 1 : mv.y * 2);
    return mv;
}

// Interlaced motion makes adjacent rows differ more than rows two apart.
bool LooksInterlaced(const LowResBlock& pair) {
    const auto roughness = [&](int distance) {
        int sum = 0;
        for (int y = 0; y + distance < 2 * kLowResBlockSize; ++y) {
            const uint8_t* row = pair.samples + y * pair.stride;
            for (int x = 0; x < kLowResBlockSize; ++x) {
                const int difference = row[x] - row[x + distance * pair.stride];
                sum += difference * difference;
            }
        }
        return sum;
    };
    // Rows that alternate between 10 and 20 give 15 * 8 * 100 = 12000 against 0, so they look
    // interlaced. A ramp that rises by 1 a row gives 120 against 448 and does not. A flat block
    // ties at 0 and stays a frame.
    return roughness(1) > roughness(2);
}

class BandCoster {
public:
    BandCoster(const LowResCosting& costing, int first_row)
        : costing_(costing),
          dsp_(costing.dsp),
          columns_(costing.picture.Planes(Frame).width / kLowResBlockSize),
          first_row_(first_row),
          list_(costing.type == PictureType::B ? 1 : 0) {}

    // Calls `visit` with each column and row, in units that are `unit_rows` high.
    template <typename Visit>
    void Plough(int end_row, int unit_rows, const Visit& visit) {
        direction_ = 1;
        for (int row = first_row_; row < end_row; row += unit_rows, direction_ = -direction_)
            for (int i = 0; i < columns_; ++i) visit(direction_ > 0 ? i : columns_ - 1 - i, row);
    }

    void CostMacroblock(int column, int row) const {
        const Site site = SiteAt(column, row, row, costing_.structure);
        if (costing_.type == PictureType::P) TakeList0(site, Search(site, NeighboursOf(column, row, 1)));
        if (costing_.type == PictureType::B)
            AddList1(site, Search(site, NeighboursOf(column, row, 1)));
        else
            TakeIntra(site, MeasureIntra(site));
        Finish(site);
    }

    // Each half has one record, whichever arrangement wins. For row 6, the frame blocks lie in
    // block rows 6 and 7 and the field blocks both in row 3 of their own field, but records 6 and
    // 7 serve either way.
    void CostPair(int column, int row) const {
        const Pair frame{SiteAt(column, row, row, Frame), SiteAt(column, row + 1, row + 1, Frame)};
        const Pair fields{SiteAt(column, row, row / 2, TopField), SiteAt(column, row + 1, row / 2, BottomField)};
        // The motion search comes first, because CostPairIntra() and a later B pass read the
        // is_field that it leaves in the records.
        if (costing_.type == PictureType::P) lowres_pair_cost_p(column, row, frame, fields);
        if (costing_.type == PictureType::B)
            lowres_pair_cost_b(column, row, Record(frame[0]).is_field ? fields : frame);
        else
            CostPairIntra(frame, fields);
        for (const Site& site : frame) Finish(site);
    }

private:
    using Pair = std::array<Site, 2>;

    Site SiteAt(int column, int record_row, int block_row, PictureStructure structure) const {
        const LowResPlanes& planes = costing_.picture.Planes(structure);
        const int x = column * kLowResBlockSize;
        const int y = block_row * kLowResBlockSize;
        return {{planes.AtFullSample(x, y), planes.stride, x, y},
                structure,
                static_cast<size_t>(record_row * columns_ + column)};
    }

    LOWRES_MACROBLOCK& Record(const Site& site) const { return costing_.macroblocks[site.address]; }

    const LowResList& References(const Site& site) const {
        return costing_.references[static_cast<int>(site.structure)];
    }

    const LOWRES_MACROBLOCK* RecordInBand(int column, int row) const {
        // The row needs no upper limit, since callers ask just for the current unit or the one
        // above. Rows before the band belong to another job, which may be writing them at this
        // moment.
        const bool exists = row >= first_row_ && column >= 0 && column < columns_;
        return exists ? &costing_.macroblocks[row * columns_ + column] : nullptr;
    }

    // In an MBAFF frame the neighbours above are the same half of the pairs above.
    Neighbours NeighboursOf(int column, int row, int unit_rows) const {
        // When the scan runs leftwards and is at column 5, column 6 was costed last and column 4
        // is next, so the vectors come from column 6 of this row and columns 4 and 5 above.
        return {RecordInBand(column - direction_, row), RecordInBand(column + direction_, row - unit_rows),
                RecordInBand(column, row - unit_rows)};
    }

    // Tries each reference with the same neighbour vectors, but with the stored motion scaled anew
    // to its distance. The list must not be empty: `best` would keep the largest int, which
    // overflows when the costs of a pair are added, and index 0 would name no reference.
    InterChoice Search(const Site& site, const Neighbours& neighbours) const {
        const bool in_field = is_field(site.structure);
        FixedList<MotionVector, 4> candidates;
        candidates.push_back({});  // for the stored motion, which depends on the reference
        for (const LOWRES_MACROBLOCK* neighbour : neighbours)
            if (neighbour) candidates.push_back(BorrowVector(*neighbour, list_, in_field));

        const auto scale = in_field && list_ == 0 ? scale_mv_pair_12_13 : scale_mv_pair_12;
        const LowResList& references = References(site);
        InterChoice best;
        for (int ref_idx = 0; ref_idx < references.size(); ++ref_idx) {
            const LowResReference& reference = references[ref_idx];
            candidates[0] = scale(costing_.motion_store[site.address], reference.distance);
            const LowResMatch match = lowres_search_8x8(dsp_.pixel, site.block, *reference.planes, candidates);
            // Strictly less, so a tie keeps the smaller index.
            if (match.cost < best.cost) best = {match.cost, match.mv, ref_idx};
        }
        return best;
    }

    // Makes `choice` the macroblock's inter coding.
    void TakeCosts(const Site& site, const InterChoice& choice) const {
        const LowResPlanes& reference = *References(site)[choice.ref_idx].planes;
        const LowResBlock& block = site.block;
        alignas(16) int16_t residual[kBlockSamples];
        // Vectors count half samples: at x = 16, an mv.x of -3 leads to half-sample column 29,
        // which is 14.5 in full samples.
        dsp_.pixel.pixel_diff_8x8(block.samples, block.stride,
                                  reference.AtHalfSample(2 * block.x + choice.mv.x, 2 * block.y + choice.mv.y),
                                  reference.stride, residual);
        Record(site).residual_activity =
            static_cast<int32_t>(dsp_.activity.pixel_activity_s16(residual, kLowResBlockSize));
        Record(site).inter_cost = choice.cost;
    }

    void TakeVector(const Site& site, const InterChoice& choice) const {
        Record(site).mv[list_] = choice.mv;
        Record(site).ref_idx[list_] = static_cast<int8_t>(choice.ref_idx);
    }

    void TakeList0(const Site& site, const InterChoice& choice) const {
        TakeVector(site, choice);
        TakeCosts(site, choice);
        Record(site).is_field = is_field(site.structure);
        // The distance goes in with the vector, so that Search() can scale the motion to whichever
        // reference the next P pass tries.
        costing_.motion_store[site.address] =
            scale_colocated_mv(choice.mv, References(site)[choice.ref_idx].distance, is_field(site.structure));
    }

    // The list 1 vector is recorded even when it loses. The inter cost and residual activity
    // change only when it is strictly cheaper than what the record holds. No combination of both
    // lists is tried.
    void AddList1(const Site& site, const InterChoice& choice) const {
        TakeVector(site, choice);
        if (choice.cost < Record(site).inter_cost) TakeCosts(site, choice);
    }

    // The chroma predictors are the ones that work on 8x8 samples. They predict from the source, margins included.
    IntraChoice MeasureIntra(const Site& site) const {
        const LowResBlock& block = site.block;
        alignas(16) uint8_t samples[kChromaModeCount][kBlockSamples];
        const uint8_t* predictions[kChromaModeCount];
        for (int mode = 0; mode < kChromaModeCount; ++mode) {
            dsp_.intra.chroma[mode](block.samples, block.stride, samples[mode], kLowResBlockSize);
            predictions[mode] = samples[mode];
        }
        int costs[kChromaModeCount];
        // This fills four costs at once, so kChromaModeCount has to be 4.
        dsp_.pixel.satd_x4_8x8(block.samples, block.stride, predictions, kLowResBlockSize, costs);
        return {std::ranges::min(costs),
                static_cast<int>(dsp_.activity.pixel_activity_u8(block.samples, block.stride))};
    }

    void TakeIntra(const Site& site, IntraChoice choice) const {
        Record(site).intra_cost = choice.cost;
        Record(site).source_activity = choice.activity;
    }

    // Rate control divides by these values, so none is left at 0.
    void Finish(const Site& site) const {
        LOWRES_MACROBLOCK& record = Record(site);
        ++record.intra_cost;
        ++record.inter_cost;
        ++record.source_activity;
        ++record.residual_activity;
        // Comes last, so that the fallback works on values that have already been raised.
        if (costing_.type == PictureType::I) record.FallBackToIntra();
    }

    // Searches both arrangements before it writes anything, because they share records and stored
    // motion: taking one early would change the starting vectors of the other. The neighbours all
    // lie outside the pair, whose own arrangement is still open. A tie goes to frame coding.
    void lowres_pair_cost_p(int column, int row, const Pair& frame, const Pair& fields) const {
        std::array<InterChoice, 2> as_frame, as_fields;
        for (int half = 0; half < 2; ++half) {
            const Neighbours neighbours = NeighboursOf(column, row + half, 2);
            as_frame[half] = Search(frame[half], neighbours);
            as_fields[half] = Search(fields[half], neighbours);
        }
        const bool fields_win = as_fields[0].cost + as_fields[1].cost < as_frame[0].cost + as_frame[1].cost;
        const Pair& pair = fields_win ? fields : frame;
        const std::array<InterChoice, 2>& choices = fields_win ? as_fields : as_frame;
        for (int half = 0; half < 2; ++half) TakeList0(pair[half], choices[half]);
    }

    void lowres_pair_cost_b(int column, int row, const Pair& pair) const {
        for (int half = 0; half < 2; ++half)
            AddList1(pair[half], Search(pair[half], NeighboursOf(column, row + half, 2)));
    }

    void CostPairIntra(const Pair& frame, const Pair& fields) const {
        const auto measure = [&](const Pair& pair) { return std::array{MeasureIntra(pair[0]), MeasureIntra(pair[1])}; };
        std::array<IntraChoice, 2> best;
        if (costing_.tool_mask & kToolLookaheadFieldDecision) {
            // The coder will follow the look-ahead's arrangement, so only that one's cost matters.
            if (costing_.type == PictureType::I)
                Record(frame[0]).is_field = Record(frame[1]).is_field = LooksInterlaced(frame[0].block);
            // In a P pass the flag comes from the motion search that has just been done for this
            // pair.
            best = measure(Record(frame[0]).is_field ? fields : frame);
        } else {
            // Here the cheaper arrangement counts, the frame on a tie. The is_field of the records
            // is left alone, so the intra costs can describe another arrangement than the inter
            // costs.
            best = std::min(measure(frame), measure(fields),
                            [](const auto& a, const auto& b) { return a[0].cost + a[1].cost < b[0].cost + b[1].cost; });
        }
        for (int half = 0; half < 2; ++half) TakeIntra(frame[half], best[half]);
    }

    // Held by reference, so it must outlive the coster. The jobs of all bands can share it, as the
    // coster does not change its fields.
    const LowResCosting& costing_;
    const EncoderDspTables& dsp_;
    const int columns_;
    const int first_row_;
    const int list_;
    int direction_ = 1;  // of the current row: 1 rightwards, -1 leftwards
};

}  // namespace

// The coster is local to the job, so each band keeps its own scan direction.
void lowres_cost_job(const LowResCosting& costing, int first_row, int end_row) {
    BandCoster coster(costing, first_row);
    coster.Plough(end_row, 1, [&](int column, int row) { coster.CostMacroblock(column, row); });
}

void lowres_cost_mbaff_job(const LowResCosting& costing, int first_row, int end_row) {
    BandCoster coster(costing, first_row);
    coster.Plough(end_row, 2, [&](int column, int row) { coster.CostPair(column, row); });
}

}  // namespace encoder
