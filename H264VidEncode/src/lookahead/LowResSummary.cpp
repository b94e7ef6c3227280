/*
 * Turns macroblock records into frame totals and, for P pictures, a median motion vector. One pass
 * settles the coding of each record, adds its costs and feeds two histograms, whose medians are
 * scaled by distance at the end.
 */
#include "H264VidEncode/src/lookahead/LowResSummary.h"

#include <algorithm>
#include <array>

namespace encoder {
namespace {

// Finds the median of one component of the vectors, to the width of a bin. Wider pictures get wider bins.
class MotionHistogram {
public:
    // At 120 columns, (3840 + 2175) / 2048 gives a shift of 2: bins 4 samples wide, covering about
    // 4096 either way. Larger components land in the end bins.
    explicit MotionHistogram(int mb_columns) : shift_((mb_columns * 32 + 2175) / kBins) {}

    void Add(int component) {
        ++bins_[std::clamp(kCentre + (component >> shift_), 0, kBins - 1)];
        ++count_;
    }

    int16_t Median() const {
        int seen = 0;
        for (int bin = 0; bin < kBins; ++bin) {
            seen += bins_[bin];
            if (seen > count_ / 2) return static_cast<int16_t>((bin - kCentre) * (1 << shift_));
        }
        return 0;
    }

private:
    static constexpr int kBins = 2048;
    static constexpr int kCentre = kBins / 2;

    int shift_;
    int count_ = 0;
    std::array<int, kBins> bins_{};
};

}  // namespace

void lowres_summarize(LOWRES_RESULT& result, int mb_columns, int distance) {
    const PictureType type = result.gop.type;
    MotionHistogram motion_x(mb_columns), motion_y(mb_columns);
    LOWRES_FRAME_INFO frame;
    int activity = 0;
    int intra_mbs = 0;
    for (LOWRES_MACROBLOCK& mb : result.macroblocks) {
        if (type == PictureType::I || mb.intra_cost < mb.inter_cost) {
            mb.FallBackToIntra();
            ++intra_mbs;
        } else if (type == PictureType::P) {
            motion_x.Add(mb.mv[0].x);
            // Field vectors count rows of one field, so doubling brings them to frame rows before
            // they share a histogram.
            motion_y.Add(mb.is_field ? 2 * mb.mv[0].y : mb.mv[0].y);
        }
        frame.intra_cost += mb.intra_cost;
        frame.picture_cost += std::min(mb.intra_cost, mb.inter_cost);
        activity += (mb.source_activity + mb.residual_activity) / 2;
    }
    result.frame = frame;
    result.activity = activity;
    // There must be at least one record. The share rounds down: 2 of 3 gives 66.
    result.intra_percentage = 100 * intra_mbs / static_cast<int>(result.macroblocks.size());
    result.median_motion = scale_colocated_mv({motion_x.Median(), motion_y.Median()}, distance, false);
}

}  // namespace encoder
