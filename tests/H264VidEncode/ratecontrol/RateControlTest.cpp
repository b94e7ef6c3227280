// Rate control on its own, against pictures whose size is simply their cost over their qscale.
#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "H264VidEncode/src/core/CodingTools.h"
#include "H264VidEncode/src/ratecontrol/RateControl.h"
#include "common/ErrorCodes.h"

namespace encoder {
namespace {

using testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

// Stands in for the encoder around one rate control object, with a single slice per picture. A
// picture is Begin, optionally CodeMacroblocks, then End with the bits spent. Tests change request
// and lookahead between pictures, and Begin passes both on.
class ModelCoder {
public:
    ModelCoder(int macroblocks, ENC_RATE_RECORD rate, PassMode mode = PassMode::SinglePass)
        : rc(ratectrl_create(macroblocks, mode)) {
        ratectrl_set_bitrate(*rc, rate);
        lookahead.macroblocks.resize(macroblocks);
        request.type = PictureType::I;
        // SetCost spreads the cost over the existing macroblocks, so the vector must have its size
        // by now.
        SetCost(500);
    }

    void SetCost(int cost) {
        const int count = static_cast<int>(lookahead.macroblocks.size());
        std::ranges::fill(lookahead.macroblocks, LOWRES_MACROBLOCK{cost, cost, 100, 100});
        lookahead.frame = {cost * count, cost * count};
        lookahead.activity = 100 * count;
    }

    // Announces a run of I pictures that take `bits` at `qp`.
    void ExpectScene(int bits, int qp) {
        // The estimate copies the current picture cost, so that no scaling by cost enters the
        // prediction. A later SetCost would break this match.
        const int cost = lookahead.frame.picture_cost;
        request.rate.key_frame_period = 1;
        request.rate.scene_cut = true;
        request.rate.estimate = {bits, cost, qp, bits, cost, cost, qp};
    }

    // Returns the slice QP.
    int Begin(uint32_t tool_mask = 0) {
        ratectrl_picture_start(*rc, request, lookahead, 0);
        // The slice spans the whole picture, which for a field means the macroblocks of that field
        // alone.
        ratectrl_slice_start(*rc, 0, 0, static_cast<int>(lookahead.MacroblocksOf(request.structure).size()) - 1);
        return ratectrl_slice_qp(*rc, 0, request.type == PictureType::I ? SliceType::I : SliceType::P, tool_mask);
    }

    int End(int bits) {
        // inter_mbs is just 0 or 1 here, enough to tell an intra picture from an inter one.
        ratectrl_slice_end(*rc, 0, bits, {.inter_mbs = request.type != PictureType::I});
        return ratectrl_picture_end(*rc, bits);
    }

    // Codes the macroblocks of the picture that was begun, and returns their bits.
    int CodeMacroblocks(double bits_per_cost) {
        int total = 0;
        mb_qps.clear();
        for (const LOWRES_MACROBLOCK& mb : lookahead.MacroblocksOf(request.structure)) {
            const int qp = ratectrl_mb_qp(*rc, 0, static_cast<int>(mb_qps.size()), mb);
            const int bits =
                qp == kEmergencyQp ? 0 : static_cast<int>(bits_per_cost * mb.intra_cost / std::exp2(qp / 6.0));
            ratectrl_mb_end(*rc, 0, bits);
            mb_qps.push_back(qp);
            total += bits;
        }
        return total;
    }

    RateControlPtr rc;
    PICTURE_REQUEST request;
    LOWRES_RESULT lookahead;
    std::vector<int> mb_qps;
};

// Delivers its records one at a time.
struct Records {
    static void Read(void* self, int32_t* size, uint8_t* buffer) {
        Records& records = *static_cast<Records*>(self);
        *size = -1;
        if (records.next == records.all.size()) return;
        const Bytes& record = records.all[records.next++];
        std::ranges::copy(record, buffer);
        *size = static_cast<int32_t>(record.size());
    }

    std::vector<Bytes> all;
    size_t next = 0;
};

TEST(RateControl, TheBufferReportsOverflowAsStuffingAndUnderflowAsAnError) {
    ModelCoder coder(100, {250'000, 250'000, 100'000, 100'000});  // 10,000 bits arrive with each picture
    // The buffer starts full. 100,000 - 4,000 + 10,000 exceeds it by 6,000, the stuffing. Filler
    // of 6,500 leaves 99,500, which the second picture empties exactly without an error. The next
    // 10,000 bits are then one too few for the third picture.
    coder.Begin();
    EXPECT_EQ(coder.End(4'000), kSuccessful);
    EXPECT_EQ(ratectrl_get_stuffing_bits(*coder.rc), 6'000);
    ratectrl_add_filler(*coder.rc, 6'500);
    EXPECT_EQ(ratectrl_get_stuffing_bits(*coder.rc), 0);
    coder.Begin();
    EXPECT_EQ(coder.End(99'500), kSuccessful);
    coder.Begin();
    EXPECT_EQ(coder.End(10'001), kErrorVbvUnderflow);
}

// 10,000 bits arrive with each picture, and a P picture is expected to take a quarter of the I picture's bits. At one
// QP, a period of 15 thus costs 4.5 I pictures.
TEST(RateControl, ASceneOpensAtTheQpThatFitsItsIPictureIntoTheBudget) {
    struct Case {
        const char* name;
        int period;
        int occupancy;
        int i_bits_at_qp_26;
        int qp;
    };
    constexpr int kFull = 500'000;
    for (const Case& c : {
             Case{"33,333 bits", 15, kFull * 4 / 5, 40'000, 28},
             Case{"a full buffer adds a twentieth: 35,000 bits", 15, kFull, 40'000, 27},
             Case{"no period counts as 50: 39,622 bits", 0, kFull, 40'000, 26},
             Case{"only I pictures: 10,500 bits", 1, kFull, 40'000, 37},
             Case{"three quarters of what lies above 40 ms: 7,500 bits", 15, 20'000, 40'000, 40},
             Case{"the lowest QP", 15, kFull, 400, 11},
             Case{"no estimate", 15, kFull, 0, 51},
         }) {
        ModelCoder coder(100, {250'000, 250'000, kFull, c.occupancy});
        coder.request.rate.key_frame_period = c.period;
        coder.request.rate.scene_cut = true;
        coder.request.rate.estimate = {
            .i_bits = c.i_bits_at_qp_26, .i_qp = 26, .p_bits = c.i_bits_at_qp_26 / 4, .p_qp = 26};
        EXPECT_EQ(coder.Begin(), c.qp) << c.name;
    }
}

TEST(RateControl, APictureFarLargerThanPlannedIsStoppedBeforeTheBufferRunsDry) {
    // The second case overflows 32 bits in the projection.
    for (const auto& [macroblocks, rate] : {std::pair{400, 200'000}, {8160, 10'000'000}}) {
        ModelCoder coder(macroblocks, {rate, rate, rate, rate});
        coder.ExpectScene(rate / 25, 26);
        const int slice_qp = coder.Begin();
        // Scaled so that the picture would take five times the full buffer if it stayed at the
        // slice QP.
        const double bits_per_cost = 5.0 * rate / (500.0 * macroblocks) * std::exp2(slice_qp / 6.0);
        const int bits = coder.CodeMacroblocks(bits_per_cost);
        // A tenth of the picture at the slice QP would already use half the buffer, so by then the
        // QP must have risen by more than 6.
        EXPECT_GT(coder.mb_qps[macroblocks / 10], slice_qp + 6);
        EXPECT_EQ(coder.End(bits), kSuccessful) << bits;
    }
}

TEST(RateControl, MacroblockQpsFollowActivityUnlessTheCallerKnowsBetter) {
    const auto offsets = [](uint32_t tool_mask, std::span<const int8_t> map) {
        ModelCoder coder(3, {10'000, 10'000, 1'000'000, 1'000'000});
        // The middle macroblock keeps activity 100, which is also the unchanged lookahead.activity
        // divided by 3, and so its expected offset is 0.
        coder.lookahead.macroblocks[0].source_activity = coder.lookahead.macroblocks[0].residual_activity = 1;
        coder.lookahead.macroblocks[2].source_activity = coder.lookahead.macroblocks[2].residual_activity = 400;
        coder.request.rate.qp_offsets = map;
        // 400 bits are what one picture brings at this rate, so the scene opens at the QP of the
        // estimate, 36.
        coder.ExpectScene(10'000 / 25, 36);
        const int qp = coder.Begin(tool_mask);
        // Macroblocks of zero bits keep spending from raising the QPs, which leaves only the
        // offsets under test.
        coder.CodeMacroblocks(0);
        for (int& mb_qp : coder.mb_qps) mb_qp -= qp;
        return std::pair(qp, coder.mb_qps);
    };
    const auto [qp, adapted] = offsets(0, {});
    ASSERT_EQ(qp, 36);
    EXPECT_THAT(adapted, ElementsAre(-15, 0, 8));
    // The map replaces the activity offsets instead of adding to them. 54 is cut to 51, hence 15.
    EXPECT_THAT(offsets(kToolNoActivityAdaptation, {}).second, ElementsAre(0, 0, 0));
    // 36 + 18 is merely too high, and no emergency.
    EXPECT_THAT(offsets(0, std::vector<int8_t>{3, -4, 18}).second, ElementsAre(3, -4, 15));
}

TEST(RateControl, AFirstPassWritesOneRecordForAFieldPairInEitherOrder) {
    for (const PictureStructure first : {PictureStructure::TopField, PictureStructure::BottomField}) {
        ModelCoder coder(100, {250'000, 250'000, 500'000, 500'000}, PassMode::FirstPass);
        coder.request.rate.duration = 1800;
        coder.request.structure = first;
        int qp_sum = coder.Begin();
        coder.End(0x10000);
        // The record waits for the second field, as it describes the frame.
        EXPECT_TRUE(ratectrl_first_pass_record(*coder.rc).empty());
        coder.request.structure = opposite_field(first);
        coder.request.type = PictureType::P;
        qp_sum += coder.Begin();
        coder.End(0x0203);
        const auto record = ratectrl_first_pass_record(*coder.rc);
        // The record starts with its own length, 13. After the mean QP come the bits of both
        // fields, 0x10000 + 0x0203, and the duration 2 * 1800 = 0x0E10, each in four bytes with
        // the lowest first.
        EXPECT_THAT(Bytes(record.begin(), record.end()),
                    ElementsAre(13, 1, 1, 0, qp_sum / 2, 3, 2, 1, 0, 0x10, 0x0E, 0, 0));
    }
}

TEST(RateControl, ASecondPassSavesOnAnEasySceneForAHardOne) {
    constexpr int kRate = 500'000, kSceneLength = 100;
    constexpr ENC_RATE_RECORD kVariableRate{kRate, 4 * kRate, 8 * kRate, 8 * kRate};
    // Shared by both passes: the first appends, the second reads. It is declared outside run so
    // that it outlives each coder that holds its address.
    Records records;
    const auto run = [&](PassMode mode, PictureStructure structure) {
        ModelCoder coder(400, kVariableRate, mode);
        ratectrl_set_source(*coder.rc, 0, Records::Read, &records);
        std::array<double, 2> scene_rates{};
        // Field coding doubles the number of pictures and halves their duration, so a scene lasts
        // 100 frames, or 4 seconds, either way.
        for (int picture = 0; picture < 2 * kSceneLength * row_step(structure); ++picture) {
            const int frame = picture / row_step(structure);
            coder.request.structure = is_field(structure) && picture % 2 ? opposite_field(structure) : structure;
            coder.request.rate.duration = 3600 / row_step(structure);
            coder.request.rate.scene_cut = frame % kSceneLength == 0;
            coder.request.type = picture % (kSceneLength * row_step(structure)) == 0 ? PictureType::I : PictureType::P;
            coder.SetCost(frame < kSceneLength ? 300 : 1200);
            coder.Begin();
            const int bits = coder.CodeMacroblocks(3);
            EXPECT_EQ(coder.End(bits), kSuccessful);
            // Scene rates are relative to kRate, so 1 means exactly on target.
            scene_rates[frame / kSceneLength] += bits * 25.0 / kSceneLength / kRate;
            const auto record = ratectrl_first_pass_record(*coder.rc);
            if (!record.empty()) records.all.emplace_back(record.begin(), record.end());
        }
        return scene_rates;
    };
    for (const PictureStructure structure : {PictureStructure::Frame, PictureStructure::TopField}) {
        // This also rewinds the read position. Otherwise the field run would be fed the records of
        // the frame run.
        records = {};
        run(PassMode::FirstPass, structure);
        const auto [easy, hard] = run(PassMode::SecondPass, structure);
        // The average over both scenes must keep to the target while the hard scene gets clearly
        // more than the easy one.
        EXPECT_NEAR((easy + hard) / 2, 1, 0.03);
        EXPECT_GT(hard, 1.2 * easy);
    }
}

TEST(RateControl, ASecondPassSkipsWhatItCannotUse) {
    // The bytes 0x40, 0x9C, 0, 0 are 40,000 bits, against 10,000 arriving in a duration of 3600.
    // Cutting a size to a quarter takes about 12 QPs, which from 40 runs into the maximum of 51.
    const Bytes sample{13, 1, 0, 1, 40, 0x40, 0x9C, 0, 0, 0x10, 0x0E, 0, 0};  // I, QP 40, four times its share
    const auto first_qp = [](const Bytes& data) {
        Records records{{data}};
        ModelCoder coder(100, {250'000, 500'000, 500'000, 500'000}, PassMode::SecondPass);
        ratectrl_set_source(*coder.rc, 0, Records::Read, &records);
        return coder.Begin();
    };
    const auto changed = [&](size_t offset, uint8_t value) {
        Bytes data = sample;
        data[offset] = value;
        return data;
    };
    // A record of an unknown kind is stepped over by its length byte, here 3, to reach the sample
    // behind it.
    Bytes after_unknown_kind{3, 9, 9};
    after_unknown_kind.insert(after_unknown_kind.end(), sample.begin(), sample.end());

    EXPECT_EQ(first_qp(sample), 51);
    EXPECT_EQ(first_qp(after_unknown_kind), 51);
    // 26 is the QP chosen without usable statistics. Lengths 0, 5 and 14 don't match the 13 bytes
    // delivered.
    for (const Bytes& useless : {Bytes{}, changed(0, 0), changed(0, 5), changed(0, 14), changed(2, 200)})
        EXPECT_EQ(first_qp(useless), 26) << testing::PrintToString(useless);
}

}  // namespace
}  // namespace encoder
