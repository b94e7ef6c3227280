// A host that scrubs holds a field pair to a sample, whatever the second field's marking does to the numbering.
#include "tests/Decoder/StreamWriter.h"
#include "tests/codec/ModuleFixture.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;
using FieldMmco5Scrubbing = ModuleFixture;

// The units of `stream` in samples of as many pictures as `pictures` says, the parameter sets with the first.
std::vector<Bytes> Samples(const Bytes& stream, const std::vector<int>& pictures) {
    std::vector<Bytes> samples(pictures.size());
    size_t sample = 0;
    int left = pictures[0];
    for (const auto& unit : SplitNalUnits(stream)) {
        const int type = unit[3] & 31;
        if (type != 7 && type != 8 && left-- == 0) left = pictures[++sample] - 1;
        samples[sample].insert(samples[sample].end(), unit.begin(), unit.end());
    }
    return samples;
}

TEST_F(FieldMmco5Scrubbing, AFieldPairWhoseSecondFieldResetsTheNumberingIsDecoded) {
    using script::Idr, script::Slice, script::Sps, script::Stream;
    const Sps cif{.profile = 100, .level = 30, .widthInMbs = 22, .heightInMbs = 18, .interlaced = true};
    const struct {
        const char* name;
        std::vector<Slice> slices;
    } kCases[] = {
        {"second field", {Idr(10), script::Ref(1, 8, 30).Top(), script::Ref(1, 9, 40).Bottom().Mmco({5})}},
        {"both fields", {Idr(10), script::Ref(1, 8, 30).Top().Mmco({5}), script::Ref(0, 9, 40).Bottom().Mmco({5})}},
    };
    const host::Format format = Format(kCifFormat);
    for (const auto& [name, slices] : kCases) {
        SCOPED_TRACE(name);
        const std::vector<Bytes> samples = Samples(Stream(cif, {}, slices), {1, 2});
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), samples[0]);
        Bytes idr = decoder.NewState(), pair = decoder.NewState();
        decoder.Decode(samples[0], {}, {}, idr);
        EXPECT_EQ(FailureOf([&] { decoder.Decode(samples[1], idr, {}, pair); }), Failure());
    }
}

}  // namespace
