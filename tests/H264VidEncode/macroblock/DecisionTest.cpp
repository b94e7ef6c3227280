// What a round trip cannot see: a stream may decode perfectly and still be full of bad choices.
#include <gmock/gmock.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <span>

#include "H264VidEncode/src/bitstream/MacroblockWriter.h"
#include "H264VidEncode/src/macroblock/RateDistortion.h"
#include "H264VidEncode/src/macroblock/Residual.h"
#include "H264VidEncode/src/macroblock/VectorBudget.h"
#include "host/Clip.h"
#include "tests/H264VidEncode/roundtrip/CoreDriver.h"

namespace encoder::test {
namespace {

constexpr int kWidth = 128, kHeight = 96;
// 8 columns by 6 rows, 48 macroblocks, of which 24 are interior.
constexpr int kMacroblocks = kWidth * kHeight / (kMbSize * kMbSize);

// A smooth texture that can be sampled anywhere, seen from an offset in quarter samples that may differ by field.
Frame Texture(MotionVector top_offset, MotionVector bottom_offset) {
    Frame frame(kWidth, kHeight);
    for (int row = 0; row < kHeight; ++row) {
        const MotionVector offset = row % 2 ? bottom_offset : top_offset;
        for (int column = 0; column < kWidth; ++column) {
            const double x = column + offset.x / 4.0, y = row + offset.y / 4.0;
            // The waves add up to at most 112 either way, so the value stays between 16.5 and
            // 240.5 and fits a byte. The extra half makes the truncating cast round to nearest.
            frame.at(0, column, row) =
                static_cast<uint8_t>(128.5 + 50 * std::sin(x / 5 + y / 23) + 50 * std::cos(y / 4.3 - x / 17) +
                                     12 * std::sin(x / 2.1) * std::cos(y / 1.9));
        }
    }
    return frame;
}

Frame Texture(MotionVector offset = {}) { return Texture(offset, offset); }

// The macroblock records of each picture, in coding order.
std::vector<std::vector<MACROBLOCK_RECORD>> Decisions(CoreSetup setup, const std::vector<Frame>& clip) {
    std::vector<std::vector<MACROBLOCK_RECORD>> pictures;
    // Replaces any callback the caller had set. The records are copied because the coder goes on
    // to the next picture after the call, and one entry per call is one per picture only while a
    // picture is a single slice.
    setup.after_slice = [&](const NAL_UNIT_BUFFER&, const PICTURE_CODER& coder) {
        pictures.emplace_back(coder.mb_records.begin(), coder.mb_records.end());
    };
    EncodeWithCore(setup, clip);
    return pictures;
}

// Content enters at the border, where anything may happen.
template <class Predicate>
double ShareOfInterior(const std::vector<MACROBLOCK_RECORD>& picture, Predicate predicate) {
    constexpr int kColumns = kWidth / kMbSize, kRows = kHeight / kMbSize;
    int count = 0;
    for (int y = 1; y < kRows - 1; ++y)
        for (int x = 1; x < kColumns - 1; ++x) count += predicate(picture[y * kColumns + x]);
    // With 24 interior macroblocks, a share of at least 0.9 means 22 or more, and at most 0.1
    // means 2 or fewer.
    return count / static_cast<double>((kColumns - 2) * (kRows - 2));
}

bool MovesBy(const MACROBLOCK_RECORD& mb, int list, MotionVector mv) {
    // Holds only if every 4x4 block has the vector, so a macroblock split into parts that move
    // differently does not count.
    return std::count(mb.mv[list].begin(), mb.mv[list].end(), mv) == kLumaBlocks;
}

TEST(Decisions, AShiftedPictureYieldsItsVector) {
    for (const uint32_t tools : {0U, uint32_t{kToolRefineWinnerOnly}, uint32_t{kToolSadMetric}}) {
        // Vectors are in quarter samples: {12, -8} is whole samples, {-6, 2} falls on half samples
        // both ways, and the other two need quarter positions.
        for (const MotionVector mv :
             {MotionVector{12, -8}, MotionVector{-6, 2}, MotionVector{13, 7}, MotionVector{-1, -19}}) {
            CoreSetup setup;
            setup.request.tool_mask = tools;
            const auto pictures = Decisions(setup, {Texture(), Texture(mv)});
            EXPECT_GE(ShareOfInterior(pictures[1], [&](const auto& mb) { return MovesBy(mb, 0, mv); }), 0.9)
                << mv.x << ',' << mv.y << " with tools " << tools;
        }
    }
}

TEST(Decisions, SteadyMotionMakesABPictureDirect) {
    CoreSetup setup;
    setup.b_run = 1;
    // Coding order puts the last picture second, so the B picture in the middle is pictures[2]. It
    // is at (6, -4), which is (6, -4) from the first and (6 - 12, -4 + 8) = (-6, 4) from the last.
    const auto pictures = Decisions(setup, {Texture(), Texture({6, -4}), Texture({12, -8})});
    const auto is_direct = [](const MACROBLOCK_RECORD& mb) {
        return mb.mb_type == kMbBDirect && MovesBy(mb, 0, {6, -4}) && MovesBy(mb, 1, {-6, 4});
    };
    EXPECT_GE(ShareOfInterior(pictures[2], is_direct), 0.9);
}

TEST(Decisions, ARepeatedFlatPictureIsAllSkips) {
    CoreSetup setup;
    setup.b_run = 2;
    const auto pictures = Decisions(setup, std::vector(4, Frame(kWidth, kHeight, 90)));
    for (int i = 1; i < 4; ++i)
        EXPECT_THAT(pictures[i], testing::Each(testing::Field(&MACROBLOCK_RECORD::mb_coded, false))) << i;
}

TEST(Decisions, IntraIsChosenAfterACutAndWhenRefreshIsDue) {
    const auto intra_count = [](const std::vector<MACROBLOCK_RECORD>& picture) {
        return std::count_if(picture.begin(), picture.end(), [](const auto& mb) { return mb.is_intra(); });
    };
    // Nothing in a black picture resembles the texture, so no macroblock gains from inter
    // prediction.
    EXPECT_EQ(intra_count(Decisions({}, {Frame(kWidth, kHeight, 0), Texture()})[1]), kMacroblocks);
    EXPECT_EQ(intra_count(Decisions({}, {Texture(), Texture()})[1]), 0);
    CoreSetup refreshing;
    refreshing.params.intra_refresh_period = 1;
    // The pictures are identical and inter prediction would be perfect, as the line before the
    // refresh setup shows; only the period of 1 forces intra.
    EXPECT_EQ(intra_count(Decisions(refreshing, {Texture(), Texture()})[1]), kMacroblocks);
}

TEST(Decisions, IntraPredictionFollowsStripes) {
    for (const bool vertical : {false, true}) {
        Frame frame(kWidth, kHeight);
        for (int plane = 0; plane < 3; ++plane)
            for (int y = 0; y < frame.plane_height(plane); ++y)
                for (int x = 0; x < frame.plane_width(plane); ++x)
                    frame.at(plane, x, y) = (vertical ? x : y) * 73 % 200;
        CoreSetup setup;
        // Without 16x16 prediction every macroblock must pick a mode for each 4x4 block, and those
        // modes are what the test counts.
        setup.request.tool_mask = kToolNoIntra16x16;
        // Samples are constant along a stripe and jump from one line to the next (0, 73, 146, 19),
        // so only prediction along the stripe is exact. For vertical stripes that is the vertical
        // mode.
        const auto follows = [&](const MACROBLOCK_RECORD& mb) {
            return mb.intra_chroma_pred_mode == (vertical ? kChromaVertical : kChromaHorizontal) &&
                   std::count(mb.intra_pred_modes.begin(), mb.intra_pred_modes.end(),
                              vertical ? kIntraVertical : kIntraHorizontal) == kLumaBlocks;
        };
        EXPECT_EQ(ShareOfInterior(Decisions(setup, {frame})[0], follows), 1) << vertical;
    }
}

TEST(Decisions, PairsAreFieldsWhereTheFieldsMoveApart) {
    CoreSetup setup;
    setup.params.mbaff = true;
    setup.qp = 8;  // At a coarse QP the noise of the reference drowns the difference.
    const auto field_share = [&](const Frame& second) {
        return ShareOfInterior(Decisions(setup, {Texture(), second})[1],
                               [](const auto& mb) { return mb.mb_field_decoding_flag; });
    };
    // The fields move two samples in opposite directions, so no single frame vector fits both,
    // while one vector per field does.
    EXPECT_EQ(field_share(Texture({8, 0}, {-8, 0})), 1);
    // Both fields move together here, so a frame pair needs just one vector and should win nearly
    // everywhere.
    EXPECT_LE(field_share(Texture({8, 2})), 0.1);
}

std::vector<Frame> NoisyClip(int frames) {
    const host::Clip source(kWidth, kHeight, 6);
    std::vector<Frame> clip(frames, Frame(kWidth, kHeight));
    for (int i = 0; i < frames; ++i) clip[i].samples = source.Planar420(i);
    return clip;
}

TEST(Decisions, SizeAndQualityFallAsTheQpRises) {
    const std::vector<Frame> clip = NoisyClip(7);
    size_t previous_size = SIZE_MAX;
    double previous_psnr = 100;
    // Each step of 10 in QP must at least halve the stream and cost more than 2 dB, yet stay above
    // the floor given beside it. The start values of 100 and SIZE_MAX let the first round pass the
    // two comparisons easily.
    for (const auto& [qp, least_psnr] : {std::pair{20, 38.0}, std::pair{30, 34.0}, std::pair{40, 29.0}}) {
        CoreSetup setup;
        setup.qp = qp;
        setup.b_run = 2;
        const CodedClip coded = EncodeWithCore(setup, clip);
        double psnr = 0;
        for (size_t i = 0; i < clip.size(); ++i)
            psnr += host::Psnr(clip[i].samples, coded.reconstruction[i].samples) / clip.size();
        EXPECT_LT(coded.stream.size(), previous_size / 2) << qp;
        EXPECT_LT(psnr, previous_psnr - 2) << qp;
        EXPECT_GT(psnr, least_psnr) << qp;
        previous_size = coded.stream.size();
        previous_psnr = psnr;
    }
}

TEST(Decisions, NoiseReductionSavesBitsOnNoise) {
    CoreSetup setup;
    setup.qp = 18;
    const size_t plain_size = EncodeWithCore(setup, NoisyClip(6)).stream.size();
    setup.request.noise_reduction_on = true;
    // More than a tenth has to be saved, on a clip made the same way for both runs.
    EXPECT_LT(EncodeWithCore(setup, NoisyClip(6)).stream.size(), plain_size * 9 / 10);
}

// Every shape and intra type that the macroblocks of one slice type use, as the tool bit that switches it off.
uint32_t ToolsThatWouldBeMissed(uint32_t tools, SliceType slice_type) {
    // Indexed by block size. A zero marks a size that no tool bit switches off, so using it adds
    // nothing to the result.
    constexpr PerBlockSize<uint32_t> kToolOfSize = {
        0, 0, kToolNo16x8, kToolNo8x16, kToolNoSubPartitions, kToolNoSubPartitions, kToolNoSubPartitions};
    CoreSetup setup;
    setup.qp = 36;
    setup.b_run = 2;
    setup.request.tool_mask = tools;
    uint32_t missed = 0;
    setup.after_slice = [&](const NAL_UNIT_BUFFER&, const PICTURE_CODER& coder) {
        if (coder.slice.slice_type != slice_type) return;
        for (const MACROBLOCK_RECORD& mb : coder.mb_records) {
            if (mb.is_intra()) {
                // Intra macroblocks inside P and B slices are left out, so that a run for those
                // types reports motion shapes alone.
                if (slice_type != SliceType::I) continue;
                missed |= mb.mb_type == kMbI4x4 ? kToolNoIntra4x4 : kToolNoIntra16x16;
                if (mb.intra_chroma_pred_mode != kChromaDc) missed |= kToolChromaDcOnly;
                continue;
            }
            for (const Partition& part : motion_partitions(mb, slice_type))
                missed |= part.size == k8x8 && part.mode != kPredDirect ? kToolNo8x8 : kToolOfSize[part.size];
        }
    };
    // Static, because the test calls this function 14 times and the clip is the same for each.
    static const std::vector<Frame> clip = StressClip(80, 64);
    EncodeWithCore(setup, clip);
    return missed;
}

TEST(Decisions, AToolBitSwitchesOffWhatItNames) {
    constexpr uint32_t kShapes = kToolNo16x8 | kToolNo8x16 | kToolNo8x8 | kToolNoSubPartitions;
    constexpr uint32_t kIntraTools = kToolNoIntra4x4 | kToolNoIntra16x16 | kToolChromaDcOnly;
    for (const SliceType type : {SliceType::I, SliceType::P, SliceType::B}) {
        const uint32_t tools = type == SliceType::I ? kIntraTools : kShapes;
        // With nothing switched off, every tool must turn up. Otherwise the check below would hold
        // for a tool that the clip never uses, and prove nothing.
        EXPECT_EQ(ToolsThatWouldBeMissed(0, type), tools);
        for_each_bit(tools, [&](int bit) {
            EXPECT_EQ(ToolsThatWouldBeMissed(1U << bit, type) & 1U << bit, 0U) << "bit " << bit;
        });
    }
}

int SquaredError(const MB_WORK_RECORD& work) {
    int sum = 0;
    const auto add = [&](const uint8_t* source, const uint8_t* recon, ptrdiff_t stride, int size) {
        // The source block is packed, so i runs straight through it, while the reconstruction has
        // its own stride: for size 16, i = 17 is row 1, column 1. The sum is at most 384 * 255 *
        // 255, which fits an int.
        for (int i = 0; i < size * size; ++i) {
            const int error = source[i] - recon[i / size * stride + i % size];
            sum += error * error;
        }
    };
    add(work.src_y.data(), work.recon.y, work.recon.stride, kMbSize);
    for (int plane = 0; plane < 2; ++plane)
        add(work.src_chroma[plane].data(), work.recon.chroma[plane], work.recon.chroma_stride, kChromaMbSize);
    return sum;
}

// The last macroblock of each slice is still loaded, and is tried again in a copy of the slice.
TEST(RateDistortion, CostIsTheSquaredErrorPlusTheWeightedBitsOfATrial) {
    // In units of 1/256, so one bit weighs about 14.4 of squared error.
    constexpr int kLambdaAtQp24 = 3686;
    for (const EntropyMode entropy : {EntropyMode::Cavlc, EntropyMode::Cabac}) {
        CoreSetup setup;
        setup.params.entropy_mode = entropy;
        setup.after_slice = [&](const NAL_UNIT_BUFFER&, const PICTURE_CODER& coder) {
            SLICE_CONTEXT slice = coder.slice;
            MB_WORK_RECORD& work = slice.mb_work[0];
            ME_PARTITION_RESULTS results;
            if (slice.slice_type == SliceType::P) me_search_16x16(slice, work, coder, 0, results);
            const auto trial = [&] {
                return slice.slice_type == SliceType::P ? rdo_encode_mb_p(slice, work, {}, results)
                                                        : rdo_encode_mb_i(slice, work);
            };
            const int cost = trial();
            // A second trial has to give the same cost, which fails if the first leaves behind
            // anything that it reads.
            EXPECT_EQ(trial(), cost);
            // Must follow the trials, as it writes the macroblock they left in work. For CAVLC the
            // bits are taken as 0, so the expected cost is the squared error alone.
            const int bits = entropy == EntropyMode::Cabac ? cabac_write_mb(slice, work) : 0;
            // The 128 rounds to nearest: 10 bits give (36860 + 128) / 256 = 144.
            EXPECT_EQ(cost, SquaredError(work) + (bits * kLambdaAtQp24 + 128) / 256);
        };
        EncodeWithCore(setup, NoisyClip(2));
    }
    // The values equal 0.9 * 256 * 2^((qp - 12) / 3) with the fraction cut off, so the weight
    // doubles every three steps: 230 at 12, 14745 at 30.
    EXPECT_THAT((std::array{RD_LAMBDA[0], RD_LAMBDA[2], RD_LAMBDA[12], RD_LAMBDA[30], RD_LAMBDA[51]}),
                testing::ElementsAre(14, 22, 230, 14745, 1887436));
}

// Every pick of one option per part, tried one by one.
int64_t CheapestByTrial(std::span<const PartOptions> parts, int budget) {
    // Stays at INT64_MAX if no pick fits the budget, which the test reads as no solution.
    int64_t best = INT64_MAX;
    std::array<int, 4> pick{};
    while (true) {
        int64_t cost = 0;
        int vectors = 0;
        for (size_t part = 0; part < parts.size(); ++part) {
            cost += parts[part][pick[part]].cost;
            vectors += parts[part][pick[part]].vectors;
        }
        if (vectors <= budget) best = std::min(best, cost);
        // Counts like an odometer with part 0 fastest. A part that runs out of options goes back
        // to 0 and carries into the next; with 2 and 3 options the picks are (0,0), (1,0), (0,1),
        // (1,1), (0,2), (1,2). When the carry leaves the last part, all have been tried. Every
        // part needs at least one option, since pick 0 is read before any check.
        size_t part = 0;
        while (part < parts.size() && ++pick[part] == parts[part].size()) pick[part++] = 0;
        if (part == parts.size()) return best;
    }
}

TEST(VectorBudget, TheCheapestPickWithinTheBudgetIsFound) {
    std::minstd_rand random(7);
    for (int trial = 0; trial < 200; ++trial) {
        const size_t count = trial % 2 ? 4 : 2;
        std::array<PartOptions, 4> parts;
        // The limit is drawn anew on each pass, but it lies between 1 and kMaxOptionsPerPart, so a
        // part has at least one option and never more than that maximum.
        for (size_t part = 0; part < count; ++part)
            for (int option = 0; option < 1 + int(random() % kMaxOptionsPerPart); ++option)
                parts[part].push_back({int(random() % 1000), 1 + int(random() % 8)});
        // From 0 to 19, while each option takes at least one vector. With two parts a budget of 0
        // or 1 can never be met, so the case without a solution comes up as well.
        const int budget = int(random() % 20);
        const std::span<const PartOptions> used = std::span(parts).first(count);

        const int64_t expected = CheapestByTrial(used, budget);
        const std::optional<std::array<int, 4>> chosen = cheapest_within(used, budget);
        ASSERT_EQ(chosen.has_value(), expected != INT64_MAX) << trial;
        if (!chosen) continue;
        int64_t cost = 0;
        int vectors = 0;
        for (size_t part = 0; part < count; ++part) {
            cost += used[part][(*chosen)[part]].cost;
            vectors += used[part][(*chosen)[part]].vectors;
        }
        // Costs are compared and not the picks, because different picks may tie for the lowest
        // cost.
        EXPECT_EQ(cost, expected) << trial;
        EXPECT_LE(vectors, budget) << trial;
    }
}

}  // namespace
}  // namespace encoder::test
