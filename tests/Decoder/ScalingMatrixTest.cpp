// Which scaling list applies when a parameter set leaves one out (H.264 Table 7-2).

#include <gtest/gtest.h>

#include <vector>

#include "Decoder/macroblock/SliceParameters.h"
#include "Decoder/syntax/ScalingMatrix.h"

namespace decoder {
namespace {

using DcWeights = std::vector<int>;  // The first entry of each of the eight lists.

constexpr int kAbsent = 0;
constexpr int kUseDefault = -1;

// Turns a short notation into a matrix: an absent list keeps the source that ScalingMatrix starts
// with.
ScalingMatrix Sent(const DcWeights& weights) {
    ScalingMatrix matrix{.present = true};
    for (int list = 0; list < kScalingLists; ++list) {
        if (weights[list] == kAbsent) continue;
        matrix.source[list] =
            weights[list] == kUseDefault ? ScalingMatrix::Source::Default : ScalingMatrix::Source::Explicit;
        // A Default list is filled too, with 255 from the cast of -1, so using its entries by
        // mistake would show.
        matrix.lists[list].fill(static_cast<uint8_t>(weights[list]));
    }
    return matrix;
}

DcWeights InForce(const ScalingMatrix& sequence, const ScalingMatrix& picture) {
    constexpr int kNormAdjust4x4 = 10, kNormAdjust8x8 = 20;
    ScalingTables tables;
    BuildScalingTables(sequence, picture, tables);
    DcWeights weights;
    // Entry [0][0] is the weight times 10, or 20 for 8x8: 210 / 10 gives back 21.
    for (const auto& list : tables.LevelScale4x4) weights.push_back(list[0][0] / kNormAdjust4x4);
    for (const auto& list : tables.LevelScale8x8) weights.push_back(list[0][0] / kNormAdjust8x8);
    return weights;
}

TEST(ScalingMatrix, AbsentListsFallBack) {
    const ScalingMatrix none;
    const ScalingMatrix sequence = Sent({21, kAbsent, 23, 24, kUseDefault, kAbsent, kAbsent, 28});
    const ScalingMatrix picture = Sent({kAbsent, 32, kAbsent, kAbsent, kAbsent, 36, 37, kAbsent});
    EXPECT_EQ(InForce(none, none), DcWeights(kScalingLists, 16));
    EXPECT_EQ(InForce(sequence, none), (DcWeights{21, 21, 23, 24, 10, 10, 6, 28}));
    EXPECT_EQ(InForce(none, picture), (DcWeights{6, 32, 32, 10, 10, 36, 37, 9}));
    // With lists in the sequence, absent lists 0, 3 and 7 of the picture take 21, 24 and 28 from
    // there. List 4 follows the picture's list 3 and gets 24, not the sequence's 10.
    EXPECT_EQ(InForce(sequence, picture), (DcWeights{21, 32, 32, 24, 24, 36, 37, 28}));
}

}  // namespace
}  // namespace decoder
