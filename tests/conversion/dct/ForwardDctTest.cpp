/*
 * Holds the forward transform against three kinds of known answers: cosine sums in double
 * precision, checksums, and tables of coefficients. Fresh asks the factory for an object and picks
 * its kernel, Enabled switches it on, and Transformed runs one block in place on a copy and hands
 * back the coefficients. Output is in zigzag order unless a test changes zigzagOutput, so
 * natural-order values are rearranged by Stored before they are compared. Each test builds its own
 * objects, and settings have to be made before the call that they are to affect.
 */
#include <gtest/gtest.h>

#include "conversion/formatter/FormatterFactory.h"
#include "tests/conversion/dct/DctRig.h"

namespace conversion::dct_test {
namespace {

// kA and kB come from the same 8-bit object and differ by SelectKernel(1). Failure messages print
// the number, so 2 there means kTenBit.
enum Kernel { kA, kB, kTenBit };

// Leaves enabled as the factory set it, so that a test can also see what a call does before it is
// switched on.
std::unique_ptr<CForwardDCT> Fresh(Form form, Kernel kernel) {
    FormatterFactory factory;
    factory.SetUsePlain(form == Form::Plain);
    auto forward = kernel == kTenBit ? factory.CreateFDCT_10Bit() : factory.CreateFDCT_8Bit();
    if (kernel != kA) forward->SelectKernel(1);
    // With one block in a row, the count of 1 that Transformed passes stands for one block.
    forward->blocksPerRow = 1;
    return forward;
}

std::unique_ptr<CForwardDCT> Enabled(Form form, Kernel kernel) {
    auto forward = Fresh(form, kernel);
    forward->enabled = 1;
    return forward;
}

// The block comes in by value, so the caller's samples survive although source and destination are
// the same. ASSERT cannot be used in a function that returns a value, so a refused call is
// reported and the block still comes back.
Block Transformed(const CForwardDCT& forward, Block block) {
    EXPECT_EQ(forward.Transform(block.data(), block.data(), 1, nullptr, nullptr), kDctOk);
    return block;
}

Block Natural(Kernel kernel, const Block& samples) {
    const auto forward = Enabled(Form::Plain, kernel);
    forward->zigzagOutput = 0;
    return Transformed(*forward, samples);
}

// Both forms share one checksum per kernel, so on these samples they have to round alike, not just
// stay within 1 of the exact value.
TEST(ForwardDct, ErrsByLessThanOneAndKeepsItsRounding) {
    const struct {
        Kernel kernel;
        int amplitude;
        uint32_t checksum;
    } kCases[] = {{kA, 128, 0xA4C6BB26}, {kB, 128, 0x55B21B0E}, {kTenBit, 512, 0xAD7E0E34}};
    // Rearranging the numbers 0 to 63 gives a lookup from zigzag position to natural index:
    // position 4, for example, holds 9, the coefficient of v = 1 and u = 1.
    const Block naturalIndex = [] {
        Block indices;
        for (int i = 0; i < 64; ++i) indices[i] = i;
        return Stored(indices, Order::Zigzag);
    }();
    for (const auto& c : kCases) {
        for (const Form form : {Form::Plain, Form::Opt}) {
            const auto forward = Enabled(form, c.kernel);
            Checksum checksum;
            for (const Block& samples : TestPictures(c.amplitude)) {
                const Block coefficients = Transformed(*forward, samples);
                const auto exact = ExactDct(samples);
                for (int i = 0; i < 64; ++i)
                    ASSERT_LT(std::abs(coefficients[i] - exact[naturalIndex[i]]), 1) << c.kernel;
                checksum.Add(coefficients);
            }
            EXPECT_EQ(checksum.Value(), c.checksum) << c.kernel;
        }
    }
}

TEST(ForwardDct, GivesTheKnownCoefficients) {
    const auto firstSixteen = [](const Block& block) { return Values(block.begin(), block.begin() + 16); };
    Block ramp;
    // Each row runs from -112 to 112 in steps of 32. It is odd about its middle and the same in
    // all rows, so just the odd horizontal frequencies with v = 0 are left.
    for (int i = 0; i < 64; ++i) ramp[i] = 32 * (i % 8) - 112;
    for (const Kernel kernel : {kA, kB}) {
        const auto forward = Enabled(Form::Plain, kernel);
        // A flat block has 8 times its value as its first coefficient: 8 * 127 = 1016.
        EXPECT_EQ(Transformed(*forward, Flat(127)), Sparse({{0, 1016}}));
        EXPECT_EQ(Transformed(*forward, Flat(-128)), Sparse({{0, -1024}}));
        EXPECT_EQ(Transformed(*forward, ramp), Stored(Sparse({{1, -583}, {3, -61}, {5, -18}, {7, -5}}), Order::Zigzag));
        // A single sample reaches all frequencies. Its first coefficient is exactly 100 / 8 =
        // 12.5, and the 12 shows which way that half goes.
        EXPECT_EQ(firstSixteen(Transformed(*forward, Sparse({{0, 100}}))),
                  (Values{12, 17, 17, 16, 24, 16, 15, 23, 23, 15, 12, 20, 21, 20, 12, 10}));
    }
    const auto forward = Enabled(Form::Plain, kTenBit);
    EXPECT_EQ(Transformed(*forward, Flat(511)), Sparse({{0, 4088}}));
    EXPECT_EQ(Transformed(*forward, Flat(-512)), Sparse({{0, -4096}}));
    EXPECT_EQ(firstSixteen(Transformed(*forward, Sparse({{0, 400}}))),
              (Values{50, 69, 69, 65, 96, 65, 59, 91, 91, 59, 50, 82, 85, 81, 50, 39}));
}

TEST(ForwardDct, EachKernelHasItsOwnOtherOutputs) {
    const Block samples = TestPictures(128)[0];
    const struct {
        Form form;
        Kernel kernel;
        // The forms read this word differently. In plain kernel B 0x0100 counts as zero, so its
        // high byte has no say there, and 2 counts as set; the 10-bit vector form treats 2 like 0
        // but 0x0101 as set.
        uint16_t zigzagOutput;
        Order order;
        int scale;
    } kCases[] = {
        {Form::Plain, kB, 0x0100, Order::Natural, 1},   {Form::Plain, kB, 2, Order::Zigzag, 1},
        {Form::Opt, kB, 0, Order::Zigzag, 1},           {Form::Plain, kTenBit, 2, Order::Zigzag, 1},
        {Form::Opt, kTenBit, 0, Order::Natural, 8},     {Form::Opt, kTenBit, 2, Order::Natural, 8},
        {Form::Opt, kTenBit, 0x0101, Order::Zigzag, 1},
    };
    for (const auto& c : kCases) {
        const auto forward = Enabled(c.form, c.kernel);
        forward->zigzagOutput = c.zigzagOutput;
        Block expected = Stored(Natural(c.kernel, samples), c.order);
        // Coefficients of 8-bit samples stay within 1024 or so, and 8 times that still fits in 16
        // bits.
        for (int16_t& coefficient : expected) coefficient *= c.scale;
        EXPECT_EQ(Transformed(*forward, samples), expected) << "case " << &c - kCases;
    }

    const auto forward = Enabled(Form::Plain, kB);
    forward->SelectKernel(2);
    forward->zigzagOutput = 0;
    const Block inKernelAOrder = Transformed(*forward, samples), expected = Stored(RoundedDct(samples), Order::KernelA);
    for (int i = 0; i < 64; ++i) EXPECT_NEAR(inKernelAOrder[i], expected[i], 1) << i;
}

TEST(ForwardDct, QuantisesEachBlockOfARowByItsFlag) {
    std::array<float, 64> luma, chroma;
    luma.fill(16);
    // 8 * 1 / 0.001 gives 8000, while 8 * 100 / 0.001 is 800000 and has to stop at 32767. The zero
    // divisor at position 2 meets a zero coefficient; that quotient is not a number and comes out
    // as -32768.
    chroma.fill(0.001F);
    chroma[2] = 0;
    const QuantDivisors divisors{luma.data(), chroma.data()};
    // One flag per block of a row, used again for each row, so even blocks take the luma divisors
    // and odd ones the chroma divisors.
    const uint8_t flags[] = {1, 2};
    const auto forward = Enabled(Form::Opt, kA);
    forward->zigzagOutput = 0;
    forward->blocksPerRow = 2;

    std::array blocks{Flat(3), Flat(1), Flat(5), Flat(100), Flat(-3), Flat(-100), Flat(kUntouched)};
    const auto before = blocks;
    // Flags and divisors go together: both null means no quantisation, as in Transformed, and one
    // without the other is refused. Luma divisors alone are refused too, before the first block is
    // written, although that block would have had its divisors.
    const QuantDivisors lumaOnly{luma.data(), nullptr};
    EXPECT_EQ(forward->Transform(blocks[0].data(), blocks[0].data(), 3, nullptr, &divisors), kDctBadArgument);
    EXPECT_EQ(forward->Transform(blocks[0].data(), blocks[0].data(), 3, flags, nullptr), kDctBadArgument);
    EXPECT_EQ(forward->Transform(blocks[0].data(), blocks[0].data(), 3, flags, &lumaOnly), kDctBadArgument);
    EXPECT_EQ(blocks, before);

    // The count is in rows, 3 of 2 blocks, so the seventh block must stay as it was. Halves go to
    // the even number: 24 / 16 = 1.5 becomes 2, and so does 40 / 16 = 2.5.
    ASSERT_EQ(forward->Transform(blocks[0].data(), blocks[0].data(), 3, flags, &divisors), kDctOk);
    const auto chromaBlock = [](int dc) { return Sparse({{0, dc}, {2, -32768}}); };
    EXPECT_EQ(blocks, (std::array{Sparse({{0, 2}}), chromaBlock(8000), Sparse({{0, 2}}), chromaBlock(32767),
                                  Sparse({{0, -2}}), chromaBlock(-32768), Flat(kUntouched)}));
}

TEST(ForwardDct, SaturatesInTheVectorFormsWhereThePlainFormsWrap) {
    // Every difference at full size, with the sign changing from row to row.
    const auto alternating = [](int amplitude) {
        // Mirrored entries have opposite signs, so their sums are 0 and their differences twice
        // the amplitude, 510 for 255. The rows are odd in the same way, which leaves room for just
        // the 16 coefficients with odd v and odd u.
        constexpr int kPattern[] = {1, -1, -1, 1, -1, 1, 1, -1};
        Block block;
        for (int i = 0; i < 64; ++i) block[i] = amplitude * kPattern[i % 8] * (i / 8 % 2 ? -1 : 1);
        return block;
    };
    // Worked through the published steps of each kernel, once wrapping and once saturating; zigzag order.
    const struct {
        Kernel kernel;
        int amplitude;
        Block plain, opt;
    } kCases[] = {
        // clang-format off
        {kA, 255,
         Sparse({{4, -67}, {11, -79}, {13, -220}, {22, -119}, {24, -260}, {26, 113}, {36, -338}, {38, -389},
                 {40, 133}, {42, 62}, {49, -1107}, {51, 200}, {53, 73}, {58, 569}, {60, 109}, {63, 311}}),
         Sparse({{4, -33}, {11, -39}, {13, -165}, {22, -58}, {24, -194}, {26, -110}, {36, -166}, {38, -291},
                 {40, -130}, {42, -110}, {49, -828}, {51, -194}, {53, -130}, {58, -553}, {60, -195}, {63, -555}})},
        {kB, 1000,
         Sparse({{4, -108}, {11, -127}, {13, 740}, {22, -190}, {24, 873}, {26, -980}, {36, -541}, {38, 1307},
                 {40, -1157}, {42, -541}, {49, -2072}, {51, -1731}, {53, -638}, {58, 863}, {60, -955}, {63, -2721}}),
         Sparse({{4, -108}, {11, -127}, {22, -190}, {24, 873}, {26, -2896}, {36, -541}, {38, 1307}, {40, 1232},
                 {42, -541}, {49, 2896}, {51, 1843}, {53, -638}, {60, -955}, {63, -2721}})},
        {kTenBit, 2000,
         Sparse({{4, -215}, {11, -254}, {13, 1480}, {22, -380}, {24, 1746}, {26, -1961}, {36, -1082}, {38, 2613},
                 {40, -2313}, {42, -1082}, {49, 7442}, {51, -3462}, {53, -1277}, {58, -9858}, {60, -1911},
                 {63, -5442}}),
         Sparse({{4, -215}, {11, -254}, {13, 1480}, {22, -380}, {24, 1746}, {26, 2088}, {36, -1082}, {38, 2613},
                 {40, 2463}, {42, -1082}, {49, 7442}, {51, 3686}, {53, -1277}, {58, 10497}, {60, -1911},
                 {63, -5442}})},
        // clang-format on
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.kernel);
        EXPECT_EQ(Transformed(*Enabled(Form::Plain, c.kernel), alternating(c.amplitude)), c.plain);
        EXPECT_EQ(Transformed(*Enabled(Form::Opt, c.kernel), alternating(c.amplitude)), c.opt);
        // The two forms agree on kernel A's samples, on twice the range for kernel B, and on twice the 10-bit range.
        const int edge = c.kernel == kA ? 127 : c.kernel == kB ? 255 : 1023;
        // The alternating block drives the differences to their largest size, the flat blocks the
        // sums. -edge - 1 is the low end of the range, such as -128 beside 127.
        for (const Block& samples : {alternating(edge), Flat(edge), Flat(-edge - 1)})
            EXPECT_EQ(Transformed(*Enabled(Form::Plain, c.kernel), samples),
                      Transformed(*Enabled(Form::Opt, c.kernel), samples));
    }
}

TEST(ForwardDct, ChecksTheCallAndSurvivesAnySamples) {
    for (const Form form : {Form::Plain, Form::Opt}) {
        for (const Kernel kernel : {kA, kB, kTenBit}) {
            SCOPED_TRACE(kernel);
            const auto forward = Fresh(form, kernel);
            Block block = Flat(1);
            // These vector forms run whether or not enabled is set; the others refuse and leave
            // the block alone. A run turns a block of ones into a first coefficient of 8.
            const bool ignoresEnabled = form == Form::Opt && kernel != kA;
            EXPECT_EQ(forward->Transform(block.data(), block.data(), 1, nullptr, nullptr),
                      ignoresEnabled ? kDctOk : kDctNotEnabled);
            EXPECT_EQ(block, ignoresEnabled ? Sparse({{0, 8}}) : Flat(1));

            forward->enabled = 1;
            EXPECT_EQ(forward->Transform(nullptr, block.data(), 1, nullptr, nullptr), kDctBadArgument);
            EXPECT_EQ(forward->Transform(block.data(), nullptr, 1, nullptr, nullptr), kDctBadArgument);
            // Samples over the whole 16-bit range may wrap or saturate, so just the status is
            // checked here.
            for (const Block& samples : TestPictures(32768)) Transformed(*forward, samples);

            // A negative row length means no blocks: the call succeeds and writes nothing.
            forward->blocksPerRow = -1;
            EXPECT_EQ(Transformed(*forward, Flat(1)), Flat(1));
        }
    }
}

}  // namespace
}  // namespace conversion::dct_test
