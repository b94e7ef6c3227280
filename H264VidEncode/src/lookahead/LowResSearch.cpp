/*
 * Finds where an 8x8 block matches best in a padded reference, moving from cheap measures to a
 * dearer one. A single search object carries the best position and its SAD from the candidate
 * vectors through a descent in whole samples. SATD then decides among the nine half-sample
 * positions around the end point. The candidates must come first, because they are taken relative
 * to the block's own position, where the search object starts.
 */
#include "H264VidEncode/src/lookahead/LowResSearch.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace encoder {
namespace {

// At the limit the block starts at -8, and the half-sample step to the left reads from column -9,
// so the margin must be wider than the block.
static_assert(kLowResMargin > kLowResBlockSize, "the refinement reads one sample beyond the search range");

struct Point {
    int x;
    int y;

    friend bool operator==(Point, Point) = default;
};

// Up, right, down, left: the order that breaks ties.
constexpr std::array<Point, 4> kSteps{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};
// After each of those steps, the ones that do not lead back.
constexpr uint8_t kStepsAhead[4][3] = {{0, 1, 3}, {0, 1, 2}, {1, 2, 3}, {0, 2, 3}};
constexpr uint8_t kAllSteps[4] = {0, 1, 2, 3};

// The lowest cost and its first index. The winner is too random for branches, so the index rides below the cost.
template <size_t kCount>
std::pair<int, int> Lowest(const int (&costs)[kCount]) {
    constexpr int kIndexBits = 4;
    int lowest = std::numeric_limits<int>::max();
    // A cost of 100 at index 3 becomes 100 * 16 + 3 = 1603, so equal costs fall to the lower
    // index. Costs must leave four bits free below the sign.
    for (int i = 0; i < static_cast<int>(kCount); ++i) lowest = std::min(lowest, costs[i] << kIndexBits | i);
    return {lowest >> kIndexBits, lowest & ((1 << kIndexBits) - 1)};
}

// Keeps the position in the reference at which the block has matched best so far.
class BlockSearch {
public:
    BlockSearch(const PIXEL_DSP_TABLE& pixel, const LowResBlock& block, const LowResPlanes& reference)
        : pixel_(pixel), block_(block), reference_(reference), best_{block.x, block.y}, sad_(Sad(best_)) {}

    void TryCandidates(std::span<const MotionVector> candidates) {
        // Kept apart from best_, which moves during the loop, because the vectors are offsets from
        // the block's own position.
        const Point zero = best_;
        for (const MotionVector mv : candidates) {
            // Vectors count half samples, so the shift brings them to whole ones, rounding down: 5
            // becomes 2 and -5 becomes -3. The clamp keeps the block inside the padded area.
            const Point position{std::clamp(zero.x + (mv.x >> 1), -kLowResBlockSize, reference_.width),
                                 std::clamp(zero.y + (mv.y >> 1), -kLowResBlockSize, reference_.height)};
            if (position == best_ || position == zero) continue;
            if (const int sad = Sad(position); sad < sad_) {
                best_ = position;
                sad_ = sad;
            }
        }
    }

    // Equality is enough, because candidates are clamped to these limits and the descent moves one
    // sample at a time and stops on reaching one.
    bool IsOnLimit() const {
        return best_.x == -kLowResBlockSize || best_.x == reference_.width || best_.y == -kLowResBlockSize ||
               best_.y == reference_.height;
    }

    void Descend() {
        constexpr int kMaxMoves = 64;
        // The first step looks at all four neighbours, so the search must not stand on the limit
        // here. Later steps leave out the position just left, whose SAD is known to be higher.
        int step = TakeBestStep(pixel_.sad_x4[k8x8], kAllSteps);
        for (int moves = 1; step != kNoStep && moves < kMaxMoves && !IsOnLimit(); ++moves)
            step = TakeBestStep(pixel_.sad_x3[k8x8], kStepsAhead[step]);
    }

    LowResMatch FullSampleMatch() const { return {sad_, VectorTo(2 * best_.x, 2 * best_.y)}; }

    LowResMatch HalfSampleMatch() const {
        // Index 4 is the centre, the whole-sample position itself. From column 5 the half-sample
        // columns are 9, 10 and 11, and column 9 is sample 4 of a horizontally interpolated plane.
        const auto position = [&](int i) { return Point{2 * best_.x + i % 3 - 1, 2 * best_.y + i / 3 - 1}; };
        const uint8_t* predictions[9];
#pragma GCC unroll 9
        for (int i = 0; i < 9; ++i) predictions[i] = reference_.AtHalfSample(position(i).x, position(i).y);
        int costs[9];
        for (const int i : {0, 4})
            pixel_.satd_x4_8x8(block_.samples, block_.stride, predictions + i, reference_.stride, costs + i);
        costs[8] = pixel_.satd[k8x8](block_.samples, block_.stride, predictions[8], reference_.stride);

        const auto [cost, index] = Lowest(costs);
        return {cost, VectorTo(position(index).x, position(index).y)};
    }

private:
    static constexpr int kNoStep = -1;

    int Sad(Point position) const {
        return pixel_.sad[k8x8](block_.samples, block_.stride, reference_.AtFullSample(position.x, position.y),
                                reference_.stride);
    }

    // Moves to the best of the neighbours if it is better than where the search stands.
    template <size_t kCount>
    int TakeBestStep(MultiSad measure, const uint8_t (&steps)[kCount]) {
        const uint8_t* neighbours[kCount];
        for (size_t i = 0; i < kCount; ++i)
            neighbours[i] = reference_.AtFullSample(best_.x + kSteps[steps[i]].x, best_.y + kSteps[steps[i]].y);
        int sads[kCount];
        measure(block_.samples, block_.stride, neighbours, reference_.stride, sads);

        const auto [sad, index] = Lowest(sads);
        // Moving on a strict gain alone makes the SAD fall with each move, so the descent cannot
        // circle among equal positions.
        if (sad >= sad_) return kNoStep;
        const int step = steps[index];
        best_ = {best_.x + kSteps[step].x, best_.y + kSteps[step].y};
        sad_ = sad;
        return step;
    }

    MotionVector VectorTo(int half_x, int half_y) const {
        return {static_cast<int16_t>(half_x - 2 * block_.x), static_cast<int16_t>(half_y - 2 * block_.y)};
    }

    const PIXEL_DSP_TABLE& pixel_;
    const LowResBlock& block_;
    const LowResPlanes& reference_;
    Point best_;
    // Must stay declared after the other members, since its initialiser calls Sad(), which reads
    // them.
    int sad_;
};

}  // namespace

LowResMatch lowres_search_8x8(const PIXEL_DSP_TABLE& pixel, const LowResBlock& block, const LowResPlanes& reference,
                              std::span<const MotionVector> candidates) {
    BlockSearch search(pixel, block, reference);
    search.TryCandidates(candidates);
    // A descent from the limit would measure positions beyond it, so the match is returned before
    // that.
    if (search.IsOnLimit()) return search.FullSampleMatch();
    search.Descend();
    return search.HalfSampleMatch();
}

}  // namespace encoder
