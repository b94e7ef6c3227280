// write-seeds CORPUS: writes the fuzzers' first inputs into the folders below CORPUS, with the project's own writers.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "tests/Decoder/StreamWriter.h"
#include "tests/H264VidEncode/support/TestEncoder.h"
#include "tests/support/LoadedCodec.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;
using encoder::EntropyMode;
using encoder::FieldCodingMode;

// The name becomes the file name in three corpus folders, so two rows with one name would
// overwrite each other's seeds. The defaults mean plain frames with one slice, one reference and
// no B pictures; a row states only what departs from them.
struct Tools {
    const char* name;
    EntropyMode entropy;
    FieldCodingMode fields = FieldCodingMode::Frames;
    bool mbaff = false;
    int slices = 1;
    int references = 1;
    int bPictures = 0;
};

constexpr Tools kToolSets[] = {
    {.name = "cavlc-slices", .entropy = EntropyMode::Cavlc, .slices = 3},
    {.name = "cabac-references", .entropy = EntropyMode::Cabac, .references = 3, .bPictures = 2},
    {.name = "cavlc-fields", .entropy = EntropyMode::Cavlc, .fields = FieldCodingMode::Fields, .bPictures = 1},
    {.name = "cabac-fields", .entropy = EntropyMode::Cabac, .fields = FieldCodingMode::Fields, .references = 2},
    {.name = "cavlc-mbaff", .entropy = EntropyMode::Cavlc, .mbaff = true, .bPictures = 1},
    {.name = "cabac-mbaff", .entropy = EntropyMode::Cabac, .mbaff = true, .slices = 2, .references = 2, .bPictures = 1},
};

// Grey but for a corner of the generated clip, so that a stream of any size stays small. The two fields are apart in
// time.
Bytes Picture(const host::Clip& corner, int side, int width, int height, int number) {
    // Picture 1 takes its even rows from clip frame 4 and its odd rows from clip frame 6, so
    // motion shows between the fields.
    const Bytes fields[] = {corner.Planar420(4 * number), corner.Planar420(4 * number + 2)};
    Bytes picture(size_t(width) * height * 3 / 2, 128);
    // `from` runs on through the packed corner, while `to` stays at the start of the current
    // plane. At 48x64 the planes start at 0, 3072 and 3840. The corner must fit within the
    // picture, or its rows would spill into the next ones.
    size_t from = 0, to = 0;
    for (const int scale : {1, 2, 2}) {
        for (int y = 0; y < side / scale; ++y, from += side / scale)
            std::copy_n(&fields[y % 2][from], side / scale, &picture[to + y * width / scale]);
        to += width / scale * (height / scale);
    }
    return picture;
}

Bytes EncodeStream(const Tools& tools, int width, int height) {
    constexpr int kSide = 48, kPictures = 5;
    // Built on the first call and shared by the later ones, since making the textures is the
    // costly part. Its side may not exceed the smallest picture encoded, which is 48 wide.
    static const host::Clip corner(kSide, kSide);
    TestEncoder encoder(width, height);
    encoder.SetQuant(34);
    encoder.SetEntropyMode(tools.entropy);
    encoder.SetTransform8x8(tools.entropy == EntropyMode::Cabac);
    encoder.SetFieldCoding(tools.fields);
    encoder.SetMbaff(tools.mbaff);
    encoder.SetSliceCount(tools.slices);
    encoder.SetRefFrameCount(tools.references);
    encoder.SetBFrameCount(tools.bPictures);
    encoder.SetPicStructPresent(tools.mbaff);
    const auto picture = [&](int number) { return Picture(corner, kSide, width, height, number); };
    // The setters are not checked one by one: an error they leave behind is asked for here, before
    // any picture is encoded.
    if (encoder.GetLastError() != kSuccessful || encoder.EncodeClip(kPictures, picture) != kSuccessful)
        throw std::runtime_error(std::string("cannot encode ") + tools.name);
    return encoder.Stream();
}

// The decisions go in front of the stream because a fuzzer draws its choices first and takes the
// rest as data. An existing seed of the same name is replaced.
void Write(const std::filesystem::path& path, std::initializer_list<uint8_t> decisions, ByteSpan stream = {}) {
    create_directories(path.parent_path());
    std::ofstream file;
    // Set before opening, so that a path that cannot be opened throws and ends the program with a
    // message.
    file.exceptions(std::ios::failbit | std::ios::badbit);
    file.open(path, std::ios::binary);
    for (const ByteSpan part : {ByteSpan(decisions), stream})
        file.write(reinterpret_cast<const char*>(part.data()), std::ssize(part));
}

// A unit is taken to begin with a three-byte start code, which puts its header at index 3. The low
// five bits are the type: 0x67 & 31 is 7, a sequence parameter set. The result points into
// `stream`, which must outlive it.
ByteSpan SequenceParameterSetOf(ByteSpan stream) {
    for (const ByteSpan unit : SplitNalUnits(stream))
        if ((unit[3] & 31) == 7) return unit;
    throw std::runtime_error("a stream has no sequence parameter set");
}

void WriteStreams(const std::filesystem::path& corpus) {
    uint8_t way = 0;  // whole samples, chunks and frames in turn
    for (const Tools& tools : kToolSets) {
        // Three by four macroblocks: field and MBAFF coding need an even number of macroblock
        // rows.
        const Bytes tiny = EncodeStream(tools, 48, 64);
        Write(corpus / "DecoderFuzzer" / tools.name, {}, tiny);
        // The leading bytes supply what the rewriter's fuzzer draws before the set, in this order:
        // width, height and shortage.
        Write(corpus / "SpsRewriterFuzzer" / tools.name, {0, 1, 104, 0, 0, 180, 0}, SequenceParameterSetOf(tiny));

        // At 240 lines, a stream that may hold fields needs larger picture-state buffers than its format publishes.
        const bool interlaced = tools.fields == FieldCodingMode::Fields;
        const Bytes stream = tools.mbaff ? EncodeStream(tools, 352, 240) : EncodeStream(tools, 320, 180);
        Write(corpus / "ModuleDecodeFuzzer" / tools.name, {uint8_t(way++ % 3), interlaced}, stream);
    }
}

// The encoder has neither slice groups nor the other kinds of order count.
void WriteScripts(const std::filesystem::path& folder) {
    using script::BitWriter;
    // Indexed by map type, 0 to 6. Each entry writes the number of groups less one, the type, and
    // then the fields that H.264 defines for that type.
    const std::function<void(BitWriter&)> maps[] = {
        [](BitWriter& bits) {
            // Run lengths are stored less one, so the two groups take turns with 2 and 3 map
            // units.
            bits.Ues({1, 0, 1, 2});
        },
        [](BitWriter& bits) {
            bits.Ues({1, 1});
        },
        [](BitWriter& bits) {
            bits.Ues({1, 2, 1, 6});
        },
        [](BitWriter& bits) {
            // Types 3 to 5 write a direction and the change rate less one, here a rate of one map
            // unit per cycle.
            bits.Ues({1, 3}).Flag(false).Ue(0);
        },
        [](BitWriter& bits) {
            bits.Ues({1, 4}).Flag(true).Ue(0);
        },
        [](BitWriter& bits) {
            bits.Ues({1, 5}).Flag(false).Ue(0);
        },
        [](BitWriter& bits) {
            // The 7 is the number of map units less one. Eight group numbers follow, of one bit
            // each as there are only two groups; a picture of another size would not match.
            bits.Ues({1, 6, 7}).Bits(8, 0b0110'1001);
        },
    };
    // With a rate of 1, a change cycle of 3 gives three map units to the first group.
    const std::vector slices = {script::Idr(90).Part(0, 1).With(&script::Slice::changeCycle, 3),
                                script::Predicted(script::P, 1, 2, {script::Skip()}).Part(0, 3)};
    for (int type = 0; type < std::ssize(maps); ++type) {
        const script::Sps sps{.profile = 66, .pocType = type % 3, .offsetsForRef = {2, 4}};
        // The cycle's width follows from the picture: 8 map units at a rate of 1 make 9 possible
        // values, which take 4 bits. The other types have no such field in their slice headers,
        // hence 0.
        const script::Pps pps{.sliceGroups = maps[type], .changeCycleBits = type >= 3 && type <= 5 ? 4 : 0};
        Write(folder / ("slice-groups-" + std::to_string(type)), {}, Stream(sps, pps, slices));
    }
}

// The first decisions are: configure at once, the format's place in the list, the direction, the pixel layout.
void WriteCalls(const std::filesystem::path& folder) {
    // These seeds are decisions alone, without a stream. If the order of the format list changes,
    // the second byte picks another format while the file name stays the same.
    Write(folder / "decode-3470-rgb8", {0, 19, 0, 6});
    Write(folder / "decode-3474-yuv8", {0, 23, 0, 0});
    Write(folder / "decode-3476-v210", {0, 25, 0, 5});
    Write(folder / "encode-3456-yuvfloat", {0, 6, 1, 4});
    Write(folder / "encode-3471-yuv2_8", {0, 20, 1, 3});
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc != 2) throw std::runtime_error("usage: write-seeds CORPUS");
        WriteStreams(argv[1]);
        // Shares a folder with the encoded streams; the slice-groups prefix keeps the names apart.
        WriteScripts(std::filesystem::path(argv[1]) / "DecoderFuzzer");
        WriteCalls(std::filesystem::path(argv[1]) / "ModuleFuzzer");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
