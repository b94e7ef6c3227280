// The call of the inverse classes: which object the factory makes, what it refuses, and where each block lands.
#include <gtest/gtest.h>

#include <functional>

#include "conversion/formatter/FormatterFactory.h"
#include "tests/conversion/dct/DctRig.h"

namespace conversion::dct_test {
namespace {

constexpr BlockFlags kUnitFlags{1, 1, 1, 1, 2, 2, 3, 3};
// The flat test values end in the hex digit 8, and as two-byte samples they have no such byte
// either, so a guard byte cannot be taken for a written one.
constexpr uint8_t kGuard = 0xEE;

// A class derived from Expected would pass as well; a null pointer gives false.
template <typename Expected, typename Object>
bool Is(const std::unique_ptr<Object>& object) {
    return dynamic_cast<Expected*>(object.get()) != nullptr;
}

TEST(DctFactory, MakesEveryClass) {
    using enum DF_Resolution_t;
    // The vector classes are the default, and SetUsePlain applies to what is made after it.
    // Quarter, Half and the zero value of the resolution all lead to the reduced class.
    FormatterFactory factory;
    EXPECT_TRUE(Is<COptFDCT_8Bit_FullRes_IEEE>(factory.CreateFDCT_8Bit()));
    EXPECT_TRUE(Is<COptFDCT_10Bit_FullRes_IEEE>(factory.CreateFDCT_10Bit()));
    EXPECT_TRUE(Is<COptIDCT_8Bit_FullRes_IEEE>(factory.CreateIDCT_8Bit(Full)));
    EXPECT_TRUE(Is<COptIDCT_10Bit_FullRes_IEEE>(factory.CreateIDCT_10Bit(Full)));
    EXPECT_TRUE(Is<COptIDCT_8Bit_Half_QuartRes_IEEE>(factory.CreateIDCT_8Bit(Quarter)));
    EXPECT_TRUE(Is<COptIDCT_10Bit_Half_QuartRes_IEEE>(factory.CreateIDCT_10Bit(DF_Resolution_t{})));
    factory.SetUsePlain(true);
    EXPECT_TRUE(Is<CBaseFDCT_8Bit_FullRes_IEEE>(factory.CreateFDCT_8Bit()));
    EXPECT_TRUE(Is<CBaseFDCT_10Bit_FullRes_IEEE>(factory.CreateFDCT_10Bit()));
    EXPECT_TRUE(Is<CBaseIDCT_8Bit_FullRes_IEEE>(factory.CreateIDCT_8Bit(Full)));
    EXPECT_TRUE(Is<CBaseIDCT_10Bit_FullRes_IEEE>(factory.CreateIDCT_10Bit(Full)));
    EXPECT_TRUE(Is<CBaseIDCT_8Bit_Half_QuartRes_IEEE>(factory.CreateIDCT_8Bit(DF_Resolution_t{})));
    EXPECT_TRUE(Is<CBaseIDCT_10Bit_Half_QuartRes_IEEE>(factory.CreateIDCT_10Bit(Half)));

    // The pointers are null in both calls, so the first status shows that the enabled check comes
    // before the argument checks, and the second that the base class has no transform of its own.
    EXPECT_EQ(factory.CreateIDCT_8Bit(Full)->Transform(nullptr, nullptr, 1, nullptr, nullptr), kDctNotEnabled);
    EXPECT_EQ(CInverseDCT().Transform(nullptr, nullptr, 1, nullptr, nullptr), kDctNotImplemented);
}

// Block b is flat, at a value that is 8 + 16b in eight bits.
int FlatByte(int block) { return 8 + 16 * block; }

// A first coefficient of 8 * d moves all samples by d, so block 0 in eight bits is 8 * (8 - 128) =
// -960. In ten bits the byte 8 covers the samples 32 to 35, and a reduced class aims at 34.
std::vector<Block> FlatBlocks(Class id, int count) {
    std::vector<Block> blocks;
    for (int b = 0; b < count; ++b) {
        // In the middle of the 10-bit values of that byte, so that a reduced class's error cannot leave them.
        const int sample = id.bits == 8 ? FlatByte(b) : 4 * FlatByte(b) + (id.size == Size::Reduced ? 2 : 0);
        blocks.push_back(Sparse({{0, 8 * (sample - id.Level())}}));
    }
    return blocks;
}

// The arguments that a case may spoil. The block count is left out because it stays at 8.
struct Call {
    int16_t* coefficients;
    void* destination;
    const BlockFlags* flags;
    const UnitLayout* layout;
};

TEST(InverseCall, RefusesBeforeItWritesAnything) {
    const std::vector<Class> reduced(kReducedClasses.begin(), kReducedClasses.end());
    std::vector<Class> all = reduced;
    all.insert(all.end(), kFullClasses.begin(), kFullClasses.end());
    // Serves the case that sets the luma matrix alone: the unit also has chroma blocks, which
    // would have nothing to multiply by, so the call is refused.
    const std::vector<uint16_t> matrix(64, 1);
    const struct {
        // The full-size classes accept a null layout when they write a block buffer, as the skip
        // test does, so that case names the reduced ones alone.
        std::vector<Class> classes;
        std::function<void(CInverseDCT&, Call&)> spoil;
    } kCases[] = {
        {all, [](auto&, Call& call) { call.coefficients = nullptr; }},
        {all, [](auto&, Call& call) { call.destination = nullptr; }},
        {all, [](auto&, Call& call) { call.flags = nullptr; }},
        {all, [](auto& dct, Call& call) { dct.outputLayout = OutputLayout::Planar, call.layout = nullptr; }},
        {all, [&](auto& dct, Call&) { dct.dequantMode = DequantMode::Matrix, dct.lumaMatrix = matrix.data(); }},
        {reduced, [](auto&, Call& call) { call.layout = nullptr; }},
        {reduced, [](auto& dct, Call&) { dct.singleField = 1; }},
        {reduced, [](auto& dct, Call&) { dct.dequantMode = DequantMode{2}; }},
        {reduced, [](auto& dct, Call&) { dct.outputLayout = OutputLayout{2}; }},
        {{kPlainHalf10, kOptHalf10}, [](auto& dct, Call&) { dct.outputLayout = OutputLayout::Planar; }},
    };
    for (const auto& c : kCases) {
        for (const Class id : c.classes) {
            SCOPED_TRACE(testing::Message() << id << ", case " << &c - kCases);
            const Inverse inverse(id);
            std::vector<Block> blocks = FlatBlocks(id, 8), buffer(8);
            Call call{blocks[0].data(), buffer.data(), &kUnitFlags, &inverse.layout};
            // One thing is changed in an otherwise valid call, so a refusal can be put down to
            // that change.
            c.spoil(*inverse.object, call);
            EXPECT_EQ(inverse->Transform(call.coefficients, call.destination, 8, call.flags, call.layout),
                      kDctBadArgument);
            // The coefficients are passed as non-const words, so they are compared as well as the
            // destination.
            EXPECT_EQ(blocks, FlatBlocks(id, 8));
            EXPECT_EQ(buffer, std::vector<Block>(8));
        }
    }
}

TEST(InverseCall, SkipsBlocksByTheRuleOfItsClass) {
    // Ten blocks run past the eight flags, so the 0 at position 1 comes round again for block 9.
    constexpr BlockFlags kFlags{1, 0, 1, 1, 2, 2, 3, 3};
    const struct {
        Class id;
        // With 3, the full-size vector classes look up flag b % 3 and skip 1, 4 and 7. At 0 and 9
        // they count by eight and skip 1 and 9; a real step of 9 would have skipped block 1 alone.
        // The plain full-size classes skip nothing, and the reduced ones listed count by eight in
        // spite of the 3.
        uint32_t skipModulus;
        Values skipped;
    } kCases[] = {{kPlain8, 3, {}},         {kPlain10, 3, {}},      {kOpt8, 3, {1, 4, 7}},
                  {kOpt10, 3, {1, 4, 7}},   {kOpt8, 0, {1, 9}},     {kOpt10, 9, {1, 9}},
                  {kPlainHalf8, 3, {1, 9}}, {kOptHalf8, 3, {1, 9}}, {kOptHalf10, 3, {1, 9}}};
    for (const auto& c : kCases) {
        const Inverse inverse(c.id);
        inverse->skipModulus = c.skipModulus;
        std::vector<Block> blocks = FlatBlocks(c.id, 10), buffer(10, Flat(kUntouched));
        const UnitLayout* layout = c.id.size == Size::Reduced ? &inverse.layout : nullptr;
        ASSERT_EQ(inverse->Transform(blocks[0].data(), buffer.data(), 10, &kFlags, layout), kDctOk);
        Values skipped;
        for (int b = 0; b < 10; ++b) {
            if (buffer[b] == Flat(kUntouched)) {
                skipped.push_back(b);
            } else {
                // Words are on a 14-bit scale, so a shift by 6 leaves the top eight bits. Byte 24
                // in ten bits is sample 96 and word 96 * 16 = 1536, and 1536 >> 6 = 24.
                EXPECT_EQ(buffer[b][0] >> 6, FlatByte(b)) << c.id << ' ' << b;
            }
        }
        EXPECT_EQ(skipped, c.skipped) << c.id << ' ' << c.skipModulus;
    }
}

// Placement -------------------------------------------------------------------------------------------------------

// How the second pair of luma blocks, and the second block of a chroma plane, lie to the first.
enum Pattern { kBelow, kBeside, kInterleaved, kOver, kInterleavedFolded, kOverFolded };

// Blocks 6 and 7 go to the other chroma plane, which Paint finds as 3 - firstPlane.
struct Expectation {
    Pattern pattern;
    int firstPlane;  // of blocks 4 and 5: 1 or 2
};

struct Geometry {
    uint32_t reductionFactor, singleField;
    int width, height;  // of the luma plane, for a picture of 128 x 64
    // Lines written for each block with layout.field at 0 and at 1. A single field halves the
    // first number and keeps the second, as kHalf and kHalfField show.
    int blockWidth, frameLines, fieldLines;
};
constexpr Geometry kFull{0, 0, 128, 64, 8, 8, 8};
constexpr Geometry kHalf{2, 0, 64, 64, 4, 8, 8}, kHalfField{2, 1, 64, 32, 4, 4, 8};
constexpr Geometry kQuarter{4, 0, 32, 32, 2, 4, 4}, kQuarterField{4, 1, 32, 16, 2, 2, 4};

// Where the unit starts in the luma plane. The chroma planes are half as wide but equally high, so
// there it starts at x = 3, y = 3.
constexpr int kUnitX = 6, kUnitY = 3;
constexpr int kMargin = 65;  // odd, so that the picture is misaligned

// Three planes in one buffer with guard bytes on both sides. One canvas receives the output of the
// class and a second is painted by rule; comparing all bytes then shows misplaced blocks and stray
// writes alike.
class Canvas {
public:
    Canvas(Class id, const Geometry& geometry)
        : geometry_(geometry),
          sampleBytes_(id.size == Size::Full ? 2 : 1),
          bytes_(2 * kMargin + 2 * geometry.width * geometry.height * sampleBytes_, kGuard) {}

    uint8_t* Picture() { return &bytes_[kMargin]; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    void Paint(int position, int byte, Expectation expectation, int lines) {
        const bool luma = position < 4;
        const int plane = luma ? 0 : position < 6 ? expectation.firstPlane : 3 - expectation.firstPlane;
        // 0 for the first pair of luma blocks or the first block of a chroma plane, 1 for the
        // second.
        const int second = luma ? position / 2 : position % 2;
        const int pairWidth = (luma ? 2 : 1) * geometry_.blockWidth;
        const Pattern pattern = expectation.pattern;
        const bool interleaved = pattern == kInterleaved || pattern == kInterleavedFolded;
        // A folded block goes half its lines down and then continues one pair width to the right.
        const int linesDown = pattern == kInterleavedFolded || pattern == kOverFolded ? lines / 2 : lines;
        int left = luma ? kUnitX + position % 2 * geometry_.blockWidth : kUnitX / 2;
        if (pattern == kBeside) left += second * pairWidth;
        const int top = kUnitY + second * (pattern == kBelow ? lines : interleaved ? 1 : 0);
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < geometry_.blockWidth; ++x)
                Set(plane, left + y / linesDown * pairWidth + x, top + y % linesDown * (interleaved ? 2 : 1), byte);
    }

private:
    void Set(int plane, int x, int y, int byte) {
        // Luma has width * height samples and a chroma plane half as many, so for 128 x 64 the
        // planes start at samples 0, 8192 and 12288.
        const int planeStart = plane ? geometry_.width * geometry_.height * (plane + 1) / 2 : 0;
        uint8_t* sample = Picture() + sampleBytes_ * (planeStart + y * geometry_.width / (plane ? 2 : 1) + x);
        // Two-byte samples hold ten-bit values, low byte first, for the full-size 8-bit classes
        // too: byte 24 is stored as 96.
        const int value = sampleBytes_ == 2 ? 4 * byte : byte;
        for (int i = 0; i < sampleBytes_; ++i) sample[i] = static_cast<uint8_t>(value >> 8 * i);
    }

    Geometry geometry_;
    int sampleBytes_;
    std::vector<uint8_t> bytes_;
};

void ExpectPlacement(Class id, const Geometry& geometry, UnitLayout layout, Expectation expectation,
                     const BlockFlags& flags, bool exchanged) {
    constexpr int kCount = 9;  // the last lands on the first
    const Inverse inverse(id);
    inverse->outputLayout = OutputLayout::Planar;
    inverse->pictureWidth = 128;
    inverse->pictureHeight = 64;
    inverse->reductionFactor = geometry.reductionFactor;
    inverse->singleField = geometry.singleField;
    inverse->pictureStructure = DF_BufferFieldOrder_t::Field1Only;
    // Twice the sample index, except in the reduced 10-bit classes. At full size 3 * 128 + 6 = 390
    // samples give 780, which is also the distance in bytes; the reduced 8-bit classes take the
    // doubled number although their samples are single bytes.
    layout.offset = (kUnitY * geometry.width + kUnitX) * (id.size == Size::Reduced && id.bits == 10 ? 1 : 2);

    Canvas actual(id, geometry), expected(id, geometry);
    ASSERT_EQ(inverse->Transform(FlatBlocks(id, kCount)[0].data(), actual.Picture(), kCount, &flags, &layout), kDctOk);
    // Painting has to follow block order, because with kOver the second block covers the first,
    // and the ninth covers block 0.
    for (int b = 0; b < kCount; ++b) {
        // 11 - b swaps 5 and 6.
        const int position = exchanged && (b == 5 || b == 6) ? 11 - b : b % 8;
        expected.Paint(position, FlatByte(b), expectation, layout.field ? geometry.fieldLines : geometry.frameLines);
    }
    // Comparing inside EXPECT_TRUE keeps the whole buffers out of a failure message.
    EXPECT_TRUE(actual.Bytes() == expected.Bytes())
        << id << ", factor " << geometry.reductionFactor << ", single field " << geometry.singleField << ", row "
        << layout.row << ", field " << layout.field << ", flags " << testing::PrintToString(flags);
}

TEST(InverseCall, PlacesEveryBlockAndTouchesNothingElse) {
    constexpr UnitLayout kLayouts[] = {{}, {.field = 1}, {.row = 1}, {.row = 1, .field = 1}};
    constexpr BlockFlags kFlags[] = {kUnitFlags, {1, 1, 1, 1, 2, 3, 3, 3}, {1, 1, 1, 1, 3, 3, 2, 3}};
    // The reduced 10-bit classes refuse planar output without a single field, so they get just the
    // field geometries.
    const std::vector<Geometry> fields{kHalfField, kQuarterField}, any{kHalf, kHalfField, kQuarter, kQuarterField};
    const struct {
        Class id;
        std::vector<Geometry> geometries;
        // One entry for each of kLayouts, in the same order.
        Expectation byLayout[4];
        // Whether blocks 5 and 6 trade places, for each of kFlags. Where it is false, a block goes
        // by its position in the unit, whatever its flag.
        bool exchangedByFlags[3] = {};
    } kCases[] = {
        {kPlain8, {kFull}, {{kBelow, 1}, {kInterleaved, 1}, {kBeside, 1}, {kBeside, 1}}},
        {kPlain10, {kFull}, {{kBelow, 2}, {kInterleaved, 2}, {kBeside, 2}, {kBeside, 2}}},
        {kOpt8, {kFull}, {{kBelow, 1}, {kInterleaved, 1}, {kBeside, 1}, {kInterleavedFolded, 2}}, {false, true, false}},
        {kOpt10, {kFull}, {{kBelow, 2}, {kInterleaved, 2}, {kBeside, 2}, {kInterleavedFolded, 2}}},
        {kPlainHalf8, any, {{kBelow, 1}, {kOver, 2}, {kBeside, 2}, {kBeside, 2}}},
        {kOptHalf8, any, {{kBelow, 1}, {kOver, 1}, {kBeside, 2}, {kOverFolded, 2}}, {false, true, true}},
        {kPlainHalf10, fields, {{kBelow, 2}, {kOver, 2}, {kBeside, 2}, {kBeside, 2}}},
        {kOptHalf10, fields, {{kBelow, 2}, {kOver, 2}, {kBeside, 2}, {kOverFolded, 2}}},
    };
    for (const auto& c : kCases)
        for (const Geometry& geometry : c.geometries)
            for (int layout = 0; layout < 4; ++layout)
                for (int flags = 0; flags < 3; ++flags)
                    ExpectPlacement(c.id, geometry, kLayouts[layout], c.byLayout[layout], kFlags[flags],
                                    c.exchangedByFlags[flags]);
}

// Luma is 66 / 2 = 33 samples wide, so its second pair starts at 4 * 33 = 132. In a chroma plane
// the second block starts 4 * 33 / 2 = 66 after the first, where a stride of 16 would give 64. The
// planes themselves start at 264 and 392, which is 8 lines of 16 apart.
TEST(InverseCall, Reduced10BitChromaStepsByHalfTheLumaStride) {
    const Inverse inverse(kOptHalf10);
    inverse->outputLayout = OutputLayout::Planar;
    inverse->pictureWidth = 66;
    inverse->pictureHeight = 16;
    inverse->singleField = 1;
    inverse->pictureStructure = DF_BufferFieldOrder_t::Field1Only;
    std::vector<uint8_t> picture(520, kGuard);
    ASSERT_EQ(inverse->Transform(FlatBlocks(kOptHalf10, 8)[0].data(), picture.data(), 8, &kUnitFlags, &inverse.layout),
              kDctOk);
    Values starts;
    // The first byte with a block's value is its top left sample. A block that was not written
    // would show up as 520, the size of the picture.
    for (int b = 0; b < 8; ++b)
        starts.push_back(std::find(picture.begin(), picture.end(), FlatByte(b)) - picture.begin());
    EXPECT_EQ(starts, (Values{0, 4, 132, 136, 392, 458, 264, 330}));
}

}  // namespace
}  // namespace conversion::dct_test
