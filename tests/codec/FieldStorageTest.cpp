// A picture decoded into a raster that stores its fields one after the other shows the same lines, chroma included,
// as the same picture decoded into an interleaved raster.
#include <algorithm>
#include <tuple>

#include "host/DataFormat.h"
#include "host/Host.h"
#include "host/Plugin.h"
#include "interfaces/Attributes.h"
#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;
using host::Bytes;

// Bytes between the two stored fields, which the decoder must leave untouched.
constexpr uint32_t kFieldGap = 64;

class FieldStorage : public ModuleFixture,
                     public testing::WithParamInterface<std::tuple<uint32_t, DF_BufferFieldOrder_t>> {};

// The reference comes from an ordinary interleaved decode. The second decode drives the codec by
// hand, because the field order belongs to the raw format and the gap to the output buffer.
TEST_P(FieldStorage, EachFieldKeepsTheChromaOfItsParity) {
    const auto [id, order] = GetParam();
    const host::Format format = Format(id);
    const std::vector<Sample> samples = Encode(format, Raw(format), MovingClip(format.frame), 1);
    const Bytes interleaved = Play(format, Raw(format), samples).at(0);

    host::RawFormat apart = Raw(format);
    auto& edit = static_cast<host::DataFormat&>(*apart.object);
    edit.BeginEdit();
    Set(edit, DFA_FieldOrder, order);
    edit.EndEdit();
    const size_t pitch = 2 * format.frame.width, half = format.frame.height / 2;
    // Room for both fields and the gap, filled with a marker so that stray writes into the gap
    // show.
    Bytes raster(2 * half * pitch + kFieldGap, 0xA5);
    const Ref<ICodec> codec = plugin.CreateCodec();
    host::Check(*codec, codec->SetInputOutputDataFormats(format.object.get(), apart.object.get()), "setting up");
    const Ref<BufferDescriptor> input = host.NewBuffer(samples[0].bytes.data(), samples[0].bytes.size());
    Set(*input, BDA_Status, BD_BufferStatus_t::WholeSample);
    const Ref<BufferDescriptor> output = host.NewBuffer(raster.data(), raster.size());
    Set(*output, BDA_FieldGap, kFieldGap);
    host::Check(*codec, codec->ProcessBuffers(input.get(), output.get()), "decoding");
    // The first call may return before the picture is out. Empty input marked as end of stream
    // then drains the decoder into the same output buffer.
    while (GetOr(*output, BDA_Status) != BD_BufferStatus_t::PictureReady) {
        host::Describe(*input, nullptr, 0);
        Set(*input, BDA_Status, BD_BufferStatus_t::EndOfStream);
        host::Check(*codec, codec->ProcessBuffers(input.get(), output.get()), "decoding");
    }

    const bool oddLinesFirst =
        order == DF_BufferFieldOrder_t::Field2ThenField1 || order == DF_BufferFieldOrder_t::OddThenEvenLines;
    int wrongLines = 0;
    for (size_t y = 0; y < 2 * half; ++y) {
        const size_t region = (y % 2 == 1) != oddLinesFirst ? 1 : 0;
        const uint8_t* line = &raster[region * (half * pitch + kFieldGap) + y / 2 * pitch];
        // Whole lines are compared, so chroma taken from the wrong field counts as well as
        // misplaced luma.
        wrongLines += !std::equal(line, line + pitch, &interleaved[y * pitch]);
    }
    EXPECT_EQ(wrongLines, 0);
    // The gap starts right after the first field's last line.
    EXPECT_TRUE(
        std::all_of(&raster[half * pitch], &raster[half * pitch + kFieldGap], [](uint8_t b) { return b == 0xA5; }));
}

// Both ways of naming the field order are tried, each with either field first.
INSTANTIATE_TEST_SUITE_P(Module, FieldStorage,
                         testing::Values(std::tuple{3452u, DF_BufferFieldOrder_t::Field1ThenField2},
                                         std::tuple{3452u, DF_BufferFieldOrder_t::Field2ThenField1},
                                         std::tuple{3463u, DF_BufferFieldOrder_t::EvenThenOddLines},
                                         std::tuple{3463u, DF_BufferFieldOrder_t::OddThenEvenLines}));

}  // namespace
