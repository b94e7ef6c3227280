/*
 * Searches the motion of one partition in two stages. me_search_block descends on whole samples by
 * SAD, and me_refine_subpel takes its result on to quarter samples with the picture's metric. Both
 * add the rate of the difference from the predictor, and both replace the best vector only by a
 * strictly cheaper one. SearchArea supplies the reference planes, already moved to the macroblock.
 */
#include "H264VidEncode/src/motion/BlockSearch.h"

#include <algorithm>
#include <cstdlib>

namespace encoder {
namespace {

struct Point {
    int x, y;
};
// The order settles ties: among equally cheap neighbours, up wins in both tables, followed by
// right here and by down in the quarter steps.
constexpr Point kWholeSteps[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
constexpr Point kQuarterSteps[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

MotionVector me_search_block(const SearchArea& area, BlockSize size, int block, MotionVector predictor,
                             std::span<const MotionVector> candidates) {
    const MB_WORK_RECORD& work = *area.work;
    const VectorRange& window = work.search_window;
    // Points are in whole samples and the predictor in quarters, hence the factor 4: x = 3 against
    // a predictor of 10 reads the rate at 12 - 10 = 2. The table is indexed from its centre, so
    // differences may be negative.
    const auto cost_at = [&](Point p) {
        return work.dsp->pixel.sad[size](&work.src_y[block_offset(block)], kMbSize,
                                         area.planes[0] + block_offset(block, area.stride) + p.y * area.stride + p.x,
                                         area.stride) +
               work.quantiser.mv_cost[4 * p.x - predictor.x] + work.quantiser.mv_cost[4 * p.y - predictor.y];
    };
    // Rounds to the nearest whole sample, halves upwards: 10 becomes 3 and -6 becomes -1. Clamping
    // keeps a far candidate from being read outside the window.
    const auto nearest = [&](MotionVector mv) {
        return Point{std::clamp((mv.x + 2) >> 2, window.x_min, window.x_max),
                     std::clamp((mv.y + 2) >> 2, window.y_min, window.y_max)};
    };
    Point best = nearest(predictor);
    int best_cost = cost_at(best);
    const auto consider = [&](Point p) {
        const int cost = cost_at(p);
        if (cost >= best_cost) return false;
        best = p;
        best_cost = cost;
        return true;
    };
    for (const MotionVector candidate : candidates) consider(nearest(candidate));
    for (int moves = 0; moves < 63 && !work.has_tool(kToolCandidatesOnly); ++moves) {
        // The neighbours are not clamped, so the descent ends on the window's edge, from where a
        // step could leave it.
        if (best.x <= window.x_min || best.x >= window.x_max || best.y <= window.y_min || best.y >= window.y_max) break;
        // All four neighbours are taken around this fixed point, although `best` may change
        // between them.
        const Point centre = best;
        bool moved = false;
        for (const Point step : kWholeSteps) moved |= consider({centre.x + step.x, centre.y + step.y});
        if (!moved) break;
    }
    return {static_cast<int16_t>(4 * best.x), static_cast<int16_t>(4 * best.y)};
}

ME_RESULT me_refine_subpel(const SearchArea& area, BlockSize size, int block, MotionVector predictor,
                           MotionVector start, int steps) {
    const MB_WORK_RECORD& work = *area.work;
    const auto measure = [&](int x, int y) {
        // The planes point at the macroblock, so the block's own offset is added here in quarter
        // samples.
        const QpelSources sources =
            qpel_sources(area.planes, area.stride, x + 4 * BLOCK_XY_TABLE[block].x, y + 4 * BLOCK_XY_TABLE[block].y);
        LumaSamples prediction;
        work.dsp->luma_mc.pixel_avg(prediction.data(), kMbSize, sources.first, area.stride, sources.second, area.stride,
                                    kBlockWidth[size], kBlockHeight[size]);
        const int mv_cost = work.quantiser.mv_cost[x - predictor.x] + work.quantiser.mv_cost[y - predictor.y];
        return ME_RESULT{
            {static_cast<int16_t>(x), static_cast<int16_t>(y)},
            (*work.metrics)[size](&work.src_y[block_offset(block)], kMbSize, prediction.data(), kMbSize) + mv_cost,
            mv_cost};
    };
    ME_RESULT best = measure(start.x, start.y);
    // Even without steps the start is measured anew, because the SAD cost of the first stage
    // cannot be compared with costs by the metric.
    if (steps == 0) return best;
    const auto consider = [&](int x, int y) {
        if (x < work.vector_limits.x_min || y < work.vector_limits.y_min) return false;
        const ME_RESULT candidate = measure(x, y);
        if (candidate.cost >= best.cost) return false;
        best = candidate;
        return true;
    };
    // The predictor has no vector difference to pay for, and rounding may have passed it by: a
    // predictor of 10 leads to a start of 12, which is near enough to try it.
    if (std::abs(predictor.x - start.x) < 4 && std::abs(predictor.y - start.y) < 4) consider(predictor.x, predictor.y);
    // Each round moves by at most one quarter sample along one axis and the first round without a
    // gain ends the descent, so four rounds cover at most one whole sample.
    for (bool moved = true; moved && steps > 0; --steps) {
        const MotionVector centre = best.mv;
        moved = false;
        for (const Point step : kQuarterSteps) moved |= consider(centre.x + step.x, centre.y + step.y);
    }
    return best;
}

}  // namespace

// Keeps the address of the macroblock's work record, which must therefore outlive the area.
SearchArea::SearchArea(const MB_WORK_RECORD& macroblock, const REF_LIST_ENTRY& reference)
    : work(&macroblock), planes(reference.luma), stride(reference.luma_stride) {
    for (const uint8_t*& plane : planes) plane += macroblock.mb_plane_y * stride + macroblock.mb_pix_x;
}

ME_RESULT search_partition(const SearchArea& area, BlockSize size, int block, MotionVector predictor,
                           std::span<const MotionVector> candidates) {
    const MotionVector start = me_search_block(area, size, block, predictor, candidates);
    // With kToolRefineWinnerOnly the whole-sample vector is only measured, which leaves the
    // quarter-sample steps to a later refine_partition.
    return me_refine_subpel(area, size, block, predictor, start, area.work->has_tool(kToolRefineWinnerOnly) ? 0 : 4);
}

ME_RESULT refine_partition(const SearchArea& area, BlockSize size, int block, MotionVector predictor,
                           MotionVector start) {
    return me_refine_subpel(area, size, block, predictor, start, 4);
}

}  // namespace encoder
