// The motion search of one partition in one reference picture: a descent on whole samples by SAD, then one on quarter
// samples by the picture's metric. Every cost includes the bits of the vector difference, and among equal costs the
// vector that was tried first stays.
//
// Each step of a descent looks at all four neighbours. Those that an earlier step has seen cannot win again, and asking
// the search area for them is cheaper than telling them apart.
#pragma once

#include <algorithm>
#include <span>

#include "H264VidEncode/src/motion/SearchArea.h"

namespace encoder {

struct ME_RESULT {
    MotionVector mv;
    int cost;  // Includes mv_cost.
    int mv_cost;
};

inline constexpr int kMaxWholeSampleSteps = 63;
inline constexpr int kMaxQuarterSampleSteps = 4;

namespace block_search {

struct Offset {
    int x, y;
};

// In the order in which they win a tie.
inline constexpr Offset kWholeSampleDirections[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
inline constexpr Offset kQuarterSampleDirections[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

// The cost of each vector component against the predictor.
class VectorRate {
public:
    VectorRate(const MB_WORK_RECORD& work, MotionVector predictor)
        : x_(work.quantiser.mv_cost - predictor.x), y_(work.quantiser.mv_cost - predictor.y) {}

    int operator()(ptrdiff_t x, ptrdiff_t y) const { return x_[x] + y_[y]; }

private:
    const uint16_t* x_;
    const uint16_t* y_;
};

struct Step {
    int cost;
    int direction;
};

// The direction rides in the low bits of the cost, so that one minimum finds both without a branch.
template <class CostOf>
[[gnu::always_inline]] inline Step cheapest_step(const Offset (&directions)[4], CostOf cost_of) {
    const int first = std::min(4 * cost_of(directions[0]), 4 * cost_of(directions[1]) + 1);
    const int least = std::min(first, std::min(4 * cost_of(directions[2]) + 2, 4 * cost_of(directions[3]) + 3));
    return {least >> 2, least & 3};
}

}  // namespace block_search

// Starts from the cheapest of the predictor and the candidates, and stays within the macroblock's search window.
template <BlockSize Size>
[[gnu::always_inline]] inline MotionVector me_search_block(SearchArea& area, int block, MotionVector predictor,
                                                           std::span<const MotionVector> candidates) {
    using namespace block_search;
    const VectorRange& window = area.work().search_window;
    const VectorRate rate(area.work(), predictor);
    const auto nearest = [&](MotionVector mv) {
        return Offset{std::min(std::max((mv.x + 2) >> 2, window.x_min), window.x_max),
                      std::min(std::max((mv.y + 2) >> 2, window.y_min), window.y_max)};
    };
    const auto cost_at = [&](Offset at, Offset step = {}) {
        const GridPoint point = GridPoint(at.x, at.y) + GridPoint(step.x, step.y);
        return partition_cost<Size>(area.at_whole(point), block) +
               rate(4 * (ptrdiff_t{at.x} + step.x), 4 * (ptrdiff_t{at.y} + step.y));
    };

    Offset best = nearest(predictor);
    int best_cost = cost_at(best);
    for (const MotionVector candidate : candidates) {
        if (candidate == predictor) continue;
        const Offset at = nearest(candidate);
        const int cost = cost_at(at);
        if (cost >= best_cost) continue;
        best = at;
        best_cost = cost;
    }

    for (int steps = area.work().has_tool(kToolCandidatesOnly) ? 0 : kMaxWholeSampleSteps; steps > 0; --steps) {
        if (best.x <= window.x_min || best.x >= window.x_max || best.y <= window.y_min || best.y >= window.y_max) break;
        const Step step = cheapest_step(kWholeSampleDirections, [&](Offset offset) { return cost_at(best, offset); });
        if (step.cost >= best_cost) break;
        best = {best.x + kWholeSampleDirections[step.direction].x, best.y + kWholeSampleDirections[step.direction].y};
        best_cost = step.cost;
    }
    return {static_cast<int16_t>(4 * best.x), static_cast<int16_t>(4 * best.y)};
}

// Tries the predictor when it is less than a sample from `start`, then takes up to `steps` steps. With 0 it only
// measures.
template <BlockSize Size>
[[gnu::always_inline]] inline ME_RESULT me_refine_subpel(SearchArea& area, int block, MotionVector predictor,
                                                         MotionVector start, int steps) {
    using namespace block_search;
    const VectorRange& limits = area.work().vector_limits;
    const VectorRate rate(area.work(), predictor);
    const auto cost_at = [&](Offset at, Offset step = {}) {
        const GridPoint point = GridPoint(at.x, at.y) + GridPoint(step.x, step.y);
        return partition_cost<Size>(area.at_quarter(point), block) +
               rate(ptrdiff_t{at.x} + step.x, ptrdiff_t{at.y} + step.y);
    };

    Offset best = {start.x, start.y};
    int best_cost = cost_at(best);
    if (steps > 0 && std::abs(predictor.x - start.x) < 4 && std::abs(predictor.y - start.y) < 4) {
        const Offset at = {predictor.x, predictor.y};
        const int cost = cost_at(at);
        best = cost < best_cost ? at : best;
        best_cost = std::min(cost, best_cost);
    }

    // The search window leaves room for every step towards the level's upper limits, but not towards its lower ones.
    for (; steps > 0; --steps) {
        const Step step = cheapest_step(kQuarterSampleDirections, [&](Offset offset) {
            const bool allowed = (offset.x >= 0 || best.x > limits.x_min) && (offset.y >= 0 || best.y > limits.y_min);
            return allowed ? cost_at(best, offset) : best_cost;
        });
        if (step.cost >= best_cost) break;
        best = {best.x + kQuarterSampleDirections[step.direction].x,
                best.y + kQuarterSampleDirections[step.direction].y};
        best_cost = step.cost;
    }
    return {{static_cast<int16_t>(best.x), static_cast<int16_t>(best.y)}, best_cost, rate(best.x, best.y)};
}

}  // namespace encoder
