/*
 * Checks how the cost model predicts picture sizes and corrects a guessed QP. ModelOf fills a
 * model with coded pictures, and the tests then query it with ratectrl_predict_size and
 * ratectrl_pick_qp.
 */
#include <gtest/gtest.h>

#include <vector>

#include "H264VidEncode/src/ratecontrol/CostModel.h"

namespace encoder {
namespace {

constexpr int kCost = 1000;

// Fields of one cost, each a pair of QP and bits.
RC_COST_MODEL ModelOf(PictureType type, const std::vector<std::pair<int, int>>& pictures) {
    RC_COST_MODEL model;
    for (const auto& [qp, bits] : pictures) ratectrl_insert_cost(model, true, type, {kCost, kCost, bits, qp});
    return model;
}

TEST(CostModel, PredictsSizesFromCostAndQp) {
    const RC_COST_MODEL intra = ModelOf(PictureType::I, {{30, 8000}});
    const RC_COST_MODEL inter = ModelOf(PictureType::P, {{30, 8000}});
    EXPECT_EQ(ratectrl_predict_size(intra, true, PictureType::I, kCost, 24), 16000);
    EXPECT_EQ(ratectrl_predict_size(inter, true, PictureType::P, kCost, 26), 16000);
    EXPECT_EQ(ratectrl_predict_size(inter, true, PictureType::P, kCost * 3 / 2, 30), 12000);
    EXPECT_EQ(ratectrl_predict_size(inter, false, PictureType::P, 2 * kCost, 30), 16000);
    // Too far from the cached cost: the ring answers, and it halves every 6 QPs for all types.
    EXPECT_EQ(ratectrl_predict_size(inter, true, PictureType::P, 20 * kCost, 36), 80000);
    EXPECT_EQ(ratectrl_predict_size(inter, true, PictureType::B, kCost, 30), std::nullopt);
}

TEST(CostModel, CachedPicturesCorrectTheGuess) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> cached;
        int guess;
        bool room;
        int qp;
    };
    constexpr int kTarget = 1000;
    // Cached sizes are compared with the target of 1000. 1090 confirms its QP, and 1100 asks for
    // one more if there is room. Otherwise a size below 1200 moves the guess half way: 25 and 30
    // give 28. Two pictures around the target give the middle, 28 and 32 making 30, unless they
    // lie too far apart, as 26 and 32 do. In the last case the newer picture wins: half way from
    // 20 to 32 is 26, whereas the evicted QP 30 would have given 25.
    for (const Case& c : {
             Case{"nothing cached", {}, 20, true, 20},
             Case{"confirmed", {{30, 1090}}, 30, true, 30},
             Case{"too large", {{30, 1100}}, 30, true, 31},
             Case{"too large for a full buffer", {{30, 1100}}, 30, false, 30},
             Case{"half way", {{30, 1190}}, 25, true, 28},
             Case{"too far to help", {{30, 1200}}, 25, true, 25},
             Case{"neighbours", {{30, 1200}, {31, 900}}, 20, true, 31},
             Case{"nearest bracket", {{26, 3000}, {28, 1500}, {32, 700}, {36, 300}}, 20, false, 30},
             Case{"wide bracket", {{26, 1500}, {32, 700}}, 20, true, 20},
             Case{"same QP replaces", {{30, 5000}, {30, 1000}}, 20, false, 25},
             Case{"contradiction evicts", {{30, 900}, {32, 1100}}, 20, false, 26},
         }) {
        RC_COST_MODEL model = ModelOf(PictureType::P, c.cached);
        EXPECT_EQ(ratectrl_pick_qp(model, true, PictureType::P, {kCost, kCost, kTarget, c.guess, c.room}), c.qp)
            << c.name;
    }
}

}  // namespace
}  // namespace encoder
