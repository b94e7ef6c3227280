// Which sample goes where on the macroblock paths, for every class.
#include <array>
#include <cstring>
#include <optional>

#include "tests/conversion/formatter/FormatterRig.h"

namespace conversion::rig {
namespace {

// Sends runs of macroblocks through the formatters, from raster to blocks and back, and checks
// where the samples land. ForEachSample holds the mapping between a picture position and an index
// in the run; the main input test takes its expectation from it and Levels its output data.
// ReadRun puts a picture into a raster and returns the formatter's samples, which are signed
// around code 128. WriteRun goes the other way with levels, which are codes times 64, and the
// tests then compare the raster with the picture. Separate tests cover shapes with fewer blocks,
// single fields, reduced blocks and the word and pitch rules of V210.
constexpr int kCount = 3;  // macroblocks across: V210 starts each of them at another bit
constexpr int kWidth = 16 * kCount;

// With 0.01 an integer code has to match exactly, since the nearest wrong one is 1 away. RGB
// rasters may be off by one code.
double Tolerance(const Family& family) { return family.rgb ? 1.5 : 0.01; }

// Which block of a macroblock holds what.
struct Blocks {
    BlockLayout layout;
    int count;
    // Upper left, upper right, lower left, lower right; or upper and lower.
    std::vector<std::vector<int>> components;
};
const Blocks kDefault{BlockLayout::Default, 8, {{0, 1, 2, 3}, {4, 5}, {6, 7}}};
const Blocks kCrFirst{BlockLayout::CrFirst, 8, {{0, 1, 2, 3}, {6, 7}, {4, 5}}};
const Blocks kAlternating{BlockLayout::Alternating, 8, {{0, 1, 2, 3}, {4, 6}, {5, 7}}};
const Blocks kRgb{BlockLayout::Rgb, 12, {{0, 1, 6, 7}, {2, 3, 8, 9}, {4, 5, 10, 11}}};

// Calls visit(index in the run, code) for every sample of a row of macroblocks. `lineOf` gives each block row's line.
template <typename Visit>
void ForEachSample(const Blocks& blocks, const Picture& picture, const std::function<int(int)>& lineOf, Visit visit) {
    for (int component = 0; component < 3; ++component) {
        const int across = static_cast<int>(blocks.components[component].size()) / 2;
        // An RGB codec sees grey.
        const Plane& plane = across == 2 ? picture.y : component == 1 ? picture.cb : picture.cr;
        for (int row = 0; row < 16; ++row) {
            for (int x = 0; x < plane.width && lineOf(row) < plane.rows; ++x) {
                const int block =
                    x / (8 * across) * blocks.count + blocks.components[component][row / 8 * across + x / 8 % across];
                visit(block * 64 + row % 8 * 8 + x % 8, plane.At(x, lineOf(row)));
            }
        }
    }
}

int FrameRows(int row) { return row; }
int FieldRows(int row) { return row % 8 * 2 + row / 8; }

FormatterInfo_t BlockInfo(const Family& family, const Blocks& blocks, int lines, Structure structure) {
    FormatterInfo_t info = family.Info(kWidth, lines);
    // Compares addresses, so callers have to pass kRgb itself; a copy of it would get the 4:2:2
    // format.
    info.chromaFormat = family.rgb && &blocks == &kRgb ? Chroma::Chroma4444 : Chroma::Chroma422;
    info.blockLayout = blocks.layout;
    info.pictureStructure = structure;
    // The lines that the picture lacks to fill a macroblock row. `lines` must not exceed 16, or
    // the unsigned result wraps around.
    info.padLines = static_cast<uint16_t>(16 - lines);
    info.fieldOffset = 21;
    return info;
}

int FirstStoredLine(Raster& raster) { return raster.Line(1) < raster.Line(0) ? 1 : 0; }

std::vector<int16_t> ReadRun(const Family& family, FormatterInfo_t info, const Picture& picture, int size,
                             InputPictureInfo_t call = {}, int count = kCount) {
    FormatterInfo_t rasterInfo = info;
    // The raster is as high as the picture, while the formatter keeps the line count of its own
    // `info`.
    rasterInfo.lines = static_cast<uint16_t>(picture.y.rows);
    Raster raster(family, rasterInfo, 5);
    raster.Put(picture);
    info.linePitch = raster.Pitch();
    call.lastMacroblockRow = true;
    call.planes = {raster.LowBits(FirstStoredLine(raster)), raster.Line(FirstStoredLine(raster))};
    std::vector<int16_t> samples(count * size);
    const auto formatter = family.Input(info, info.blockLayout == BlockLayout::Rgb);
    EXPECT_EQ(formatter->FormatMacroblock(call.planes.highBits, samples.data(), count, call), kFormatOk);
    return samples;
}

// Stops at the first difference and names its place in the run. The loop follows `actual`; a
// shorter `expected` makes at() throw, and a longer one is not noticed.
testing::AssertionResult Near(const std::vector<int16_t>& actual, const std::vector<double>& expected,
                              double tolerance) {
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::abs(actual[i] - expected.at(i)) > tolerance)
            return testing::AssertionFailure() << "block " << i / 64 << ", row " << i % 64 / 8 << ", column " << i % 8
                                               << " is " << actual[i] << " instead of " << expected[i];
    return testing::AssertionSuccess();
}

TEST(FormatterBlocks, InputCutsTheRasterAndFillsTheRowsBelowThePicture) {
    for (const Family& family : AllFamilies()) {
        for (const Blocks* blocks : {&kDefault, &kCrFirst, &kAlternating, &kRgb}) {
            if (blocks == &kRgb && !family.rgb) continue;
            for (const Structure structure :
                 {Structure::Progressive, Structure::Field1ThenField2, Structure::OddThenEvenLines}) {
                for (const int lines : {16, 12, 6}) {
                    FormatterInfo_t info = BlockInfo(family, *blocks, lines, structure);
                    // The vector classes of an RGB codec always deliver 10 bits.
                    const int scale = blocks == &kRgb ? 4 : 1;
                    if (blocks == &kRgb) info.bitDepth = 10, info.lumaMax = 1023;
                    const Picture picture = Pattern(family, kWidth, lines, lines);
                    // The start value is what rows below the picture must hold: 127, the signed
                    // form of code 255, or 511 at 10 bits. ForEachSample then overwrites only the
                    // samples that the picture has.
                    std::vector<double> expected(kCount * blocks->count * 64, 128 * scale - 1);
                    // Code 100 becomes -28, or -112 where the samples have 10 bits.
                    ForEachSample(*blocks, picture, FrameRows,
                                  [&](int i, double code) { expected[i] = (code - 128) * scale; });
                    EXPECT_TRUE(
                        Near(ReadRun(family, info, picture, blocks->count * 64), expected, Tolerance(family) * scale))
                        << family << ", layout " << CodeOf(blocks->layout) << ", structure " << CodeOf(structure)
                        << ", " << lines;
                }
            }
        }
    }
}

// The shapes with fewer than eight blocks: for each block, the plane and the place of the sample in row r, column c.
struct ShapeCase {
    const char* name;
    Chroma chroma;
    BlockLayout layout;
    bool square;
    // Pixels from one macroblock to the next. `left` in the functions below is a multiple of it.
    int advance;
    std::vector<std::function<double(const Picture&, int left, int r, int c)>> blocks;
};

auto LumaAt(int x, int y) {
    return [=](const Picture& picture, int left, int r, int c) { return picture.y.At(left + x + c, y + r); };
}

// `place(r, c)` gives the pair and the line.
auto ChromaAt(Plane Picture::*plane, const std::function<std::array<int, 2>(int, int)>& place) {
    // The capture copies `place`, so a temporary such as pairsFrom(0) may be gone when the
    // function is called. `left` counts pixels and a chroma pair covers two of them, hence the
    // half.
    return [=](const Picture& picture, int left, int r, int c) {
        return (picture.*plane).At(left / 2 + place(r, c)[0], place(r, c)[1]);
    };
}

TEST(FormatterBlocks, InputServesTheShapesWithFewerBlocks) {
    using Place = std::array<int, 2>;
    const auto straight = [](int r, int c) { return Place{c, r}; };
    // Takes every second pair, so eight columns span the 32 pixels of the macroblock.
    const auto wide = [](int r, int c) { return Place{2 * c, r}; };
    const auto square = [](int r, int c) { return Place{c % 4 * 2, r + c / 4 * 8}; };
    const auto pairsFrom = [](int line) { return [=](int r, int c) { return Place{c, line + r / 2 * 4 + r % 2}; }; };
    const auto cb = &Picture::cb;
    const auto cr = &Picture::cr;
    const ShapeCase cases[] = {
        {"half",
         Chroma::Chroma422,
         BlockLayout::HalfCrFirst,
         false,
         16,
         {LumaAt(0, 0), LumaAt(8, 0), ChromaAt(cr, straight), ChromaAt(cb, straight)}},
        {"4:2:0",
         Chroma::Chroma420LineAlternate,
         BlockLayout::CrFirst,
         false,
         16,
         {LumaAt(0, 0), LumaAt(8, 0), LumaAt(0, 8), LumaAt(8, 8), ChromaAt(cr, pairsFrom(0)),
          ChromaAt(cb, pairsFrom(2))}},
        {"wide 4:1:1",
         Chroma::Chroma411,
         BlockLayout::CrFirst,
         false,
         32,
         {LumaAt(0, 0), LumaAt(8, 0), LumaAt(16, 0), LumaAt(24, 0), ChromaAt(cr, wide), ChromaAt(cb, wide)}},
        {"square 4:1:1",
         Chroma::Chroma411,
         BlockLayout::CrFirst,
         true,
         32,
         {LumaAt(0, 0), LumaAt(8, 0), LumaAt(0, 8), LumaAt(8, 8), ChromaAt(cr, square), ChromaAt(cb, square)}},
    };
    for (const Family& family : AllFamilies()) {
        // Each case is copied because the Word10_6 branch swaps blocks in it, which must not carry
        // over to the next family.
        for (ShapeCase test : cases) {
            const int count = static_cast<int>(test.blocks.size());
            if (count == 6 && family.type == Type::Float) continue;
            FormatterInfo_t info = family.Info(kCount * test.advance, 16);
            info.chromaFormat = test.chroma;
            info.blockLayout = test.layout;
            // This type is tested with Cb ahead of Cr in the six-block shapes, so the layout and
            // the expected blocks change together.
            if (count == 6 && family.type == Type::Word10_6) {
                info.blockLayout = BlockLayout::Alternating;
                std::swap(test.blocks[4], test.blocks[5]);
                if (family.plain && !family.rgb && test.advance == 16) info.chromaFormat = Chroma::Chroma420;
            }
            const Picture picture = Pattern(family, info.width, 16, 16);
            std::vector<double> expected(kCount * count * 64);
            // Splits the index the other way round: i / 64 % count is the block within the
            // macroblock, i / 64 / count the macroblock, and the rest gives row and column.
            for (int i = 0; i < kCount * count * 64; ++i)
                expected[i] =
                    test.blocks[i / 64 % count](picture, i / 64 / count * test.advance, i % 64 / 8, i % 8) - 128;
            InputPictureInfo_t call;
            call.macroblockShape = test.square;
            EXPECT_TRUE(Near(ReadRun(family, info, picture, count * 64, call), expected, Tolerance(family)))
                << family << ", " << test.name;
        }
    }
}

// Samples outside the picture keep level 0. Code 100 becomes 6400, and the six bits below the code
// hold fractions of it.
std::vector<uint16_t> Levels(const Blocks& blocks, const Picture& picture, const std::function<int(int)>& lineOf) {
    std::vector<uint16_t> levels(picture.y.width / 16 * blocks.count * 64);
    ForEachSample(blocks, picture, lineOf, [&](int i, double code) { levels[i] = static_cast<uint16_t>(code * 64); });
    return levels;
}

// Takes the levels and the record by value, so the caller's data can serve for several rasters.
// Output reads its pitch from linePitch2, where ReadRun sets linePitch.
void WriteRun(const Family& family, FormatterInfo_t info, std::vector<uint16_t> levels, MacroblockFormatRecord record,
              Raster& raster, int count = kCount) {
    info.linePitch2 = raster.Pitch();
    record.planes = {raster.LowBits(FirstStoredLine(raster)), raster.Line(FirstStoredLine(raster))};
    const auto formatter = family.Output(info, false, info.blockLayout == BlockLayout::Rgb);
    EXPECT_EQ(formatter->FormatMacroblock(levels.data(), record.planes.highBits, count, record), kFormatOk);
}

TEST(FormatterBlocks, OutputPutsEveryRowInItsPlaceAndWritesNothingElse) {
    for (const Family& family : AllFamilies()) {
        for (const Blocks* blocks : {&kDefault, &kAlternating, &kRgb}) {
            for (const Structure structure :
                 {Structure::InterleavedField2Top, Structure::EvenThenOddLines, Structure::Field2ThenField1}) {
                // With 8 lines in fields, rows 0 to 3 hold the even lines and rows 8 to 11 the odd
                // ones, so the picture ends within both halves of the macroblock.
                for (const auto& [lines, fields] :
                     {std::pair{16, false}, {16, true}, {12, false}, {6, false}, {8, true}}) {
                    SCOPED_TRACE(testing::Message()
                                 << family << ", layout " << CodeOf(blocks->layout) << ", structure "
                                 << CodeOf(structure) << ", " << lines << " lines, fields " << fields);
                    const FormatterInfo_t info = BlockInfo(family, *blocks, lines, structure);
                    // RGB blocks take all three components from the luma plane, so the pattern is
                    // made as for an RGB family even when the raster is YUV.
                    const Picture picture = Pattern({family.type, family.rgb || blocks == &kRgb}, kWidth, lines, lines);
                    MacroblockFormatRecord record;
                    record.lastRow = true;
                    record.fieldMacroblock = fields;
                    Raster raster(family, info, 5);
                    Raster twin(family, info, 5, 0x5A);
                    // Both rasters get the same run and differ only in their last constructor
                    // argument, which gives the final check something to compare outside the
                    // picture.
                    for (Raster* target : {&raster, &twin})
                        WriteRun(family, info, Levels(*blocks, picture, fields ? FieldRows : FrameRows), record,
                                 *target);
                    EXPECT_TRUE(Near(raster.Get(), picture, Tolerance(family)));
                    EXPECT_TRUE(raster.HoldsOnlyThePictureOf(twin));
                }
            }
        }
    }
}

// One macroblock into a raster of its own: for each line, and each 16 pixels of it, the block row that goes there.
TEST(FormatterBlocks, OutputServesSingleFieldsAndWideMacroblocks) {
    struct Case {
        Structure structure;
        bool plain, frameLayout, fields, sideBySide;
        int width;
        std::vector<int> rows;
        std::optional<Type> only = std::nullopt;
    };
    using enum DF_BufferFieldOrder_t;
    const Case cases[] = {
        {Field1Only, true, true, false, false, 16, {0, 2, 4, 6, 8, 10, 12, 14}},
        {OddLinesOnly, false, true, false, false, 16, {1, 3, 5, 7, 9, 11, 13, 15}},
        {Field2Only, true, false, false, false, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {EvenLinesOnly, false, true, true, false, 16, {0, 1, 2, 3, 4, 5, 6, 7}},
        {Field2Only, true, true, true, false, 16, {8, 9, 10, 11, 12, 13, 14, 15}},
        {Progressive, true, true, false, true, 32, {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15}},
        {Progressive, true, true, true, true, 16, {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15}},
        // Only the vector V210 class keeps the two fields of a wide field macroblock on lines of their own.
        {Progressive,
         false,
         true,
         true,
         true,
         32,
         {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15},
         Type::Split2_8},
        {Progressive, false, true, true, true, 16, {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15}, Type::V210},
    };
    for (const Type type : {Type::Split2_8, Type::V210}) {
        for (const Case& test : cases) {
            if (test.only && *test.only != type) continue;
            const Family family{type, false, test.plain};
            const Picture source = Pattern(family, 16, 16, 16);
            // The height follows from the list: 16 entries make 16 lines at width 16 but 8 lines
            // at width 32.
            FormatterInfo_t info = family.Info(test.width, static_cast<int>(test.rows.size()) * 16 / test.width);
            info.pictureStructure = test.structure;
            info.frameLayout = test.frameLayout;
            MacroblockFormatRecord record;
            record.fieldMacroblock = test.fields;
            record.sideBySide = test.sideBySide;
            Raster raster(family, info);
            WriteRun(family, info, Levels(kDefault, source, FrameRows), record, raster, 1);

            const auto placed = [&](const Plane& plane) {
                return Plane(plane.width * test.width / 16, info.lines, [&](int x, int line) {
                    return plane.At(x % plane.width, test.rows[line * test.width / 16 + x / plane.width]);
                });
            };
            EXPECT_TRUE(Near(raster.Get(), {placed(source.y), placed(source.cb), placed(source.cr)}, 0))
                << family << ", case " << &test - cases;
        }
    }
}

// A reduced block is a small square at the start of its block; a field's block holds a second one for its odd lines.
TEST(FormatterBlocks, OutputServesReducedMacroblocks) {
    for (const Family& family : AllFamilies()) {
        if (!family.plain && (family.rgb || family.type != Type::Byte)) continue;
        for (const int side : {4, 2}) {
            for (const bool fields : {false, true}) {
                const Picture picture = Pattern(family, kCount * 2 * side, 2 * side, 2 * side);
                std::vector<uint16_t> levels(kCount * 512);
                const auto cut = [&](const Plane& plane, int firstBlock, int across) {
                    for (int line = 0; line < plane.rows; ++line) {
                        // A frame macroblock splits its lines between upper and lower blocks. For
                        // a field macroblock the test puts all lines into the lower blocks.
                        const int half = fields ? 1 : line / side;
                        const int offset = fields ? line / 2 * side + line % 2 * 4 * side : line % side * side;
                        for (int x = 0; x < plane.width; ++x)
                            levels[(x / (side * across) * 8 + firstBlock + half * across + x / side % across) * 64 +
                                   offset + x % side] = static_cast<uint16_t>(plane.At(x, line) * 64);
                    }
                };
                cut(picture.y, 0, 2);
                cut(picture.cb, 4, 1);
                cut(picture.cr, 6, 1);

                FormatterInfo_t info = BlockInfo(family, kDefault, 16, Structure::Field2Only);
                // Side 4 is resolution 2 and side 2 is resolution 4.
                info.resolution = static_cast<DF_Resolution_t>(8 / side);
                MacroblockFormatRecord record;
                record.fieldMacroblock = fields;
                // The raster has the reduced size, while `info` still describes the full
                // macroblocks.
                Raster raster(family, family.Info(picture.y.width, picture.y.rows));
                WriteRun(family, info, levels, record, raster);
                EXPECT_TRUE(Near(raster.Get(), picture, Tolerance(family)))
                    << family << ", side " << side << ", fields " << fields;
            }
        }
    }
}

TEST(FormatterBlocks, ASingleV210MacroblockStartsWithinAWordAndSparesItsNeighbours) {
    const Family family{Type::V210};
    FormatterInfo_t info = BlockInfo(family, kDefault, 16, Structure::Progressive);
    const Picture picture = Pattern(family, kWidth, 16, 16);
    const std::vector<int16_t> run = ReadRun(family, info, picture, 512);
    std::vector<uint16_t> levels = Levels(kDefault, picture, FrameRows);
    Raster source(family, info);
    source.Put(picture);
    Raster raster(family, info);
    struct Start {
        int macroblock, byte;
        uint32_t bit;
    };
    // A V210 word holds three 10-bit samples, and a macroblock line has 32. Macroblock 1 starts at
    // sample 32, which is word 10, byte 40, bit 20; macroblock 2 at sample 64, word 21, byte 84,
    // bit 10. Macroblock 1 comes last because it shares its first and last words with the other
    // two, whose samples must survive.
    for (const Start start : {Start{2, 84, 10}, {0, 0, 0}, {1, 40, 20}}) {
        MacroblockFormatRecord record;
        record.outputStartPhase = start.bit;
        EXPECT_EQ(family.Output(info)->FormatMacroblock(&levels[start.macroblock * 512], raster.Line(0) + start.byte, 1,
                                                        record),
                  kFormatOk);

        InputPictureInfo_t call;
        call.startPhase = start.bit;
        std::vector<int16_t> samples(512);
        EXPECT_EQ(family.Input(info)->FormatMacroblock(source.Line(0) + start.byte, samples.data(), 1, call),
                  kFormatOk);
        // Read alone from the middle of a word, the macroblock must give the same samples as
        // within the whole run.
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), &run[start.macroblock * 512])) << start.macroblock;
    }
    EXPECT_TRUE(Near(raster.Get(), picture, 0));
}

// The pitch of a V210 raster is whole groups of 48 pixels, 128 bytes here; a macroblock row is 44 bytes of it.
TEST(FormatterBlocks, V210MacroblockRowsLieNoCloserThanWholeGroups) {
    for (const bool rgbCodec : {false, true}) {
        for (const bool plain : {true, false}) {
            for (const auto& [given, pitch] : {std::pair{0u, 128u}, {64u, 128u}, {256u, 256u}}) {
                const Family family{Type::V210, false, plain};
                FormatterInfo_t info = BlockInfo(family, rgbCodec ? kRgb : kDefault, 16, Structure::Progressive);
                if (rgbCodec) info.chromaFormat = Chroma::Chroma422;
                info.linePitch2 = given;
                // The levels must not be 0, so that written words stand out from the zeroed
                // raster.
                std::vector<uint16_t> levels(rgbCodec ? 768 : 512, 0x3FF0);
                std::vector<uint8_t> raster(16 * pitch);
                MacroblockFormatRecord record;
                const auto formatter = family.Output(info, false, rgbCodec);
                ASSERT_EQ(formatter->FormatMacroblock(levels.data(), raster.data(), 1, record), kFormatOk);
                const auto word = [&](uint32_t line, uint32_t byte) {
                    uint32_t value;
                    std::memcpy(&value, &raster[line * pitch + byte], sizeof(value));
                    return value;
                };
                for (uint32_t line = 0; line < 16; ++line) {
                    SCOPED_TRACE(testing::Message()
                                 << family << ", RGB codec " << rgbCodec << ", pitch " << given << ", line " << line);
                    // The first word shows that the line starts at a multiple of the expected
                    // pitch. The word at 44 lies just behind the 32 samples, and the one at 64 is
                    // where the next line would begin if the given pitch of 64 were used as it is.
                    EXPECT_NE(word(line, 0), 0u);
                    EXPECT_EQ(word(line, 44), 0u);
                    EXPECT_EQ(word(line, 64), 0u);
                }
            }
        }
    }
}

TEST(FormatterBlocks, ThePlain2_8ClassMovesThePlanePointersPastTheRun) {
    for (const bool plain : {true, false}) {
        const Family family{Type::Split2_8, false, plain};
        const FormatterInfo_t info = BlockInfo(family, kDefault, 16, Structure::Progressive);
        Raster raster(family, info);
        std::vector<uint16_t> levels(2 * 512);
        MacroblockFormatRecord record;
        record.planes = {raster.LowBits(0), raster.Line(0)};
        ASSERT_EQ(family.Output(info)->FormatMacroblock(levels.data(), raster.Start(), 2, record), kFormatOk);
        // Two macroblocks are 32 pixels with two samples each. Their high bits take 64 bytes, and
        // their low bits, two per sample, take 16.
        EXPECT_EQ(record.planes.highBits - raster.Line(0), plain ? 64 : 0);
        EXPECT_EQ(record.planes.lowBits - raster.LowBits(0), plain ? 16 : 0);
    }
}

TEST(FormatterBlocks, OutputWidensTheChromaOfTheFirstMacroblockOnly) {
    for (const Family& family : YuvFamilies()) {
        FormatterInfo_t info = BlockInfo(family, kCrFirst, 16, Structure::Progressive);
        info.chromaFormat = Chroma::Chroma420LineAlternate;
        // Gives the rows of the upper block one code and those of the lower block 30, so a line
        // from 8 on shows which block it came from.
        const auto upperBlock = [](double code) {
            return Plane(kWidth / 2, 16, [=](int, int row) { return row < 8 ? code : 30; });
        };
        const Picture picture{Pattern(family, kWidth, 16, 16).y, upperBlock(100), upperBlock(200)};
        Raster raster(family, info);
        WriteRun(family, info, Levels(kCrFirst, picture, FrameRows), {}, raster);
        const bool widens = family.type != Type::Word10_6 && family.type != Type::Float;
        EXPECT_NEAR(raster.Get().cb.At(7, 15), widens ? 100 : 30, 0.01) << family;
        EXPECT_NEAR(raster.Get().cr.At(0, 8), widens ? 200 : 30, 0.01) << family;
        EXPECT_NEAR(raster.Get().cr.At(8, 8), 30, 0.01) << family;
    }
}

}  // namespace
}  // namespace conversion::rig
