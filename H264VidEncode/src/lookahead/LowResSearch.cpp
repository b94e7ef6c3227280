#include "H264VidEncode/src/lookahead/LowResSearch.h"

#include <algorithm>
#include <limits>

namespace encoder {
namespace {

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

// Keeps the position in the reference at which the block has matched best so far.
class BlockSearch {
public:
    BlockSearch(const PIXEL_DSP_TABLE& pixel, const LowResBlock& block, const LowResPlanes& reference)
        : pixel_(pixel), block_(block), reference_(reference), best_{block.x, block.y}, sad_(Sad(best_)) {}

    void TryCandidates(std::span<const MotionVector> candidates) {
        const Point zero = best_;
        for (const MotionVector mv : candidates) {
            const Point position{std::clamp(zero.x + (mv.x >> 1), -kLowResBlockSize, reference_.width),
                                 std::clamp(zero.y + (mv.y >> 1), -kLowResBlockSize, reference_.height)};
            if (position == best_ || position == zero) continue;
            if (const int sad = Sad(position); sad < sad_) {
                best_ = position;
                sad_ = sad;
            }
        }
    }

    bool IsOnLimit() const {
        return best_.x == -kLowResBlockSize || best_.x == reference_.width || best_.y == -kLowResBlockSize ||
               best_.y == reference_.height;
    }

    void Descend() {
        constexpr int kMaxMoves = 64;
        int step = TakeBestStep(pixel_.sad_x4[k8x8], kAllSteps);
        for (int moves = 1; step != kNoStep && moves < kMaxMoves && !IsOnLimit(); ++moves)
            step = TakeBestStep(pixel_.sad_x3[k8x8], kStepsAhead[step]);
    }

    LowResMatch FullSampleMatch() const { return {sad_, VectorTo(2 * best_.x, 2 * best_.y)}; }

    LowResMatch HalfSampleMatch() const {
        const BlockMetric satd = pixel_.satd[k8x8];
        LowResMatch match{std::numeric_limits<int>::max(), {}};
        for (int y = 2 * best_.y - 1; y <= 2 * best_.y + 1; ++y) {
            for (int x = 2 * best_.x - 1; x <= 2 * best_.x + 1; ++x) {
                const int cost = satd(block_.samples, block_.stride, reference_.AtHalfSample(x, y), reference_.stride);
                if (cost < match.cost) match = {cost, VectorTo(x, y)};
            }
        }
        return match;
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

        const int* lowest = std::min_element(sads, sads + kCount);
        if (*lowest >= sad_) return kNoStep;
        const int step = steps[lowest - sads];
        best_ = {best_.x + kSteps[step].x, best_.y + kSteps[step].y};
        sad_ = *lowest;
        return step;
    }

    MotionVector VectorTo(int half_x, int half_y) const {
        return {static_cast<int16_t>(half_x - 2 * block_.x), static_cast<int16_t>(half_y - 2 * block_.y)};
    }

    const PIXEL_DSP_TABLE& pixel_;
    const LowResBlock& block_;
    const LowResPlanes& reference_;
    Point best_;
    int sad_;
};

}  // namespace

LowResMatch lowres_search_8x8(const PIXEL_DSP_TABLE& pixel, const LowResBlock& block, const LowResPlanes& reference,
                              std::span<const MotionVector> candidates) {
    BlockSearch search(pixel, block, reference);
    search.TryCandidates(candidates);
    if (search.IsOnLimit()) return search.FullSampleMatch();
    search.Descend();
    return search.HalfSampleMatch();
}

}  // namespace encoder
