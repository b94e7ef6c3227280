// A host that scrubs holds a field pair to a sample, whatever the second field's marking does to the numbering.
#include "tests/Decoder/StreamWriter.h"
#include "tests/codec/ModuleFixture.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace support;
using FieldMmco5Scrubbing = ModuleFixture;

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
        // The IDR frame with the sets, then both fields in one sample.
        const std::vector<Sample> fields = SplitIntoSamples(Stream(cif, {}, slices));
        ASSERT_EQ(fields.size(), 3u);
        const Bytes pairSample = Concatenate({fields[1], fields[2]});
        host::FrameDecoder decoder(host, plugin.CreateCodec(), format, CodedRaw(format), fields[0].bytes);
        Bytes idr = decoder.NewState(), pair = decoder.NewState();
        decoder.Decode(fields[0].bytes, {}, {}, idr);
        EXPECT_EQ(FailureOf([&] { decoder.Decode(pairSample, idr, {}, pair); }), Failure());
    }
}

}  // namespace
