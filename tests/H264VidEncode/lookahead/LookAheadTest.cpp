/*
 * Checks the look-ahead on small synthetic pictures whose right answers are known beforehand. A
 * painter function gives the value of each sample, Picture turns it into a luma plane, and the
 * LookAhead fixture hands that plane to a low-resolution encoder and returns the result, which
 * tests read per macroblock. The encoder keeps references between calls, so order matters: an IDR
 * picture goes in first, later pictures are measured against what is already held, and a
 * lowres_code call settles how a picture is coded before others are added after it. The plane test
 * works below this interface, directly on the reduction kernels.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <random>

#include "H264VidEncode/src/core/CodingTools.h"
#include "H264VidEncode/src/dsp/CpuMask.h"
#include "H264VidEncode/src/lookahead/LowResFrame.h"
#include "H264VidEncode/src/lookahead/LowResPicture.h"

namespace encoder {
namespace {

using enum PictureStructure;
using Painter = std::function<int(int x, int y)>;

// An odd number of macroblocks across, so that reduced rows are no multiple of 16 samples.
constexpr int kColumns = 9, kRows = 6;
constexpr int kWidth = 16 * kColumns, kHeight = 16 * kRows;

struct Picture {
    // Calls the painter once per sample in raster order. Painters that draw random numbers depend
    // on that order to give the same picture for the same seed.
    explicit Picture(const Painter& paint) : luma(kWidth * kHeight) {
        for (int i = 0; i < kWidth * kHeight; ++i) luma[i] = static_cast<uint8_t>(paint(i % kWidth, i / kWidth));
    }
    // The result only points into luma, so this Picture has to outlive every use of it. In
    // LookAhead::Add the temporary lasts until the end of the full expression, which covers the
    // call.
    SOURCE_PICTURE Source() const {
        return {.luma_width = kWidth, .luma_height = kHeight, .luma_stride = kWidth, .y = luma.data()};
    }

    std::vector<uint8_t> luma;
};

// Smooth enough for a descent to find its way, too lively for intra prediction.
int Waves(int x, int y) {
    // The two sines keep the value between 28 and 228, so the cast to a byte in Picture never
    // wraps.
    return static_cast<int>(128 + 50 * std::sin(x * 0.19 + std::sin(y * 0.11)) +
                            50 * std::sin(y * 0.17 + std::sin(x * 0.07)));
}

// What Waves has at (x + dx, y + dy) appears here at (x, y), so the vector back into an unmoved
// picture is exactly (dx, dy), in samples of the source.
Painter Moved(int dx, int dy) {
    return [=](int x, int y) { return Waves(x + dx, y + dy); };
}

class LookAhead {
public:
    // Geometry, B-frames and the worker count are overwritten whatever the caller passes; the
    // other parameters are kept.
    explicit LookAhead(H264_ENC_PARAMS params = {}, const Allocator& allocator = {}) {
        params.geometry = {kWidth, kHeight};
        params.bframes_present = true;
        params.worker_count = 2;
        encoder = create_lowres_encoder(params, allocator);
    }

    LOWRES_RESULT Add(const Painter& paint, const LOWRES_PICTURE_REQUEST& request) const {
        LOWRES_RESULT result;
        result.macroblocks.resize(lowres_result_size(*encoder));
        lowres_add_picture(*encoder, request, Picture(paint).Source(), result);
        return result;
    }

    LOWRES_RESULT AddFirst(const Painter& paint, PictureStructure structure = Frame, uint32_t tool_mask = 0) const {
        return Add(paint, {0, ReferenceKind::Idr, PictureType::I, structure, tool_mask});
    }

    LowResEncoderPtr encoder;
};

const LOWRES_MACROBLOCK& At(const LOWRES_RESULT& result, int column, int row) {
    return result.macroblocks[row * kColumns + column];
}

TEST(LookAhead, PlanesAreMeansOfTheSourceWithRepeatedEdges) {
    std::minstd_rand random;
    const Picture source([&](int, int) { return random() % 256; });
    for (const uint32_t cpu_mask : {0u, kCpuSse2}) {
        const LowResTools tools{init_dsp_tables(cpu_mask), init_lowres_functions(cpu_mask),
                                create_h264_threads(false, 3, {})};
        for (const PictureStructure part : {Frame, TopField, BottomField}) {
            LOWRES_PICTURE picture(kWidth, kHeight, is_field(part), {});
            // The order is fixed: lowres_hpel is given no source, only the picture that
            // lowres_fpel has filled.
            lowres_fpel(tools, source.Source(), picture);
            lowres_hpel(tools, picture);
            const LowResPlanes& planes = picture.Planes(part);

            const auto mean = [](const Painter& at, int x0, int y0, int x1, int y1) {
                return (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4;
            };
            const Painter full = [&](int x, int y) {
                return source.luma[(y * row_step(part) + first_row(part)) * kWidth + x];
            };
            // Clamped on the right and bottom only, because the half-sample mean below may ask for
            // one column or row past the last but never for a negative one.
            const Painter reduced = [&](int x, int y) {
                x = std::min(x, planes.width - 1), y = std::min(y, planes.height - 1);
                return mean(full, 2 * x, 2 * y, 2 * x + 1, 2 * y + 1);
            };
            for (int y = -2 * kLowResMargin; y < 2 * (planes.height + kLowResMargin); ++y) {
                for (int x = -2 * kLowResMargin; x < 2 * (planes.width + kLowResMargin); ++x) {
                    // One formula serves all four phases: with x and y even the four samples
                    // coincide and the mean is the sample itself, with one odd it is the rounded
                    // mean of two. Outside the picture each phase repeats its own edge, so x = -1
                    // gives left = 0 with x & 1 = 1, the mean of columns 0 and 1, and not column 0
                    // alone.
                    const int left = std::clamp(x >> 1, 0, planes.width - 1),
                              top = std::clamp(y >> 1, 0, planes.height - 1);
                    ASSERT_EQ(*planes.AtHalfSample(x, y), mean(reduced, left, top, left + (x & 1), top + (y & 1)))
                        << x << ',' << y << " of part " << static_cast<int>(part) << ", mask " << cpu_mask;
                }
            }
        }
    }
}

TEST(LookAhead, FindsTheMotionOfAPanInBothDirections) {
    const LookAhead lookahead;
    const LOWRES_RESULT first = lookahead.AddFirst(Waves);
    EXPECT_EQ(first.frame.picture_cost, first.frame.intra_cost);

    // Added in display order, so at this point b has only the first picture to refer to. Its
    // backward vectors exist only after p is coded and lowres_code_b runs, hence the order of the
    // two calls below.
    LOWRES_RESULT b = lookahead.Add(Moved(2, -2), {2, ReferenceKind::NonReference});
    LOWRES_RESULT p = lookahead.Add(Moved(6, -4), {4});
    lowres_code_p(*lookahead.encoder, p);
    lowres_code_b(*lookahead.encoder, 0, b);

    for (int row = 1; row < kRows - 1; ++row) {
        for (int column = 1; column < kColumns - 1; ++column) {
            EXPECT_EQ(At(p, column, row).mv[0], (MotionVector{6, -4})) << column << ',' << row;
            EXPECT_EQ(At(p, column, row).inter_cost, 1);
            EXPECT_EQ(At(b, column, row).mv[0], (MotionVector{2, -2}));
            // From b to p the picture moves on by (6 - 2, -4 + 2) = (4, -2), and the vector to the
            // later picture is the negative of that.
            EXPECT_EQ(At(b, column, row).mv[1], (MotionVector{-4, 2}));
        }
    }
    // An odd distance is half a sample of the reduced picture.
    EXPECT_EQ(At(lookahead.Add(Moved(7, -3), {6}), 4, 3).mv[0], (MotionVector{1, 1}));
    // Per unit of picture order count, from bins two samples wide.
    EXPECT_EQ(p.median_motion.x, 6 * 4096 / 4);
    // The P picture lies 4 counts after its reference, so -4 samples become -4096.
    EXPECT_EQ(p.median_motion.y, -4 * 4096 / 4);
    EXPECT_EQ(b.gop.type, PictureType::B);
}

TEST(LookAhead, EveryKernelSetMeasuresTheSameCosts) {
    const auto costs = [](uint32_t cpu_mask) {
        H264_ENC_PARAMS params;
        params.cpu_mask = static_cast<int32_t>(cpu_mask);
        const LookAhead lookahead(params);
        std::minstd_rand random;
        // Only 0 and 255 occur, the widest difference two samples can have. The generator is
        // captured by reference, so copies of the painter share it and the two pictures differ,
        // yet each run of costs starts it afresh and sees the same ones.
        const Painter black_and_white = [&](int x, int) {
            return x % 2 ? 255 * (random() / 7 % 2) : 255 * (x / 2 % 2);
        };
        lookahead.AddFirst(Waves);
        std::vector<int> values;
        for (const Painter& paint : {Moved(5, 3), black_and_white, black_and_white})
            for (const LOWRES_MACROBLOCK& mb : lookahead.Add(paint, {2}).macroblocks)
                values.insert(values.end(),
                              {mb.intra_cost, mb.inter_cost, mb.residual_activity, mb.mv[0].x, mb.mv[0].y});
        return values;
    };
    EXPECT_EQ(costs(kCpuMmxExt | kCpuSse2), costs(0));
    EXPECT_EQ(costs(~0u), costs(0));
}

TEST(LookAhead, ACutIsAHighOrSuddenShareOfIntraMacroblocks) {
    // Flat areas have no match in the waves, and cost nothing as intra.
    const auto flat_columns = [](int columns) -> Painter {
        return [=](int x, int y) { return x < 16 * columns ? 20 : Waves(x, y); };
    };
    struct Step {
        int flat_columns;  // of 9
        bool is_cut;
    };
    const LookAhead lookahead;
    lookahead.AddFirst(Waves);
    // All pictures are non-reference, so each is measured against the first one. 4 of 9 is no cut,
    // 5 of 9 is one because it follows 0, 7 of 9 is not since it follows 5, and 8 of 9 is a cut
    // although it follows 7.
    for (const Step step : {Step{0, false}, {4, false}, {0, false}, {5, true}, {7, false}, {8, true}}) {
        LOWRES_RESULT result = lookahead.Add(flat_columns(step.flat_columns), {2, ReferenceKind::NonReference});
        EXPECT_EQ(lowres_scene_cut_test(*lookahead.encoder, result), step.is_cut) << step.flat_columns;
        lowres_code_b(*lookahead.encoder, 0, result);
    }
}

TEST(LookAhead, AnIdrPictureEndsTheReferencesBeforeIt) {
    H264_ENC_PARAMS params;
    params.ref_frame_count = 2;
    const Painter other = [](int x, int y) { return Waves(3 * y, 2 * x); };
    for (const ReferenceKind kind : {ReferenceKind::Reference, ReferenceKind::Idr}) {
        const LookAhead lookahead(params);
        lookahead.AddFirst(Waves);
        LOWRES_RESULT cut = lookahead.Add(other, {2});
        lowres_code_i(*lookahead.encoder, cut, kind);
        // The count goes on from the one held in the result, so nothing is assumed about what an
        // IDR picture does to it.
        const LOWRES_RESULT back = lookahead.Add(Waves, {cut.gop.poc + 2});
        EXPECT_EQ(At(back, 4, 3).ref_idx[0], kind == ReferenceKind::Idr ? 0 : 1);
        // A perfect match costs 1 per macroblock, 54 in all. It is reached only while the first
        // picture can still be referred to, behind the cut at index 1.
        EXPECT_EQ(back.frame.picture_cost == kColumns * kRows, kind != ReferenceKind::Idr);
    }
}

TEST(LookAhead, FieldsKeepTheirHalfOfTheRecordsWhicheverComesFirst) {
    H264_ENC_PARAMS params;
    params.field_coding = true;
    for (const PictureStructure first : {TopField, BottomField}) {
        const LOWRES_RESULT result =
            LookAhead(params).AddFirst([](int x, int y) { return y % 2 ? 90 : Waves(x, y); }, first);
        for (const LOWRES_MACROBLOCK& mb : result.MacroblocksOf(TopField)) EXPECT_GT(mb.intra_cost, 1);
        for (const LOWRES_MACROBLOCK& mb : result.MacroblocksOf(BottomField)) EXPECT_EQ(mb.intra_cost, 1);
    }
}

TEST(LookAhead, MbaffPairsAreFieldsWhereTheFieldsMoveApart) {
    H264_ENC_PARAMS params;
    params.mbaff = true;
    // Odd rows of the left four macroblock columns are shifted by 8 samples. Column 1 lies well
    // inside that part and column 7 well outside.
    const Painter combed_on_the_left = [](int x, int y) { return Waves(x < 64 && y % 2 ? x + 8 : x, y); };
    const LookAhead lookahead(params);
    lookahead.AddFirst(Waves);
    const LOWRES_RESULT inter = lookahead.Add(combed_on_the_left, {2});
    const LOWRES_RESULT intra = LookAhead(params).AddFirst(combed_on_the_left, Frame, kToolLookaheadFieldDecision);
    for (int row = 0; row < kRows; ++row) {
        EXPECT_TRUE(At(inter, 1, row).is_field && At(intra, 1, row).is_field) << row;
        EXPECT_FALSE(At(inter, 7, row).is_field || At(intra, 7, row).is_field) << row;
        // In a field pair the even row holds the top field, which stood still, and the odd row the
        // bottom field, which moved by 8.
        EXPECT_EQ(At(inter, 1, row).mv[0].x, row % 2 ? 8 : 0);
    }
}

TEST(LookAhead, CreationThatRunsOutOfMemoryLeavesNothingBehind) {
    static int allowed, live;
    const Allocator allocator(
        [](uint32_t size, uint32_t tag, const char* file, uint32_t line, const char* label) -> void* {
            // Only one allocation fails, the one after the first allowed ones. The counter then
            // goes negative, so any later request succeeds and is counted in live.
            if (allowed-- == 0) return nullptr;
            ++live;
            return DefaultAlignedAlloc(size, tag, file, line, label);
        },
        [](void* block, uint32_t tag, const char* file, uint32_t line, const char* label) {
            --live;
            DefaultAlignedFree(block, tag, file, line, label);
        });
    H264_ENC_PARAMS params;
    params.multi_threading = true;
    // Limits 0 to 5 fail the first to the sixth allocation in turn, so creation has to make at
    // least six for each round to throw.
    for (int limit = 0; limit < 6; ++limit) {
        allowed = limit;
        EXPECT_THROW(LookAhead(params, allocator), std::bad_alloc);
        EXPECT_EQ(live, 0) << limit;
    }
}

}  // namespace
}  // namespace encoder
