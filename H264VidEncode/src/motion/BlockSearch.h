// The motion search of one partition in one reference picture: a descent on whole samples by SAD, then one on quarter
// samples by the picture's metric. Every cost includes the bits of the vector difference, and among equal costs the
// vector that was tried first stays.
//
// Each step of a descent looks at all four neighbours. Those that an earlier step has seen cannot win again, and asking
// the search area for them is cheaper than telling them apart.
#pragma once

#include <algorithm>
#include <cstdlib>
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
inline constexpr int kMaxCandidates = 8;

namespace block_search {

// In the order in which they win a tie.
using Directions = std::array<GridPoint, 4>;
inline constexpr Directions kWholeSampleDirections = {kUp, kRight, kDown, kLeft};
inline constexpr Directions kQuarterSampleDirections = {kUp, kDown, kLeft, kRight};

// The same steps apart, for moving the rates along with a vector.
template <const Directions& Steps>
inline constexpr std::array<int, 4> kStepX = {Steps[0].x(), Steps[1].x(), Steps[2].x(), Steps[3].x()};
template <const Directions& Steps>
inline constexpr std::array<int, 4> kStepY = {Steps[0].y(), Steps[1].y(), Steps[2].y(), Steps[3].y()};

// The turns of the steps along a column, and along a row.
template <const Directions& Steps, bool Vertical>
constexpr std::array<int, 2> turns_along() {
    std::array<int, 2> turns{};
    int count = 0;
    for (int turn = 0; turn < 4; ++turn)
        if ((Steps[turn].x() == 0) == Vertical) turns[count++] = turn;
    return turns;
}
template <const Directions& Steps>
inline constexpr std::array<int, 2> kVertical = turns_along<Steps, true>();
template <const Directions& Steps>
inline constexpr std::array<int, 2> kHorizontal = turns_along<Steps, false>();

// A vector with its cost. Which one wins cannot be predicted, so no branch asks: cost, turn and vector share one
// number, and a minimum finds the first of the cheapest.
class Rank {
public:
    Rank(int cost, int turn, GridPoint point)
        : bits_((int64_t{cost} << kCostShift) + (int64_t{turn} << 32) + static_cast<uint32_t>(point.key())) {}

    int cost() const { return static_cast<int>(bits_ >> kCostShift); }
    GridPoint point() const { return GridPoint(static_cast<int32_t>(bits_)); }
    void keep_better(Rank other) { bits_ = other.bits_ < bits_ ? other.bits_ : bits_; }

private:
    static constexpr int kCostShift = 36;

    int64_t bits_;
};

// A vector on the way down, with the rates of its column and row at hand, so that no step has to take the vector
// apart. The rates are those of the vector's difference from the predictor in quarter samples, whatever the grid: a
// position on whole samples is also the position of the same vector on quarter samples.
struct Position {
    GridPoint point;
    const uint16_t* x_rates;
    const uint16_t* y_rates;

    int rate() const { return x_rates[0] + y_rates[0]; }
};

// Prices the vectors of one partition on a grid of `Unit` quarter samples. The memo must hold what is asked for.
template <BlockSize Size, int Unit, class Memo>
struct Pricing {
    Rank rank(int x, int y, int turn) const {
        const GridPoint point(x, y);
        return {partition_cost<Size>(memo[point], block) + x_rate[Unit * ptrdiff_t{x}] + y_rate[Unit * ptrdiff_t{y}],
                turn, point};
    }
    Rank rank(const Position& position, int turn) const {
        return {partition_cost<Size>(memo[position.point], block) + position.rate(), turn, position.point};
    }

    Position at(GridPoint point) const {
        return {point, x_rate + Unit * ptrdiff_t{point.x()}, y_rate + Unit * ptrdiff_t{point.y()}};
    }

    // Moves to the cheapest neighbour, unless that is no cheaper than `best_cost`.
    template <const Directions& Steps>
    [[gnu::always_inline]] bool descend(Position& best, int& best_cost) const {
        // As in a Rank, the turn rides in the low bits. A step keeps the rate of the component that it does not move,
        // so each pair of steps along one axis adds that rate to the cheaper of the two.
        const auto around = memo.around(best.point);
        const auto ranked = [&](int turn) __attribute__((always_inline)) {
            const GridPoint step = Steps[turn];
            const int moved_rate = step.x() ? best.x_rates[Unit * step.x()] : best.y_rates[Unit * step.y()];
            return 4 * (partition_cost<Size>(around[step], block) + moved_rate) + turn;
        };
        const int vertical = std::min(ranked(kVertical<Steps>[0]), ranked(kVertical<Steps>[1])) + 4 * best.x_rates[0];
        const int horizontal =
            std::min(ranked(kHorizontal<Steps>[0]), ranked(kHorizontal<Steps>[1])) + 4 * best.y_rates[0];
        const int winner = std::min(vertical, horizontal);
        if (winner >= 4 * best_cost) return false;
        const int turn = winner & 3;
        best = {best.point + Steps[turn], best.x_rates + Unit * kStepX<Steps>[turn],
                best.y_rates + Unit * kStepY<Steps>[turn]};
        best_cost = winner >> 2;
        return true;
    }

    const Memo& memo;
    int block;
    const uint16_t* x_rate;  // The MV_COST_TABLE, moved so that the vector itself indexes it.
    const uint16_t* y_rate;
};

template <BlockSize Size, int Unit, class Memo>
Pricing<Size, Unit, Memo> make_pricing(const Memo& memo, int block, const uint16_t* mv_cost, MotionVector predictor) {
    return {memo, block, mv_cost - predictor.x, mv_cost - predictor.y};
}

}  // namespace block_search

// Starts from the cheapest of the predictor and the candidates, and stays within the macroblock's search window. The
// result is in quarter samples, and has the rates of `predictor`.
template <BlockSize Size>
[[gnu::always_inline]] inline block_search::Position me_search_block(SearchArea& area, int block,
                                                                     MotionVector predictor,
                                                                     std::span<const MotionVector> candidates) {
    using namespace block_search;
    const auto pricing = make_pricing<Size, 4>(area.whole(), block, area.work().quantiser.mv_cost, predictor);
    const auto nearest = [](int quarters) { return (quarters + 2) >> 2; };
    const auto rank = [&](int x, int y, int turn) __attribute__((always_inline)) {
        area.reach_whole(x, y);
        return pricing.rank(x, y, turn);
    };
    Rank start = rank(nearest(predictor.x), nearest(predictor.y), 0);
    // Many candidates round to a vector ranked before them. Ranking them again is cheaper than a branch that cannot
    // be predicted, and a tie keeps the earlier one.
    int turn = 0;
    for (const MotionVector& candidate : candidates)
        start.keep_better(rank(nearest(candidate.x), nearest(candidate.y), ++turn));

    auto best = pricing.at(start.point());
    int best_cost = start.cost();
    for (int steps = area.work().has_tool(kToolCandidatesOnly) ? 0 : kMaxWholeSampleSteps; steps > 0; --steps)
        if (!area.surround_whole(best.point) || !pricing.template descend<kWholeSampleDirections>(best, best_cost))
            break;
    return {best.point * 4, best.x_rates, best.y_rates};
}

// `from` with the rates of its difference from `predictor`.
inline block_search::Position position_of(MotionVector from, MotionVector predictor, const uint16_t* mv_cost) {
    return {{from.x, from.y}, mv_cost + (from.x - predictor.x), mv_cost + (from.y - predictor.y)};
}

// Tries the predictor when it is less than a sample from `from`, then takes up to `steps` steps. With 0 it only
// measures. `from` must have the rates of `predictor`.
template <BlockSize Size>
[[gnu::always_inline]] inline ME_RESULT me_refine_subpel(SearchArea& area, int block, MotionVector predictor,
                                                         block_search::Position from, int steps) {
    using namespace block_search;
    const uint16_t* mv_cost = area.work().quantiser.mv_cost;
    const auto pricing = make_pricing<Size, 1>(area.quarter(), block, mv_cost, predictor);
    area.reach_quarter(from.point);
    Rank start = pricing.rank(from, 0);
    auto best = from;
    // Where the rates of `from` sit in the table is its difference from the predictor.
    const auto within_a_sample = [](ptrdiff_t difference) { return static_cast<size_t>(difference + 3) < 7; };
    if (steps > 0 && within_a_sample(from.x_rates - mv_cost) && within_a_sample(from.y_rates - mv_cost)) {
        const Position predicted = {{predictor.x, predictor.y}, mv_cost, mv_cost};
        area.reach_quarter(predicted.point);
        start.keep_better(pricing.rank(predicted, 1));
        if (start.point().key() == predicted.point.key()) best = predicted;
    }

    int best_cost = start.cost();
    // A loop, not four copies: each shape's search inlines this for every partition, and must stay small enough for the
    // instruction cache.
#pragma GCC unroll 1
    for (; steps > 0; --steps) {
        area.surround_quarter(best.point);
        if (!pricing.template descend<kQuarterSampleDirections>(best, best_cost)) break;
    }
    return {make_vector(best.point.x(), best.point.y()), best_cost, best.rate()};
}

}  // namespace encoder
