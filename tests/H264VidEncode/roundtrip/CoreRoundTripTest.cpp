#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "H264VidEncode/src/core/CodingTools.h"
#include "H264VidEncode/src/macroblock/RateDistortion.h"
#include "tests/H264VidEncode/roundtrip/CoreDriver.h"

namespace encoder::test {
namespace {

using Option = std::function<void(CoreSetup&)>;
using FrameHook = decltype(CoreSetup::before_frame);

Option EachFrame(const FrameHook& hook) {
    return [hook](CoreSetup& s) {
        s.before_frame = [hook, earlier = s.before_frame](int index, PICTURE_REQUEST& request,
                                                          H264_ENCODER_INSTANCE* core) {
            if (earlier) earlier(index, request, core);
            hook(index, request, core);
        };
    };
}

void Cabac(CoreSetup& s) { s.params.entropy_mode = EntropyMode::Cabac; }
void BPictures(CoreSetup& s) { s.b_run = 2; }
void Transform8x8(CoreSetup& s) { s.params.transform_8x8 = true; }
void ImplicitWeights(CoreSetup& s) { s.params.weighted_bipred_idc = WeightedBipred::Implicit; }
void Mbaff(CoreSetup& s) { s.params.mbaff = true; }
void RandomPairs(CoreSetup& s) { s.request.tool_mask |= kToolLookaheadFieldDecision; }
void SimpleHeaders(CoreSetup& s) { s.simple_headers = true; }
void NoiseReduction(CoreSetup& s) { s.request.noise_reduction_on = true; }
void VaryingQp(CoreSetup& s) { s.rate = {150'000, 150'000, 1'000'000, 1'000'000}; }

void IntraRefresh(CoreSetup& s) {
    s.params.intra_refresh_period = 4;
    s.params.constrained_intra_pred = true;
}

Option Qp(int qp) {
    return [=](CoreSetup& s) { s.qp = qp; };
}
Option ChromaOffset(int offset) {
    return [=](CoreSetup& s) { s.params.chroma_qp_offset = offset; };
}
Option Slices(int count) {
    return [=](CoreSetup& s) { s.request.slice_count = count; };
}
Option SliceSize(int bytes) {
    return [=](CoreSetup& s) { s.params.slice_size = bytes; };
}
Option Tools(uint32_t mask) {
    return [=](CoreSetup& s) { s.request.tool_mask |= mask; };
}
Option IdrPeriod(int period) {
    return [=](CoreSetup& s) { s.idr_period = period; };
}
Option Deblocking(DeblockingMode mode) {
    return [=](CoreSetup& s) { s.request.deblocking = mode; };
}

Option References(int count) {
    return [=](CoreSetup& s) { s.request.reference_limit = s.params.ref_frame_count = count; };
}

Option Fields(PictureStructure first) {
    return [=](CoreSetup& s) {
        s.params.field_coding = true;
        s.request.structure = first;
    };
}

// With runs of two B pictures, every kind of picture meets every kind of co-located picture.
void FramesAndFields(CoreSetup& s) {
    s.params.field_coding = true;
    EachFrame([](int index, PICTURE_REQUEST& request, H264_ENCODER_INSTANCE*) {
        request.structure = static_cast<PictureStructure>(index * index / 5 % kPictureStructures);
    })(s);
}

const Option kVaryingOffsets = EachFrame([](int index, PICTURE_REQUEST&, H264_ENCODER_INSTANCE* core) {
    const DeblockingOffsets offsets{index % 13 - 6, 6 - index * 5 % 13};
    EXPECT_EQ(H264EncSetParameter(kParamDeblockingOffsets, &offsets, core), 0);
});

const Option kLongTerm =
    EachFrame([](int index, PICTURE_REQUEST& request, H264_ENCODER_INSTANCE*) { request.long_term = index % 4 == 0; });

const Option kReferenceB = EachFrame([](int index, PICTURE_REQUEST& request, H264_ENCODER_INSTANCE*) {
    if (request.type == PictureType::B && index % 2 == 0) request.kind = ReferenceKind::Reference;
});

// Marks the picture coded last as wanted, unwanted or neither, and now and then drops all but the wanted ones.
const Option kSelection = EachFrame([](int index, PICTURE_REQUEST& request, H264_ENCODER_INSTANCE* core) {
    const ReferenceMark mark{request.picture_key - 1, static_cast<int8_t>(index % 3 - 1)};
    H264EncSetParameter(kParamReferenceMark, &mark, core);
    request.select_references = index % 8 == 7;
});

// Keeps the first picture beside the latest one, for longer than frame_num can count.
const Option kKeepFirst = EachFrame([](int, PICTURE_REQUEST& request, H264_ENCODER_INSTANCE* core) {
    const ReferenceMark mark{0, 1};
    H264EncSetParameter(kParamReferenceMark, &mark, core);
    request.select_references = true;
});

// Decides among three shapes by coding each on trial.
void EncodePByCost(SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder) {
    ME_PARTITION_RESULTS results;
    load_neighbour_motion(work, 0);
    me_search_16x16(slice, work, coder, 0, results);
    me_search_shape<k8x8>(work, results);
    results.split_type.fill(k8x8);
    me_search_shape<k16x8>(work, results);
    const auto cost = [&](BlockSize shape) { return rdo_encode_mb_p(slice, work, {shape, std::nullopt}, results); };
    const auto [least, best] =
        std::min({std::pair(cost(k16x16), k16x16), std::pair(cost(k8x8), k8x8), std::pair(cost(k16x8), k16x8)});
    EXPECT_EQ(cost(best), least) << "a trial must leave nothing behind";
}

void EncodeIAndCost(SLICE_CONTEXT& slice, MB_WORK_RECORD& work, const PICTURE_CODER& coder) {
    encode_mb_i(slice, work, coder);
    EXPECT_EQ(rdo_encode_mb_i(slice, work), rdo_encode_mb_i(slice, work));
}

const Option kRateDistortion = EachFrame([](int, PICTURE_REQUEST&, H264_ENCODER_INSTANCE* core) {
    core->coder->mb_encoders = {EncodePByCost, encode_mb_b, EncodeIAndCost};
});

constexpr auto kTop = PictureStructure::TopField;
constexpr auto kBottom = PictureStructure::BottomField;

CoreSetup With(const std::vector<Option>& options) {
    CoreSetup setup;
    setup.params.profile_idc = kProfileHigh;
    setup.params.level_idc = 30;
    setup.request.reference_limit = 1;
    for (const Option& option : options) option(setup);
    return setup;
}

const std::vector<Frame>& SmallClip() {
    static const std::vector<Frame> clip = StressClip(80, 64);
    return clip;
}

struct Configuration {
    std::string name;
    std::vector<Option> options;
};

// clang-format off
const Configuration kConfigurations[] = {
    {"cavlc", {Deblocking(DeblockingMode::Off), BPictures}},
    {"cavlc_qp0", {Qp(0), BPictures, Transform8x8, ChromaOffset(-12)}},
    {"cavlc_qp51", {Qp(51), BPictures, Transform8x8, ChromaOffset(12)}},
    {"cavlc_varying_qp", {VaryingQp, BPictures, Transform8x8, References(2)}},
    {"cabac_qp0", {Cabac, Qp(0), BPictures, Transform8x8}},
    {"cabac_varying_qp", {Cabac, VaryingQp, BPictures, Transform8x8, References(3), ImplicitWeights}},
    {"only_idr", {IdrPeriod(1), Qp(32)}},
    {"simple_headers", {SimpleHeaders, References(16), IdrPeriod(100), Tools(kToolLookaheadReference)}},
    {"simple_headers_b", {SimpleHeaders, BPictures, IdrPeriod(100)}},
    {"deblocking_offsets", {kVaryingOffsets, Qp(34), BPictures, ChromaOffset(5), Slices(3)}},
    {"deblocking_within_slices", {Deblocking(DeblockingMode::WithinSlices), Qp(36), SliceSize(400), BPictures}},
    {"more_slices_than_rows", {Slices(64), Cabac, BPictures}},
    {"sized_slices_cavlc", {SliceSize(600), VaryingQp, IntraRefresh}},
    {"sized_slices_cabac", {SliceSize(600), VaryingQp, Cabac, BPictures}},
    {"reference_b", {kReferenceB, BPictures, References(3), ImplicitWeights, Qp(30)}},
    {"long_term", {kLongTerm, BPictures, References(3), ImplicitWeights}},
    {"selection", {kSelection, References(5), Cabac}},
    {"selection_past_frame_num", {kKeepFirst, SimpleHeaders, References(3), IdrPeriod(100)}},
    {"rate_distortion", {kRateDistortion, Cabac, Transform8x8, References(2), VaryingQp, IdrPeriod(5)}},
    {"noise_reduction", {NoiseReduction, Transform8x8, BPictures, Slices(2)}},
    {"exhaustive_tools", {Tools(kToolAllIntra4x4Modes | kToolAllIntra8x8Modes | kToolAlwaysSearchHalves), Transform8x8, BPictures}},
    {"no_intra_sizes", {Tools(kToolNoIntra4x4 | kToolNoIntra16x16), BPictures}},
    {"fields_cavlc", {Fields(kTop), BPictures, References(2), Transform8x8, Qp(30)}},
    {"fields_cabac", {Fields(kBottom), Cabac, BPictures, References(2), Transform8x8, ImplicitWeights, VaryingQp}},
    {"fields_long_term", {Fields(kTop), kLongTerm, kReferenceB, BPictures, References(3), ImplicitWeights}},
    {"frames_and_fields", {FramesAndFields, BPictures, References(3), ImplicitWeights, Qp(32)}},
    {"mbaff_cavlc", {Mbaff, BPictures, Qp(30)}},
    {"mbaff_cabac", {Mbaff, Cabac, BPictures, References(2), Transform8x8, Qp(30)}},
    {"mbaff_mixed_cavlc", {Mbaff, RandomPairs, BPictures, References(2), Transform8x8, VaryingQp, IntraRefresh}},
    {"mbaff_mixed_cabac", {Mbaff, RandomPairs, Cabac, BPictures, References(3), ImplicitWeights, Transform8x8, Qp(38)}},
    {"mbaff_sized_slices", {Mbaff, RandomPairs, Cabac, SliceSize(1200), Deblocking(DeblockingMode::WithinSlices), BPictures}},
    {"everything", {Mbaff, RandomPairs, FramesAndFields, Cabac, Transform8x8, BPictures, kReferenceB, kLongTerm, References(4),
                    ImplicitWeights, VaryingQp, Slices(2), IntraRefresh, kVaryingOffsets, NoiseReduction}},
};
// clang-format on

class CoreRoundTrip : public testing::TestWithParam<Configuration> {};

TEST_P(CoreRoundTrip, DecoderArrivesAtTheReconstruction) {
    ExpectRoundTrip("core_" + GetParam().name, EncodeWithCore(With(GetParam().options), SmallClip()));
}

INSTANTIATE_TEST_SUITE_P(Tools, CoreRoundTrip, testing::ValuesIn(kConfigurations),
                         [](const auto& instance) { return instance.param.name; });

std::set<int> Range(int count, std::set<int> more = {}) {
    for (int value = 0; value < count; ++value) more.insert(value);
    return more;
}

// The types that occurred, by SliceType.
struct Census {
    static constexpr int kSkipped = -1;

    void count(const PICTURE_CODER& coder) {
        const SliceType slice_type = coder.slice.slice_type;
        for (const MACROBLOCK_RECORD& mb : coder.mb_records) {
            mb_types[slice_type].insert(mb.mb_coded ? mb.mb_type : kSkipped);
            const bool is_split = slice_type == SliceType::B ? mb.mb_type == kMbB8x8 : mb.mb_type == kMbP8x8Ref0;
            if (is_split) sub_mb_types[slice_type].insert(mb.sub_mb_type.begin(), mb.sub_mb_type.end());
        }
    }

    std::map<SliceType, std::set<int>> mb_types;
    std::map<SliceType, std::set<int>> sub_mb_types;
};

TEST(CoreRoundTripCoverage, EveryMacroblockTypeOccurs) {
    const std::vector<Frame> clip = StressClip(176, 144);
    for (const bool all_tools : {false, true}) {
        CoreSetup setup = all_tools ? With({Cabac, Transform8x8, References(2), BPictures, Qp(16)})
                                    : With({Deblocking(DeblockingMode::Off), BPictures, Qp(16)});
        Census census;
        setup.after_slice = [&](const NAL_UNIT_BUFFER&, const PICTURE_CODER& coder) { census.count(coder); };
        ExpectRoundTrip(all_tools ? "core_all_types_cabac" : "core_all_types_cavlc", EncodeWithCore(setup, clip));

        std::set<int> types = {kMbI4x4, kMbI16x16};
        if (all_tools) types.insert(kMbI8x8);
        EXPECT_EQ(census.mb_types[SliceType::I], types);
        types.insert(Census::kSkipped);
        EXPECT_EQ(census.mb_types[SliceType::B], Range(kMbB8x8 + 1, types));
        EXPECT_EQ(census.sub_mb_types[SliceType::B], Range(13));
        types = Range(kMbP8x8Ref0 + 1, types);
        if (!all_tools) types.erase(kMbP8x8);  // takes a second reference
        EXPECT_EQ(census.mb_types[SliceType::P], types);
        EXPECT_EQ(census.sub_mb_types[SliceType::P], Range(4));
    }
}

bool HaveSameSamples(const CodedClip& a, const CodedClip& b) {
    return std::equal(a.reconstruction.begin(), a.reconstruction.end(), b.reconstruction.begin(),
                      b.reconstruction.end(), [](const Frame& x, const Frame& y) { return x.samples == y.samples; });
}

TEST(CoreStreams, CabacCodesTheSamePicturesInFewerBytes) {
    const CodedClip cavlc = EncodeWithCore(With({BPictures, Transform8x8}), SmallClip());
    const CodedClip cabac = EncodeWithCore(With({BPictures, Transform8x8, Cabac}), SmallClip());
    EXPECT_TRUE(HaveSameSamples(cavlc, cabac));
    EXPECT_LT(cabac.stream.size(), cavlc.stream.size());
}

TEST(CoreStreams, NeitherKernelsNorWorkersChangeAByte) {
    CoreSetup setup =
        With({Mbaff, FramesAndFields, Transform8x8, BPictures, References(2), ImplicitWeights, VaryingQp});
    const CodedClip usual = EncodeWithCore(setup, SmallClip());
    setup.params.cpu_mask = 0;
    setup.params.multi_threading = true;
    setup.params.worker_count = 5;
    EXPECT_TRUE(EncodeWithCore(setup, SmallClip()).stream == usual.stream);
}

TEST(CoreStreams, SlicesKeepToTheirSizeAndFillIt) {
    constexpr size_t kSize = 500;
    for (const Option& entropy : {Tools(0), Option(Cabac)}) {
        CoreSetup setup = With({entropy, SliceSize(kSize), Qp(28), BPictures});
        size_t largest = 0;
        setup.after_slice = [&](const NAL_UNIT_BUFFER&, const PICTURE_CODER& coder) {
            largest = std::max(largest, bs_bytes_written(coder.slice.entropy.slice_writer));
        };
        EncodeWithCore(setup, SmallClip());
        EXPECT_THAT(largest, testing::AllOf(testing::Le(kSize), testing::Gt(kSize - 16)));
    }
}

TEST(CoreStreams, AKeptReferenceExpiresBeforeItsFrameNumReturns) {
    CoreSetup setup = With({kKeepFirst, SimpleHeaders, References(3)});
    std::string list_sizes;
    setup.after_slice = [&](const NAL_UNIT_BUFFER&, const PICTURE_CODER& coder) {
        list_sizes += std::to_string(coder.ref_set(PictureStructure::Frame).lists[0].size());
    };
    EncodeWithCore(setup, std::vector(18, Frame(16, 16)));
    EXPECT_EQ(list_sizes, "01" + std::string(14, '2') + "11");
}

TEST(CoreStreams, RowsAreSharedOutAmongTheSlices) {
    CoreSetup setup = With({Slices(4)});
    std::vector<int> rows;
    setup.after_slice = [&](const NAL_UNIT_BUFFER& unit, const PICTURE_CODER&) {
        rows.push_back(unit.statistics.intra_mbs);
    };
    EncodeWithCore(setup, {Frame(kMbSize, 45 * kMbSize)});
    EXPECT_THAT(rows, testing::ElementsAre(11, 11, 11, 12));
}

TEST(CoreStreams, RefreshReachesEveryMacroblockOncePerPeriod) {
    CoreSetup setup = With({IntraRefresh, SliceSize(24)});
    std::vector<int> refreshes(16);
    setup.after_slice = [&](const NAL_UNIT_BUFFER& unit, const PICTURE_CODER& coder) {
        if (!unit.statistics.ends_picture || coder.picture.type != PictureType::P) return;
        for (size_t i = 0; i < refreshes.size(); ++i) refreshes[i] += coder.mb_records[i].is_intra();
    };
    EncodeWithCore(setup, std::vector(1 + 2 * setup.params.intra_refresh_period, Frame(64, 64)));
    EXPECT_THAT(refreshes, testing::Each(2));
}

}  // namespace
}  // namespace encoder::test
