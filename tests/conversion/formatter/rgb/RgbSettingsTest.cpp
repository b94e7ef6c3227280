// The settings to which the RGB classes answer in ways of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "tests/conversion/formatter/rgb/RgbRows.h"

namespace conversion::rgb_test {
namespace {

using Chroma = DF_ChromaSubSampling_t;
using Order = DF_ColorComponentOrder_t;

// Each value selects one formatter call in Perform. kLinesOut and kTenBitLinesOut make the same
// call and differ in the flag given to the factory; kBlocksOut and kChannelsOut share the default
// case and differ in the codec that the factory is asked for.
enum Operation {
    kLinesIn,
    kBlocksIn,
    kLinesOut,
    kTenBitLinesOut,
    kInterleavedOut,
    kBlocksOut,
    kChannelsIn,
    kChannelsOut,
};
// The two channel operations are left out because they need an RGB codec with its own chroma
// format and block layout.
constexpr Operation kYCbCrOperations[] = {kLinesIn, kBlocksIn, kLinesOut, kTenBitLinesOut, kInterleavedOut, kBlocksOut};

// 40 is 32 + 8, so a path that converts whole groups leaves a tail that the word count reveals.
constexpr int kWidth = 40;
// A converted word that happened to equal this value would count as untouched, which matters
// wherever a test expects an exact count.
constexpr uint16_t kUntouched = 0x1111;

// The buffer holds 40 x 16 pixels of four 16-bit samples, 2560 words, the largest raster that
// Perform asks for. Narrower output leaves the rest at kUntouched.
struct Outcome {
    FormatResult result;
    std::vector<uint16_t> written = std::vector<uint16_t>(kWidth * 16 * 4, kUntouched);

    // How many 16-bit words were written.
    long Words() const {
        // An 8-bit B, G, R, A pixel counts as two words here, and a pixel of 16-bit samples as
        // four.
        return std::count_if(written.begin(), written.end(), [](uint16_t word) { return word != kUntouched; });
    }
};

// One macroblock, or two lines, of a picture of 40 x 16 pixels.
Outcome Perform(Operation operation, DF_ComponentType_t type, Form form,
                const std::function<void(FormatterInfo_t&)>& change) {
    const bool rgbCodec = operation == kChannelsIn || operation == kChannelsOut;
    FormatterInfo_t info = RgbInfo(kWidth, 16, 8, Order::Bgra);
    if (rgbCodec) {
        // An RGB codec needs both settings. They are set before `change` runs, so that a test can
        // override either of them.
        info.chromaFormat = Chroma::Chroma4444;
        info.blockLayout = BlockLayout::Rgb;
    }
    // This must come before the factory calls and Init, since both read `info`.
    change(info);

    Outcome outcome{};
    // One buffer serves as raster, as planes or as blocks, depending on the operation. As a block
    // level 0x0280 is 640, which is code 10 in steps of 1/64.
    std::vector<uint16_t> source(outcome.written.size(), 0x0280);
    const auto* from = reinterpret_cast<const uint8_t*>(source.data());
    auto* to = reinterpret_cast<uint8_t*>(outcome.written.data());
    const auto input = FactoryOf(form, rgbCodec).CreateInputFormatter(type, info.colorSpace);
    // The factory is asked for full size even when `change` has set a smaller resolution, so a
    // refusal of reduced sizes has to come from what Init is told.
    const auto output =
        FactoryOf(form, rgbCodec)
            .CreateOutputFormatter(type, DF_Resolution_t::Full, operation == kTenBitLinesOut, info.colorSpace);
    // The results of both setup calls are dropped: the tests judge the formatting call itself,
    // which has to report an unusable setting again.
    input->SetInputFormatterInfo(info);
    output->Init(info);
    MacroblockFormatRecord record;
    // The lambda is called on the spot, so that each case can return its result directly.
    outcome.result = [&] {
        switch (operation) {
            case kLinesIn: return input->FormatLines(from, to, 0, 2, {});
            case kBlocksIn:
            case kChannelsIn: return input->FormatMacroblock(from, reinterpret_cast<int16_t*>(to), 1, {});
            case kLinesOut:
            case kTenBitLinesOut: return output->FormatLines(from, from, from, to, 0, 2, {});
            case kInterleavedOut: return output->FormatLines420(from, from, to, 2, {});
            default: return output->FormatMacroblock(source.data(), to, 1, record);
        }
    }();
    return outcome;
}

// A refused call writes nothing, and any other something.
void ExpectResult(Operation operation, DF_ComponentType_t type, Form form, int expected,
                  const std::function<void(FormatterInfo_t&)>& change) {
    SCOPED_TRACE(testing::Message() << "operation " << operation << ", type " << CodeOf(type) << ", form " << form);
    const Outcome outcome = Perform(operation, type, form, change);
    EXPECT_EQ(outcome.result, expected);
    EXPECT_EQ(outcome.Words() > 0, expected == 0);
}

// Each TEST_P runs once for every pair of component type and form. The helpers add that pair to
// the operation under test.
class RgbSettings : public testing::TestWithParam<std::tuple<DF_ComponentType_t, Form>> {
protected:
    const DF_ComponentType_t type_ = std::get<0>(GetParam());
    const Form form_ = std::get<1>(GetParam());

    // The plain 16-bit and 10_6 classes take planes of bytes as their vector twins do.
    bool IsVector(Operation operation) const {
        // kTenBitLinesOut is not among these, so a plain 16-bit class still counts as plain there.
        const bool bytesOut = operation == kLinesOut || operation == kInterleavedOut;
        return form_ == kVector || (bytesOut && (type_ == k16 || type_ == k10_6));
    }

    void Expect(Operation operation, int expected, const std::function<void(FormatterInfo_t&)>& change) const {
        ExpectResult(operation, type_, form_, expected, change);
    }
};

TEST_P(RgbSettings, AnOrderThatAClassCannotServeIsRefused) {
    // The inner lambda copies `code`, because it outlives the call that made it and a reference
    // would dangle.
    const auto order = [](Order code) { return [code](FormatterInfo_t& info) { info.componentOrder = code; }; };
    for (Operation operation : kYCbCrOperations) {
        Expect(operation, 3, order(Order::Rgb));
        Expect(operation, 3, order(Order::Bgr));
        // The input classes read every other four-sample order as B, G, R, A.
        const bool input = operation == kLinesIn || operation == kBlocksIn;
        // For example, kBlocksIn gives 0 in both forms, kBlocksOut gives 3 in vector form alone,
        // and kLinesOut gives 3 for the plain 16-bit class as well.
        Expect(operation, IsVector(operation) && !input ? 3 : 0, order(Order{16}));
    }
    // With an RGB codec the input classes refuse this order too, in both forms.
    Expect(kChannelsIn, 3, order(Order{16}));
    Expect(kChannelsOut, 3, order(Order{16}));
}

TEST_P(RgbSettings, SomeVectorPathsTakeAnUnknownChromaFormatAs420) {
    const auto unknown = [](FormatterInfo_t& info) { info.chromaFormat = Chroma::Chroma444; };
    // The vector 8-bit class is the one that accepts the format on all three line paths; vector
    // 2.14 does so for kLinesOut alone.
    const bool bytes = form_ == kVector && type_ == k8;
    Expect(kLinesIn, 12, unknown);
    Expect(kBlocksIn, 12, unknown);
    // The plain 16-bit class tells the two unknown formats apart: 12 for Chroma444 above, 3 for
    // this one.
    Expect(kBlocksIn, form_ == kPlain && type_ == k16 ? 3 : 12,
           [](FormatterInfo_t& info) { info.chromaFormat = Chroma{16}; });
    Expect(kLinesOut, bytes || (form_ == kVector && type_ == k2_14) ? 0 : 12, unknown);
    Expect(kTenBitLinesOut, bytes ? 0 : 12, unknown);
    Expect(kInterleavedOut, bytes ? 0 : 12, unknown);
}

TEST_P(RgbSettings, InterleavedChromaNeedsARowOfTheTableAndAVectorPathWholeGroups) {
    // Index 8 is accepted and 9 refused by every type in both forms.
    Expect(kInterleavedOut, 0, [](FormatterInfo_t& info) { info.matrixIndex = 8; });
    Expect(kInterleavedOut, 3, [](FormatterInfo_t& info) { info.matrixIndex = 9; });

    // A vector path stops after 32 pixels and leaves the last 8 untouched. Two lines of 8-bit
    // pixels then make 2 * 32 * 2 = 128 words, against 160 when all 40 are converted.
    const int pixels = IsVector(kInterleavedOut) ? 32 : kWidth;
    EXPECT_EQ(Perform(kInterleavedOut, type_, form_, [](FormatterInfo_t&) {}).Words(),
              2 * pixels * (type_ == k8 ? 2 : 4));
}

TEST_P(RgbSettings, ChromaIsWidenedOnlyWhereItStaysInsideTheMacroblock) {
    for (Chroma chroma : {Chroma::Chroma411, Chroma::Chroma420LineAlternate}) {
        for (BlockLayout layout : {BlockLayout::CrFirst, BlockLayout::Default}) {
            // The 10_6 classes take every macroblock as 4:2:2.
            Expect(kBlocksOut, layout == BlockLayout::CrFirst || type_ == k10_6 ? 0 : 3, [&](FormatterInfo_t& info) {
                info.chromaFormat = chroma;
                // Capturing the loop variables by reference is sound because Expect runs the
                // lambda before it returns.
                info.blockLayout = layout;
            });
        }
    }
}

// Quarter-size 4:2:0 chroma holds two rows of two levels a component. Cr is sited on the rows it has; Cb lies half a
// row lower, and its means run on through the whole of its upper block.
TEST(RgbBlocks, PlainClassesWidenQuarterSize420ChromaIntoBothBlocks) {
    // The 512 words are eight blocks of 64; Cb takes the fifth and sixth, Cr the last two.
    constexpr int kUpperCb = 4 * 64, kLowerCb = 5 * 64, kUpperCr = 6 * 64, kLowerCr = 7 * 64;
    // Levels with fractions, one below code 0 and two above code 255, so that the rounding and the limits show.
    const std::array<int16_t, 8> cb{-70, 640, 1300, 2001, 6400, 9000, 16300, 17000};
    // 16383 lies just below 256 * 64 and drops to 255 by the shift alone, while 16448 gives 257
    // and needs the clamp.
    const std::array<int16_t, 8> cr{100, 16383, 300, 7777, 4095, 16448, 64, 1};
    // The shift rounds down, for negative levels too: -70 gives -2, which is clamped to 0, and
    // 2001 gives 31, stored as 1984.
    const auto whole = [](int v) { return static_cast<uint16_t>(std::clamp(v >> 6, 0, 255) * 64); };
    // One shift by 7 halves the sum and drops the fraction together, and the clamp comes last. For
    // -70 and 1300 that is 1230 >> 7 = 9; rounding and clamping each level first would give 0 and
    // 20, and a mean of 10.
    const auto mean = [](int a, int b) { return static_cast<uint16_t>(std::clamp((a + b) >> 7, 0, 255) * 64); };

    for (const DF_ComponentType_t type : kRgbTypes) {
        FormatterInfo_t info = RgbInfo(kWidth, 16, 8, Order::Bgra);
        info.chromaFormat = Chroma::Chroma420LineAlternate;
        info.resolution = DF_Resolution_t::Quarter;
        info.pictureStructure = DF_BufferFieldOrder_t::Field1Only;
        std::vector<uint16_t> blocks(512, 0x0280);
        std::copy(cb.begin(), cb.end(), &blocks[kUpperCb]);
        std::copy(cr.begin(), cr.end(), &blocks[kUpperCr]);

        // Starting from a copy makes the final comparison cover all 512 words, so a stray write to
        // another block fails, and words 4 to 7 of the upper Cr block must keep their raw levels.
        std::vector<uint16_t> expected = blocks;
        // The 10_6 classes take every macroblock as 4:2:2.
        if (type != k10_6) {
            for (int i = 0; i < 4; ++i) {
                expected[kUpperCr + i] = whole(cr[i]);
                expected[kLowerCr + i] = whole(cr[4 + i]);
                // These are the same means as words 4 to 7 of the upper Cb block.
                expected[kLowerCb + i] = mean(cb[2 + i], cb[4 + i]);
            }
            expected[kUpperCb] = whole(cb[0]);
            expected[kUpperCb + 1] = whole(cb[1]);
            // Each mean takes the original levels two places apart. A conversion in place must not
            // feed words that it has already replaced into later means.
            for (int i = 0; i < 6; ++i) expected[kUpperCb + 2 + i] = mean(cb[i], cb[i + 2]);
        }

        const auto output = FactoryOf(kPlain).CreateOutputFormatter(type, info.resolution, false, info.colorSpace);
        ASSERT_EQ(output->Init(info), kFormatOk);
        std::vector<uint16_t> raster(kWidth * 16 * 4);
        MacroblockFormatRecord record;
        // The blocks are widened in place, so it is the source that is checked afterwards and not
        // the raster.
        ASSERT_EQ(output->FormatMacroblock(blocks.data(), reinterpret_cast<uint8_t*>(raster.data()), 1, record),
                  kFormatOk);
        EXPECT_EQ(blocks, expected) << "type " << CodeOf(type);
    }
}

TEST_P(RgbSettings, OnlyPlainBlocksComeInReducedSizes) {
    const auto half = [](FormatterInfo_t& info) {
        info.resolution = DF_Resolution_t::Half;
        info.pictureStructure = DF_BufferFieldOrder_t::Field1Only;
    };
    // Both forms refuse reduced lines; the block paths below differ by form.
    for (Operation operation : {kLinesOut, kTenBitLinesOut, kInterleavedOut}) Expect(operation, 3, half);
    for (Operation operation : {kBlocksOut, kChannelsOut}) Expect(operation, form_ == kPlain ? 0 : 3, half);
}

TEST_P(RgbSettings, AnRgbCodecNeedsItsBlockLayoutAndAPlainClassTheMatchingPixelForm) {
    for (Operation operation : {kChannelsIn, kChannelsOut}) {
        Expect(operation, 3, [](FormatterInfo_t& info) { info.blockLayout = BlockLayout::Default; });
        // Vector classes ignore the mismatch. Of the plain ones, input gives -8 except for 2.14,
        // which gives 3 as every plain output class does.
        const int mismatch = form_ == kVector ? 0 : operation == kChannelsIn && type_ != k2_14 ? -8 : 3;
        for (Chroma chroma : {Chroma::Chroma422, Chroma::Chroma444})
            Expect(operation, mismatch, [chroma](FormatterInfo_t& info) { info.chromaFormat = chroma; });
    }
}

TEST_P(RgbSettings, AnRgbCodecHasNoLines) {
    const FormatterFactory factory = FactoryOf(form_, true);
    const auto output = factory.CreateOutputFormatter(type_, DF_Resolution_t::Full, false, DF_ColorSpace_t::Rgb);
    // The null pointers and zero counts are harmless only as long as the refusal comes before any
    // access.
    EXPECT_EQ(factory.CreateInputFormatter(type_, DF_ColorSpace_t::Rgb)->FormatLines(nullptr, nullptr, 0, 0, {}), 3);
    EXPECT_EQ(output->ReservedOperation3(), 3);
    EXPECT_EQ(output->FormatLines(nullptr, nullptr, nullptr, nullptr, 0, 0, {}), 3);
    // The 8-bit and 16-bit classes report success here, in both forms, for a call of zero pixels.
    EXPECT_EQ(output->FormatLines420(nullptr, nullptr, nullptr, 0, {}), type_ == k8 || type_ == k16 ? 0 : 3);
}

// Four types by two forms make eight runs of each TEST_P; RgbBlocks loops over the types itself.
INSTANTIATE_TEST_SUITE_P(EveryFamily, RgbSettings,
                         testing::Combine(testing::ValuesIn(kRgbTypes), testing::Values(kPlain, kVector)));

}  // namespace
}  // namespace conversion::rgb_test
