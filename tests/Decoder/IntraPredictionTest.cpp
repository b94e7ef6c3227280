/*
 * Runs the intra predictors on single blocks and checks what they make of each set of available
 * neighbours. A table of function pointers lets the same loops cover the 4x4, 8x8, 16x16 and
 * chroma forms. A canvas holds one block among random neighbours; the predictor writes the block
 * in place, and the canvas returns it as a plain vector to compare. Expected values come from a
 * second canvas, from the plain form of a predictor, or from constants worked out by hand. The
 * random samples come from fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Decoder/macroblock/Records.h"
#include "Decoder/recon/IntraPrediction.h"

namespace decoder {
namespace {

// The conformance streams prove the modes on neighbours that are there. These tests are about those that are not.
struct Predictor {
    const char* name;
    // Takes the block's first sample, the stride, the mode and a mask of the neighbours that may
    // be read.
    void (*predict)(uint8_t*, ptrdiff_t, int, unsigned);
    int size;
    int modes;
};
// Some tests pick entries by index, 0, 1, 2, 4 and 5, so a new entry belongs at the end.
constexpr Predictor kPredictors[] = {{"4x4", IntraPredict4x4, 4, kIntraNxNModes},
                                     {"plain 4x4", PlainIntraPredict4x4, 4, kIntraNxNModes},
                                     {"8x8", IntraPredict8x8, 8, kIntraNxNModes},
                                     {"16x16", IntraPredict16x16, 16, kIntra16x16Modes},
                                     {"chroma", IntraPredictChroma, 8, kIntraChromaModes},
                                     {"plain chroma", PlainIntraPredictChroma, 8, kIntraChromaModes}};

// A block at (1, 1) of a plane that holds just its neighbours.
class Canvas {
public:
    // A row has one sample for the left side, the block, and as many again for the top right; one
    // row lies above the block. A 4x4 block gets 9 * 5 = 45 samples. samples_ is sized from
    // stride_, so stride_ must be declared before it.
    Canvas(const Predictor& predictor, unsigned seed)
        : predictor_(predictor), stride_(1 + 2 * predictor.size), samples_(stride_ * (1 + predictor.size)) {
        std::mt19937 random(seed);
        std::ranges::generate(samples_, [&] { return static_cast<uint8_t>(random()); });
    }

    // Coordinates are relative to the block: x runs from -1 to 2 * size - 1 and y from -1 to size
    // - 1. With a stride of 9, At(0, 0) is sample 10.
    uint8_t& At(int x, int y) { return samples_[(y + 1) * stride_ + x + 1]; }

    // Black and white drive the filters' sums to their extremes.
    void MakeBlackAndWhite() {
        // The lowest bit decides, so canvases of equal seed stay equal.
        for (uint8_t& sample : samples_) sample = sample & 1 ? 255 : 0;
    }

    // Copies only the sides in the mask and leaves the others, and the block itself, as different
    // as the seeds made them.
    void CopyNeighbours(Canvas& from, unsigned sides) {
        const int size = predictor_.size;
        const bool hasHalves =
            predictor_.predict == IntraPredictChroma || predictor_.predict == PlainIntraPredictChroma;
        if (sides & kIntraTopLeft) At(-1, -1) = from.At(-1, -1);
        for (int i = 0; i < size; ++i) {
            // Chroma has a flag for each half of its left side: rows 0 to 3 go with kIntraLeft,
            // rows 4 to 7 with kIntraLowerLeft. For the other predictors kIntraLeft covers the
            // whole side.
            if (sides & (hasHalves && i >= size / 2 ? kIntraLowerLeft : kIntraLeft)) At(-1, i) = from.At(-1, i);
            if (sides & kIntraTop) At(i, -1) = from.At(i, -1);
            if (sides & kIntraTopRight) At(size + i, -1) = from.At(size + i, -1);
        }
    }

    std::vector<uint8_t> Predict(int mode, unsigned available) {
        predictor_.predict(&At(0, 0), stride_, mode, available);
        return Block();
    }

    // Calls the 4x4 function whatever the canvas's own predictor is, so the canvas must be of size
    // 4.
    std::vector<uint8_t> PredictAndAdd(int mode, unsigned available, const int16_t* residual) {
        IntraPredict4x4AndAdd(&At(0, 0), stride_, mode, available, residual);
        return Block();
    }

private:
    std::vector<uint8_t> Block() {
        std::vector<uint8_t> block;
        // The end of each row is still a sample of the canvas, since rows go on to the right of
        // the block.
        for (int y = 0; y < predictor_.size; ++y) block.insert(block.end(), &At(0, y), &At(predictor_.size, y));
        return block;
    }

    Predictor predictor_;
    int stride_;
    std::vector<uint8_t> samples_;
};

TEST(IntraPrediction, NoModeDependsOnNeighboursThatAreNotAvailable) {
    for (const Predictor& predictor : kPredictors) {
        for (int mode = 0; mode < predictor.modes; ++mode) {
            for (unsigned available = 0; available < 2 * kIntraLowerLeft; ++available) {
                // The seeds make everything differ, and only the available sides are then made
                // equal. Equal results therefore show that nothing else was read into the
                // prediction.
                Canvas first(predictor, 1);
                Canvas second(predictor, 2);
                second.CopyNeighbours(first, available);
                EXPECT_EQ(first.Predict(mode, available), second.Predict(mode, available))
                    << predictor.name << " mode " << mode << " available " << available;
            }
        }
    }
}

TEST(IntraPrediction, VectorFormsMatchThePlainOnes) {
    const struct {
        Predictor vector;
        Predictor plain;
        unsigned neighbours;  // every combination below this
    } pairs[] = {{kPredictors[0], kPredictors[1], 2 * kIntraTopLeft},
                 {kPredictors[4], kPredictors[5], 2 * kIntraLowerLeft}};
    for (const auto& [vectorForm, plainForm, neighbours] : pairs) {
        for (unsigned seed = 0; seed < 16; ++seed) {
            for (int mode = 0; mode < vectorForm.modes; ++mode) {
                for (unsigned available = 0; available < neighbours; ++available) {
                    Canvas vector(vectorForm, seed);
                    Canvas plain(plainForm, seed);
                    // Odd seeds test the extremes, even ones ordinary samples.
                    if (seed % 2) {
                        vector.MakeBlackAndWhite();
                        plain.MakeBlackAndWhite();
                    }
                    EXPECT_EQ(vector.Predict(mode, available), plain.Predict(mode, available))
                        << vectorForm.name << " seed " << seed << " mode " << mode << " available " << available;
                }
            }
        }
    }
}

TEST(IntraPrediction, A4x4BlockWithItsResidualIsItsPredictionPlusTheResidual) {
    std::mt19937 random(4);
    for (unsigned seed = 0; seed < 8; ++seed) {
        for (int mode = 0; mode < kIntraNxNModes; ++mode) {
            for (unsigned available = 0; available < 2 * kIntraTopLeft; ++available) {
                std::vector<int16_t> residual(4 * kMbResidualStride);
                // Residuals from -300 to 300 can push any sample past either end of the range, so
                // the clamp is tested too. The cast comes before the subtraction to keep it
                // signed.
                std::ranges::generate(residual, [&] { return static_cast<int16_t>(random() % 601) - 300; });
                Canvas plain(kPredictors[1], seed);
                Canvas fused(kPredictors[1], seed);
                if (seed % 2) {
                    plain.MakeBlackAndWhite();
                    fused.MakeBlackAndWhite();
                }
                std::vector<uint8_t> expected = plain.Predict(mode, available);
                // The residual's rows lie kMbResidualStride apart: sample 6 is row 1, column 2,
                // and takes residual[kMbResidualStride + 2].
                for (int i = 0; i < 16; ++i)
                    expected[i] = static_cast<uint8_t>(
                        std::clamp(expected[i] + residual[i / 4 * kMbResidualStride + i % 4], 0, 255));
                EXPECT_EQ(fused.PredictAndAdd(mode, available, residual.data()), expected)
                    << "seed " << seed << " mode " << mode << " available " << available;
            }
        }
    }
}

TEST(IntraPrediction, WithoutNeighboursEveryModeGivesGreyAndStaysInsideTheBlock) {
    for (const Predictor& predictor : kPredictors) {
        for (int mode = 0; mode < predictor.modes; ++mode) {
            // The vector holds the block and nothing around it, so a predictor that reached for a
            // neighbour would leave the allocation.
            std::vector<uint8_t> block(predictor.size * predictor.size);
            predictor.predict(block.data(), predictor.size, mode, 0);
            EXPECT_EQ(block, std::vector<uint8_t>(block.size(), 128)) << predictor.name << " mode " << mode;
        }
    }
}

TEST(IntraPrediction, DcIgnoresACornerThatIsTheOnlyNeighbour) {
    Canvas canvas(kPredictors[2], 0);
    // A corner of 0 would darken the result if it entered the sum.
    canvas.At(-1, -1) = 0;
    EXPECT_EQ(canvas.Predict(kIntraNxNDcMode, kIntraTopLeft), std::vector<uint8_t>(64, 128));
}

TEST(IntraPrediction, ChromaDcTreatsTheHalvesOfTheLeftSideApart) {
    Canvas canvas(kPredictors[4], 0);
    for (int i = 0; i < 8; ++i) {
        canvas.At(i, -1) = i < 4 ? 10 : 20;
        canvas.At(-1, i) = i < 4 ? 100 : 200;
    }
    // Quadrants are upper left, upper right, lower left and lower right. Upper left and lower
    // right average both sides if they have them: (10 + 100) / 2 = 55 and (20 + 200) / 2 = 110.
    // Upper right prefers the top and lower left the left side; each falls back on the other, and
    // on 128 without either.
    const struct {
        unsigned available;
        std::vector<int> quadrants;
    } cases[] = {{kIntraTop | kIntraLowerLeft, {10, 20, 200, 110}},
                 {kIntraTop | kIntraLeft, {55, 20, 10, 20}},
                 {kIntraLowerLeft, {128, 128, 200, 200}},
                 {kIntraLeft, {100, 100, 128, 128}}};
    for (const auto& [available, quadrants] : cases) {
        const std::vector<uint8_t> block = canvas.Predict(0, available);
        EXPECT_EQ((std::vector<int>{block[0], block[7], block[56], block[63]}), quadrants) << available;
    }
}

}  // namespace
}  // namespace decoder
