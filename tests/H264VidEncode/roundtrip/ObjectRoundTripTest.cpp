// Round trips through the encoder object, with its look-ahead, picture scheduling and rate control.
#include <gtest/gtest.h>

#include <functional>

#include "tests/H264VidEncode/roundtrip/RoundTrip.h"
#include "tests/H264VidEncode/support/TestEncoder.h"

namespace encoder::test {
namespace {

using support::FormatClass;
using support::TestEncoder;

// Neither side is a whole number of macroblocks, and the height not one of macroblock pairs either.
constexpr int kWidth = 88;
constexpr int kHeight = 76;
constexpr int kBitRate = 250'000;

struct Session {
    TestEncoder encoder{kWidth, kHeight};
    std::function<void(int index, CH264VidEncDescImpl&)> describe = [](int, CH264VidEncDescImpl&) {};
};

using Option = std::function<void(Session&)>;

template <typename... Values>
Option Set(int (CH264VidEncodeIf::*setter)(Values...), std::type_identity_t<Values>... values) {
    return [=](Session& session) { EXPECT_EQ((session.encoder.*setter)(values...), 0); };
}

Option Plugin(FormatClass format, int bit_rate, int gop_length) {
    return [=](Session& session) { session.encoder.UsePluginSettings(format, bit_rate, gop_length); };
}

void LongTerm(Session& session) {
    session.describe = [](int index, CH264VidEncDescImpl& picture) {
        picture.key_flags = index % 6 < 2 ? kKeyMarked : 0U;
    };
}

void Selection(Session& session) {
    session.describe = [](int index, CH264VidEncDescImpl& picture) { picture.user_byte = index % 5 == 0; };
}

void QpMap(Session& session) {
    session.describe = [](int index, CH264VidEncDescImpl& picture) {
        for (int mb = 0; mb < 64; ++mb)
            picture.macroblock_bytes.push_back(static_cast<int8_t>((mb * 37 + index) % 61 - 20));
    };
}

using Api = CH264VidEncodeIf;
const Option kCabac = Set(&Api::SetEntropyMode, EntropyMode::Cabac);
const Option k8x8 = Set(&Api::SetTransform8x8, true);
const Option kB = Set(&Api::SetBFrameCount, 2);
const Option kThreeRefs = Set(&Api::SetRefFrameCount, 3);
const Option kImplicit = Set(&Api::SetBiPredictionMode, WeightedBipred::Implicit);
const Option kMbaff = Set(&Api::SetMbaff, true);
const Option kFields = Set(&Api::SetFieldCoding, FieldCodingMode::Fields);
const Option kAdaptiveFields = Set(&Api::SetFieldCoding, FieldCodingMode::Adaptive);
const Option kRate = Set(&Api::SetBitRate, kBitRate, 0, 0, 0, false);
const Option kRefresh = Set(&Api::SetIntraRefreshPeriod, 5);
const Option kSei = [](Session& session) {
    for (auto setter : {&Api::SetAccessUnitDelimiters, &Api::SetPicStructPresent, &Api::SetUserDataSei})
        Set(setter, true)(session);
};

struct Configuration {
    std::string name;
    std::vector<Option> options;
};

// clang-format off
const Configuration kConfigurations[] = {
    {"plugin_baseline", {Plugin(FormatClass::Baseline, kBitRate, 15)}},
    {"plugin_low_rate", {Plugin(FormatClass::LowRate, kBitRate / 4, 15)}},
    {"plugin_b_pictures", {Plugin(FormatClass::BPictures, 2 * kBitRate, 12)}},
    {"cabac", {kCabac, kB}},
    {"transform_8x8", {k8x8, kB}},
    {"no_deblocking", {Set(&Api::SetDeblocking, false), kCabac, k8x8}},
    {"fields", {kFields, kB, kRate}},
    {"fields_bottom_first", {kFields, Set(&Api::SetFieldParity, false), kCabac, kB, kThreeRefs, kImplicit}},
    {"adaptive_fields", {kAdaptiveFields, kB, kThreeRefs}},
    {"mbaff", {kMbaff, kB}},
    {"mbaff_cabac", {kMbaff, kCabac, k8x8, kB, kThreeRefs, kImplicit, kRate}},
    {"implicit_weights", {kThreeRefs, kImplicit, Set(&Api::SetBFrameCount, 3)}},
    {"slices_by_count", {Set(&Api::SetSliceCount, 3), kB, kRate}},
    {"slices_by_size", {Set(&Api::SetSliceSize, 600), kB, kRate, Set(&Api::SetMultiThreading, true)}},
    {"long_term", {LongTerm, kThreeRefs, kB, kImplicit}},
    {"reference_selection", {Selection, kThreeRefs, kB}},
    {"intra_refresh", {kRefresh, kRate}},
    {"complexity_0", {Set(&Api::SetComplexityMode, 0), kB, kThreeRefs, kMbaff}},
    {"complexity_1", {Set(&Api::SetComplexityMode, 1), kB, kThreeRefs, k8x8}},
    {"complexity_2", {Set(&Api::SetComplexityMode, 2), kB, kThreeRefs, kFields}},
    {"complexity_3", {Set(&Api::SetComplexityMode, 3), kB, kThreeRefs, kCabac, k8x8, kImplicit}},
    {"complexity_4", {Set(&Api::SetComplexityMode, 4), kB, k8x8}},
    {"qp_0", {Set(&Api::SetQuant, 0), kB}},
    {"qp_51", {Set(&Api::SetQuant, 51), kCabac, k8x8, kB}},
    {"qp_map", {QpMap, kRate, kCabac, Set(&Api::SetChromaQpOffset, -4)}},
    {"starved_buffer", {Set(&Api::SetBitRate, 120'000, 0, 40'000, 0, false), k8x8}},
    {"filler", {Set(&Api::SetBitRate, 5 * kBitRate, 0, 2 * kBitRate, 0, true), kSei, kB}},
    {"second_pass", {Set(&Api::SetMultipassMode, PassMode::BothPasses, nullptr), kRate, kB}},
    {"everything", {kMbaff, kAdaptiveFields, kCabac, k8x8, kB, kThreeRefs, kImplicit, LongTerm, kRefresh, kRate, kSei,
                    Set(&Api::SetSliceCount, 2), Set(&Api::SetMultipassMode, PassMode::BothPasses, nullptr)}},
};
// clang-format on

class ObjectRoundTrip : public testing::TestWithParam<Configuration> {};

TEST_P(ObjectRoundTrip, DecoderArrivesAtTheReconstruction) {
    Session session;
    TestEncoder& encoder = session.encoder;
    encoder.SetIdrFramePeriod(24);
    encoder.SetKeyFramePeriod(12);
    for (const Option& option : GetParam().options) option(session);

    const std::vector<Frame> clip = StressClip(kWidth, kHeight);
    ASSERT_EQ(encoder.Start(), 0);
    for (int index = 0; index < std::ssize(clip); ++index) {
        CH264VidEncDescImpl description;
        session.describe(index, description);
        ASSERT_EQ(encoder.Encode(clip[index].samples, &description), 0) << "frame " << index;
    }
    ASSERT_EQ(encoder.Finish(), 0);

    CodedClip coded{encoder.Stream(), clip};
    for (size_t index = 0; index < clip.size(); ++index)
        coded.reconstruction[index].samples = encoder.Reconstruction(index);
    ExpectRoundTrip(GetParam().name, coded);
}

INSTANTIATE_TEST_SUITE_P(Settings, ObjectRoundTrip, testing::ValuesIn(kConfigurations),
                         [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace encoder::test
