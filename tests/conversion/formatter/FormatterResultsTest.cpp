// What the factory makes, and what the classes refuse.
#include <algorithm>
#include <set>
#include <typeindex>

#include "tests/conversion/formatter/FormatterRig.h"

namespace conversion::rig {
namespace {

constexpr Type kTypes[] = {Type::Byte,   Type::Word,  Type::Word10_6, Type::Fixed2_14,
                           Type::Word16, Type::Float, Type::Split2_8, Type::V210};

// The multiset counts every formatter made and the set every class, so equal sizes of 88 prove
// that no class comes up twice. The loops make 160 requests, and those answered with null are not
// counted. A new class or combination therefore changes the numbers expected here.
TEST(FormatterFactory, MakesEachOfItsClassesForOneCombination) {
    std::multiset<std::type_index> made;
    // typeid on the dereferenced pointer names the concrete class and needs a live object; the
    // temporary from the factory lasts until the end of the full call.
    const auto note = [&](const Formatter* formatter) {
        if (formatter) made.insert(typeid(*formatter));
    };
    for (const bool plain : {false, true}) {
        for (const bool rgbCodec : {false, true}) {
            FormatterFactory factory;
            factory.SetUsePlain(plain);
            factory.SetRgbCodec(rgbCodec);
            for (const Type type : kTypes) {
                for (const DF_ColorSpace_t space : {DF_ColorSpace_t::Rgb, DF_ColorSpace_t::YCbCr601}) {
                    note(factory.CreateInputFormatter(type, space).get());
                    note(factory.CreateOutputFormatter(type, DF_Resolution_t::Full, false, space).get());
                    if (!rgbCodec) note(factory.CreateOutputFormatter(type, DF_Resolution_t::Full, true, space).get());
                }
            }
        }
    }
    EXPECT_EQ(made.size(), 88U);
    EXPECT_EQ(std::set(made.begin(), made.end()).size(), 88U);
}

TEST(FormatterFactory, ServesTenBitsAtAReducedSizeWithThe8BitClassesOnly) {
    const FormatterFactory factory;
    EXPECT_FALSE(factory.UsesPlain());
    // A null result is reported as void, so that a refused combination can be compared like a
    // class.
    const auto classOf = [&](Type type, DF_Resolution_t resolution, bool tenBits, DF_ColorSpace_t space) {
        const auto formatter = factory.CreateOutputFormatter(type, resolution, tenBits, space);
        const Formatter* made = formatter.get();
        return made ? std::type_index(typeid(*made)) : std::type_index(typeid(void));
    };
    using enum DF_Resolution_t;
    using enum DF_ColorSpace_t;
    // At half size a ten-bit Luma request gets the class that serves 8-bit YCbCr at full size, and
    // at a quarter size Word gets the ten-bit class of Byte. V210 and RGB have no such substitute,
    // and Luma gets nothing at full size or as input.
    EXPECT_EQ(classOf(Type::Byte, Half, true, Luma), classOf(Type::Byte, Full, false, YCbCr709));
    EXPECT_EQ(classOf(Type::Word, Quarter, true, YCbCr601), classOf(Type::Byte, Full, true, YCbCr709));
    EXPECT_EQ(classOf(Type::V210, Half, true, YCbCr601), typeid(void));
    EXPECT_EQ(classOf(Type::Byte, Half, true, Rgb), typeid(void));
    EXPECT_EQ(classOf(Type::Byte, Full, false, Luma), typeid(void));
    EXPECT_FALSE(factory.CreateInputFormatter(Type::Byte, Luma));
}

// One bit per operation, so that a refusal can name several at once and be tested with &.
enum Operation { LinesIn = 1, BlocksIn = 2, LinesOut = 4, WordsOut = 8, InterleavedOut = 16, BlocksOut = 32 };
constexpr int kAnyLinesOut = LinesOut | WordsOut | InterleavedOut;
constexpr int kEverything = LinesIn | BlocksIn | kAnyLinesOut | BlocksOut;

// A call that would succeed, until a case spoils it.
struct Call {
    // The defaults form a complete set of arguments. rgbCodec goes to the factory, while the other
    // flags decide what Perform prepares and which pointers it passes.
    FormatterInfo_t info;
    bool ready = true;
    bool hasSource = true;
    bool hasDestination = true;
    bool hasLowBits = true;
    bool rgbCodec = false;
};

// Makes a fresh formatter, prepares it unless the call is to be unready, and runs one operation
// from an all-zero source as large as the destination. The formatter pointer is used without a
// null test, so each family has to name a combination that the factory serves.
FormatResult Perform(const Family& family, Operation operation, const Call& call, std::vector<uint16_t>& written) {
    std::vector<uint16_t> zeros(written.size());
    uint16_t* source = call.hasSource ? zeros.data() : nullptr;
    auto* sourceBytes = reinterpret_cast<uint8_t*>(source);
    auto* destination = reinterpret_cast<uint8_t*>(call.hasDestination ? written.data() : nullptr);
    FormatterFactory factory;
    factory.SetUsePlain(family.plain);
    factory.SetRgbCodec(call.rgbCodec);

    if (operation == LinesIn || operation == BlocksIn) {
        const auto input = factory.CreateInputFormatter(family.type, call.info.colorSpace);
        if (call.ready) input->SetInputFormatterInfo(call.info);
        InputPictureInfo_t picture;
        picture.lastMacroblockRow = true;
        // Low bits come first in planes, and dropping them leaves the main plane set, which keeps
        // the two null cases apart.
        picture.planes = {call.hasLowBits ? sourceBytes : nullptr, sourceBytes};
        return operation == LinesIn
                   ? input->FormatLines(sourceBytes, destination, 0, 4, picture)
                   : input->FormatMacroblock(sourceBytes, reinterpret_cast<int16_t*>(destination), 1, picture);
    }
    const auto output =
        factory.CreateOutputFormatter(family.type, DF_Resolution_t::Full, operation == WordsOut, call.info.colorSpace);
    if (call.ready) output->Init(call.info);
    uint8_t* lowBits = call.hasLowBits ? destination : nullptr;
    MacroblockFormatRecord blocks;
    blocks.planes = {lowBits, destination};
    if (operation == BlocksOut) return output->FormatMacroblock(source, destination, 1, blocks);
    const LineFormatRecord lines{.firstStrip = true, .lastStrip = true, .lowBits = lowBits};
    if (operation == InterleavedOut) return output->FormatLines420(sourceBytes, sourceBytes, destination, 4, lines);
    return output->FormatLines(source, source, source, destination, 0, 4, lines);
}

// One row of the table: spoil damages an otherwise good call, and result is expected from the
// operations in the mask, for the families that concerns accepts. Both are plain function
// pointers, so the lambdas given for them cannot capture.
struct Refusal {
    const char* name;
    int operations;
    bool (*concerns)(const Family&);
    void (*spoil)(Call&);
    FormatResult result;
};

bool All(const Family&) { return true; }
bool Yuv(const Family& family) { return !family.rgb; }
bool Rgb(const Family& family) { return family.rgb; }
bool Vector(const Family& family) { return !family.plain; }
bool IsYuv8(const Family& family) { return !family.rgb && family.type == Type::Byte; }
bool NotYuv8(const Family& family) { return !IsYuv8(family); }
bool Split(const Family& family) { return family.type == Type::Split2_8; }

// The first row shows that the unspoiled call succeeds; without it a refusal could have another
// cause. "not ready" also drops the source, so kFormatNotReady has to win over kFormatNullPointer.
// Later rows that expect kFormatOk mark settings that must be ignored, such as structure 3, which
// WordsOut refuses while the other outputs accept it.
const Refusal kRefusals[] = {
    {"nothing wrong", kEverything, All, [](Call&) {}, kFormatOk},
    {"not ready", kEverything, All, [](Call& call) { call.ready = call.hasSource = false; }, kFormatNotReady},
    {"no source", kEverything, All, [](Call& call) { call.hasSource = false, call.info.pictureStructure = {}; },
     kFormatNullPointer},
    {"no destination", kEverything, All, [](Call& call) { call.hasDestination = false; }, kFormatNullPointer},
    {"no low bits", kEverything, Split, [](Call& call) { call.hasLowBits = call.info.frameLayout = false; },
     kFormatNullPointer},
    {"one field", LinesIn | BlocksIn, All, [](Call& call) { call.info.pictureStructure = Structure::Field1Only; },
     kFormatBadStructure},
    {"progressive", LinesIn, [](const Family& family) { return Split(family) && family.plain; },
     [](Call& call) { call.info.pictureStructure = Structure::Progressive; }, kFormatBadStructure},
    {"unknown structure", WordsOut, All, [](Call& call) { call.info.pictureStructure = Structure{3}; },
     kFormatBadStructure},
    {"unknown structure, unused", LinesOut | InterleavedOut | BlocksOut, All,
     [](Call& call) { call.info.pictureStructure = Structure{3}; }, kFormatOk},
    {"odd width", LinesIn | LinesOut | WordsOut, All, [](Call& call) { call.info.width = 33; }, kFormatOddCount},
    {"long samples", LinesIn, All, [](Call& call) { call.info.sampleSize = SampleSize::Long; }, kFormatBadSampleSize},
    {"4:2:0 words", LinesIn, All,
     [](Call& call) { call.info.sampleSize = SampleSize::Word, call.info.chromaFormat = Chroma::Chroma420; },
     kFormatBadChroma},
    {"half-height 4:2:2", LinesIn, All, [](Call& call) { call.info.halfHeightPlanes = true; }, kFormatBadChroma},
    {"4:4:4 in", LinesIn | BlocksIn, All, [](Call& call) { call.info.chromaFormat = Chroma::Chroma444; },
     kFormatBadChroma},
    {"other 4:2:0 out", kAnyLinesOut, Yuv, [](Call& call) { call.info.chromaFormat = Chroma::Chroma420Variant; },
     kFormatBadChroma},
    {"half size", kAnyLinesOut, NotYuv8, [](Call& call) { call.info.resolution = DF_Resolution_t::Half; },
     kFormatUnsupported},
    {"third size", kAnyLinesOut | BlocksOut, All, [](Call& call) { call.info.resolution = DF_Resolution_t{3}; },
     kFormatUnsupported},
    {"half size of a frame", BlocksOut, All, [](Call& call) { call.info.resolution = DF_Resolution_t::Half; },
     kFormatUnsupported},
    {"half size of a field", BlocksOut, [](const Family& family) { return Vector(family) && NotYuv8(family); },
     [](Call& call) {
         // The row above refuses half size for a frame in every family. This one combines it with
         // a single field and expects the refusal from the vector families other than 8-bit YCbCr.
         call.info.resolution = DF_Resolution_t::Half, call.info.pictureStructure = Structure::Field1Only;
     },
     kFormatUnsupported},
    {"unknown order", kAnyLinesOut | BlocksOut,
     [](const Family& family) { return Vector(family) && family.type != Type::V210; },
     [](Call& call) { call.info.componentOrder = Order{16}; }, kFormatUnsupported},
    {"unknown order, plain", kEverything, [](const Family& family) { return Yuv(family) && family.plain; },
     [](Call& call) { call.info.componentOrder = Order{16}; }, kFormatOk},
    {"4:1:1 in the default order", BlocksIn | BlocksOut,
     [](const Family& family) {
         return NotYuv8(family) && family.type != Type::Float && family.type != Type::Word10_6;
     },
     [](Call& call) { call.info.chromaFormat = Chroma::Chroma411; }, kFormatUnsupported},
    {"4:1:1 without lower blocks", BlocksIn | BlocksOut, IsYuv8,
     [](Call& call) { call.info.chromaFormat = Chroma::Chroma411, call.info.blockLayout = BlockLayout::HalfCbFirst; },
     kFormatUnsupported},
    {"RGB codec, other block layout", BlocksOut, Yuv, [](Call& call) { call.rgbCodec = true; }, kFormatUnsupported},
    {"RGB codec, RGB, other block layout", BlocksIn | BlocksOut, Rgb,
     [](Call& call) { call.rgbCodec = true, call.info.chromaFormat = Chroma::Chroma4444; }, kFormatUnsupported},
    {"RGB codec, 4:2:0", BlocksOut, [](const Family& family) { return Yuv(family) && family.plain && !Split(family); },
     [](Call& call) {
         // The matching block layout removes the cause tested two rows up, which leaves 4:2:0 as
         // the reason to refuse.
         call.rgbCodec = true, call.info.blockLayout = BlockLayout::Rgb, call.info.chromaFormat = Chroma::Chroma420;
     },
     kFormatUnsupported},
};

// Runs each refusal against the families and operations it applies to, with a fresh formatter and
// destination each time, so that no case depends on an earlier one.
TEST(FormatterResults, ACallEitherWritesOrSaysWhyNot) {
    for (const Refusal& refusal : kRefusals) {
        for (const Family& family : AllFamilies()) {
            for (const Operation operation : {LinesIn, BlocksIn, LinesOut, WordsOut, InterleavedOut, BlocksOut}) {
                if ((refusal.operations & operation) == 0 || !refusal.concerns(family)) continue;
                // This class has no such path.
                if (operation == InterleavedOut && family.plain && family.type == Type::Word16) continue;
                Call call{family.Info(32, 16)};
                // Replaces the 4:2:0 that Info gives. This has to come before spoil, which may set
                // another chroma format.
                call.info.chromaFormat = Chroma::Chroma422;
                call.info.padLines = 2;
                refusal.spoil(call);
                // The pattern differs from the zero source, so even copied zeros show as a write.
                const std::vector<uint16_t> blank(4096, 0xA5A5);
                std::vector<uint16_t> written = blank;
                SCOPED_TRACE(testing::Message() << refusal.name << ": " << family << ", operation " << operation);
                EXPECT_EQ(Perform(family, operation, call, written), refusal.result);
                // This works in both directions: a refusal must leave the destination untouched,
                // and a success must change something.
                EXPECT_EQ(written != blank, refusal.result == kFormatOk);
            }
        }
    }
}

TEST(FormatterResults, AnOddNumberOfLinesEndsByteInputAfterTheWholeGroups) {
    const Family family{Type::Byte};
    const std::vector<uint8_t> raster(2 * 16 * 8, 77);
    std::vector<uint8_t> planes(16 * 12);
    InputPictureInfo_t picture;
    picture.unsignedSamples = true;
    // Seven lines hold one whole group of four. It gives 4 * 16 luma samples and two rows of 8 for
    // each chroma, 64 + 32 = 96 bytes of 77 in planes that started at zero; the three lines left
    // over must add nothing.
    EXPECT_EQ(family.Input(family.Info(16, 8))->FormatLines(raster.data(), planes.data(), 0, 7, picture),
              kFormatOddCount);
    EXPECT_EQ(std::count(planes.begin(), planes.end(), 77), 16 * 6);
}

TEST(FormatterResults, ASingleLineLeavesThePictureStructureAsItWas) {
    const Family family{Type::Word10_6};
    FormatterInfo_t info = family.Info(16, 4);
    info.chromaFormat = Chroma::Chroma422;
    info.pictureStructure = Structure::Field2ThenField1;
    const auto formatter = family.Output(info, true);
    const Picture picture = Pattern(family, 16, 4, 4);
    const PlaneSet planes(picture, Planes::Words);
    Raster raster(family, info);
    ASSERT_EQ(planes.Write(*formatter, 0, 0, raster.Start(), 1, {}), kFormatOk);
    EXPECT_EQ(raster.Get().y.At(0, 1), picture.y.At(0, 0));
    ASSERT_EQ(planes.Write(*formatter, 0, 0, raster.Start(), 4, {}), kFormatOk);
    EXPECT_TRUE(Near(raster.Get(), picture, 0));
}

}  // namespace
}  // namespace conversion::rig
