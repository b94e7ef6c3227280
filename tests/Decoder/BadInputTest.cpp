// Faulty streams and failing memory get a clear error and harm nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "tests/Decoder/LiveDecoder.h"
#include "tests/support/ConformanceSuite.h"

namespace script {
namespace {

using namespace decoder;

// This is 2^32 - 2, the largest value of a ue(v) code. Sums with it wrap in 32 bits: with the crop
// offset of 2 below it gives 2^32, which becomes 0.
constexpr int64_t kHuge = 0xFFFFFFFE;

// Works on its own copy of the unit. `dropped` must not exceed the unit's size, or the subtraction
// wraps.
Bytes Cut(Bytes unit, size_t dropped) {
    unit.resize(unit.size() - dropped);
    return unit;
}

// Captures the codes by value, since the function is called after the braced list at the call site
// is gone.
std::function<void(BitWriter&)> Groups(const Codes& codes) {
    return [=](BitWriter& bits) { bits.Ues(codes); };
}

// clang-format off

TEST(BadInput, ARefusedUnitLeavesSetsAndPicturesAsTheyWere) {
    const Sps sps{.profile = 66};
    // `skips` is the picture that follows the first one and copies it. `other` is the same slice
    // naming PPS 1, so a case can bring its own faulty sets under id 1 while those the decoder was
    // created with stay in place.
    const Slice skips = Predicted(P, 1, 2, {Skip()}).With(&Slice::nalRefIdc, 2), other = skips.With(&Slice::ppsId, 1);
    const auto slice = [&](const Slice& faulty) { return Write(sps, {}, {faulty}); };
    // The slice is written with the same PPS that is sent, so its header has the fields that this
    // PPS calls for.
    const auto underPps = [&](Pps pps, const Slice& faulty) { pps.id = 1; return Write(pps) + Write(sps, pps, {faulty}); };
    // The faulty SPS gets id 1 and a PPS 1 that refers to it. An SPS may be accepted on arrival,
    // and the error then comes only when a slice puts it to use.
    const auto underSps = [&](Sps faulty, const Slice& s) { faulty.id = 1; return Stream(faulty, {.id = 1, .spsId = 1}, {s}); };
    // Five absent VUI parts, then HRD parameters whose cpb_cnt_minus1 is 32, where the standard
    // allows 31 at most.
    const auto tooManyCpbs = [](BitWriter& bits) { bits.Bits(5, 0).Flag(true).Ue(32); };
    const struct {
        const char* name;
        Bytes units;
        int error;
    } kCases[] = {
        {"SPS id", Write(Sps{.id = 32}), -59},
        {"frame_num width", Write(Sps{.log2MaxFrameNum = 17}), -59},
        {"POC width", Write(Sps{.log2MaxPocLsb = 17}), -59},
        {"POC type", Write(Sps{.pocType = 3}), -58},
        {"POC cycle", Write(Sps{.pocType = 1, .offsetsForRef = Codes(256)}), -59},
        {"reference count", Write(Sps{.refFrames = 17}), -63},
        {"size", Write(Sps{.widthInMbs = 193, .heightInMbs = 192}), -59},
        {"size that wraps", Write(Sps{.widthInMbs = kHuge, .heightInMbs = kHuge}), -59},
        {"crop", Write(Sps{.crop = {16, 16, 0, 0}}), -59},
        {"crop that wraps", Write(Sps{.crop = {0, 0, kHuge, 2}}), -59},
        {"CPB count", Write(Sps{.vui = tooManyCpbs}), -59},
        {"cut SPS", Cut(Write(Sps{.log2MaxFrameNum = 9}), 2), -59},
        {"PPS id", Write(Pps{.id = 256}), -60},
        {"PPS's SPS id", Write(Pps{.spsId = 32}), -60},
        {"nine groups", Write(Pps{.sliceGroups = Groups({8, 1})}), -60},
        {"map size", Write(Pps{.sliceGroups = Groups({1, 6, kHuge})}), -60},
        {"default references", Write(Pps{.defaultRefs = 33}), -13},
        {"initial QP", Write(Pps{.initQp = 52}), -60},
        {"chroma QP offset", Write(Pps{.chromaQpOffset = 13}), -60},
        {"cut PPS", Cut(Write(Pps{.weightedPred = true}), 1), -60},
        {"weighted_bipred_idc", Write(Pps{.weightedBipredIdc = 3}), -60},
        {"unknown PPS", slice(other), -60},
        {"unknown SPS", underPps({.spsId = 5}, other), -59},
        {"another size", underSps({.widthInMbs = 5}, other), -59},
        {"4:2:2", underSps({.profile = 122, .chromaFormat = 2}, other), -8},
        {"10 bits", underSps({.profile = 110, .bitDepth = 10}, other), -59},
        {"lossless", underSps({.profile = 244, .lossless = true}, other), -59},
        {"interlaced Baseline", underSps({.profile = 66, .interlaced = true}, other), -59},
        {"MBAFF references", underSps({.interlaced = true, .mbaff = true}, other.With(&Slice::refCount, 17)), -13},
        {"groups in Main", Stream({.id = 1}, {.id = 1, .spsId = 1, .sliceGroups = Groups({1, 1})}, {other}), -35},
        {"run length", underPps({.sliceGroups = Groups({1, 0, 0, kHuge})}, other), -35},
        {"rectangle outside", underPps({.sliceGroups = Groups({1, 2, 0, 8})}, other), -35},
        {"rectangle reversed", underPps({.sliceGroups = Groups({1, 2, 3, 4})}, other), -35},
        {"map of another size", underPps({.sliceGroups = Groups({1, 6, 0, 0})}, other), -35},
        {"map type", underPps({.sliceGroups = Groups({1, 7})}, other), -35},
        {"first macroblock", slice(skips.Part(8, 1)), -64},
        {"SP slice", slice(skips.With(&Slice::type, 8)), -42},
        {"slice type", slice(skips.With(&Slice::type, 10)), -42},
        {"QP", slice(skips.With(&Slice::qpDelta, 26)), -13},
        {"deblocking idc", slice(skips.With(&Slice::deblockingIdc, 3)), -13},
        {"filter offset", slice(skips.With(&Slice::deblockingIdc, 0).With(&Slice::filterOffsets, {0, -7})), -13},
        {"cabac_init_idc", underPps({.cabac = true}, other.With(&Slice::cabacInitIdc, 3)), -13},
        {"denominator", underPps({.weightedPred = true}, other.With(&Slice::log2WeightDenom, 8)), -13},
        {"weight", underPps({.weightedPred = true}, other.With(&Slice::weights, {{{{128, 0}}, {}}})), -13},
        {"sixteen operations", slice(skips.Mmco(Codes(16, 5))), -69},
        {"cut header", Cut(slice(skips), 2), -13},
        {"slice of a finished picture", slice(Idr(99)), -13},
    };
    // Each case has a new decoder, so no case can be affected by the one before.
    for (const auto& test : kCases) {
        LiveDecoder decoder(sps, {});
        decoder.Decode({Idr(10)});
        EXPECT_EQ(decoder.Feed(test.units), "error" + std::to_string(test.error)) << test.name;
        // The copying picture needs both the old parameter sets and the reference picture, so it
        // decodes without a message only if the refused unit has changed neither.
        EXPECT_EQ(decoder.Decode({skips}), "") << test.name;
        // Both pictures must show 10. Had the slice of a finished picture been let in, for
        // example, its 99 would appear here.
        EXPECT_EQ(decoder.Flush(), "10 10") << test.name;
    }
}

// clang-format on

TEST(BadInput, OverlappingSlicesKeepWhatCameFirst) {
    // The second slice covers macroblocks 2 to 5, of which the first slice already holds 2 and 3.
    // It is refused as a whole, so the third slice still finds 4 to 7 free.
    const Bytes stream = Stream({}, {}, {Idr(10).Part(0, 4), Idr(99).Part(2, 4), Idr(20).Part(4, 4)});
    EXPECT_EQ(Describe(support::DecodeStream(stream)), "10|20 error-13");
    // Which of two overlapping slices comes first on workers is open, but one of them fails.
    EXPECT_FALSE(support::DecodeStream(stream, {.threading = true}).errors.empty());
}

// The first slice of a picture after one of a single slice runs alone on a worker; one that overlaps it waits for it.
TEST(BadInput, OverlappingSlicesAfterAPictureOfOneSliceKeepWhatCameFirstOnWorkers) {
    const Bytes stream =
        Stream({}, {}, {Idr(5), Idr(10, 1).Part(0, 4), Idr(99, 1).Part(2, 4), Idr(20, 1).Part(4, 4), Idr(30, 2)});
    // The result without workers is the reference, and it is checked against a literal first, so
    // that both ways cannot agree on something wrong.
    const std::string alone = Describe(support::DecodeStream(stream));
    EXPECT_EQ(alone, "5 10|20 30 error-13");
    // The timing of the workers differs from run to run, hence the many repetitions. The assertion
    // stops at the first run that deviates.
    for (int run = 0; run < 200; ++run) ASSERT_EQ(Describe(support::DecodeStream(stream, {.threading = true})), alone);
}

// Two sequence parameter sets of one size can disagree on MBAFF; the slices of one picture must not.
TEST(BadInput, APictureKeepsItsMbaffFlag) {
    // The two sets have different ids and differ otherwise in the MBAFF flag only, so a comparison
    // of picture sizes does not tell them apart.
    const Sps mbaff{.interlaced = true, .mbaff = true}, frames{.id = 1, .interlaced = true};
    const Pps other{.id = 9, .spsId = 1};
    // The second slice reaches the other SPS through PPS 9 and would fill in the next macroblocks
    // of the picture that the first slice began.
    const Bytes stream = Stream(mbaff, {}, {Idr(10).Part(0, 2)}) + Write(frames) + Write(other) +
                         Write(frames, other, {Idr(20).With(&Slice::ppsId, 9).Part(2, 2)});
    for (bool threading : {false, true}) {
        const support::DecodedStream decoded = support::DecodeStream(stream, {.threading = threading});
        EXPECT_EQ(decoded.errors, std::vector<int>{-13}) << threading;
        // One frame, not two: the refused slice does not begin a picture of its own either.
        ASSERT_EQ(decoded.frames.size(), 1u) << threading;
    }
}

// The two IDR slices differ in their content alone, and must come out as two pictures rather than
// as two slices of one.
TEST(BadInput, SplicedStreamsMayBeginWithEqualHeaders) {
    EXPECT_EQ(Describe(support::DecodeStream(Stream({}, {}, {Idr(10)}) + Stream({}, {}, {Idr(20)}))), "10 20");
}

// The generator starts from a fixed seed and runs on from call to call, so a failing trial can be
// repeated, but only together with the trials before it.
class Mutator {
public:
    // Flips bits, mostly in headers, and cuts, drops and repeats units. The first unit creates the decoder, and stays.
    Bytes Damage(const Bytes& stream) {
        std::vector<Bytes> units;
        for (const NalUnitBytes unit : support::SplitNalUnits(stream)) units.emplace_back(unit.begin(), unit.end());
        for (size_t count = 1 + Below(6); count > 0; --count) {
            // Index 0 is left out, so the stream must have at least two units; with one, the limit
            // would be 0.
            Bytes& unit = units[1 + Below(units.size() - 1)];
            // Of six equally likely kinds, 0 puts a copy of some unit in this one's place, 1 cuts
            // the unit to a random length, where length 0 drops it, and 2 flips a bit anywhere.
            // Kinds 3 to 5 flip one within the first ten bytes, which is where headers lie. A unit
            // that an earlier round emptied has no bit to flip.
            const size_t kind = Below(6);
            if (kind == 0) unit = units[Below(units.size())];
            if (kind == 1) unit.resize(Below(unit.size() + 1));
            if (kind >= 2 && !unit.empty())
                unit[Below(kind == 2 ? unit.size() : std::min<size_t>(unit.size(), 10))] ^= 1 << Below(8);
        }
        Bytes damaged;
        for (const Bytes& unit : units) damaged = std::move(damaged) + unit;
        return damaged;
    }

private:
    // `limit` must not be 0, as it is the divisor.
    size_t Below(size_t limit) { return random_() % limit; }

    std::mt19937 random_{264};
};

// Decodes a damaged copy followed by the intact stream. Whatever the damage did, the last frames
// must be exactly those that the intact stream gives alone. Odd trials run with workers.
void ExpectRecovery(const Bytes& stream, int trials) {
    const std::vector<support::DecodedFrame> expected = support::DecodeStream(stream).frames;
    Mutator mutator;
    for (int trial = 0; trial < trials; ++trial) {
        const auto frames =
            support::DecodeStream(mutator.Damage(stream) + stream, {.threading = trial % 2 == 1}).frames;
        // Must come before the comparison, which walks back through as many frames as are expected
        // and would otherwise leave the vector.
        ASSERT_GE(frames.size(), expected.size()) << "trial " << trial;
        // Compared from the back, since the number of frames that the damaged part yields is not
        // known.
        ASSERT_TRUE(std::equal(expected.rbegin(), expected.rend(), frames.rbegin())) << "trial " << trial;
    }
}

TEST(BadInput, DecodingIsExactAgainFromTheNextIdrPicture) {
    // Each coding gets a Mutator of its own, so all of them begin with the same random numbers.
    for (BusyClip::Coding coding : kAllCodings) ExpectRecovery(BusyClip(coding).Whole(), 60);
}

TEST(BadInput, CabacStreamsRecoverToo) {
    const std::vector<support::ConformanceStream> streams = support::ReadManifest(support::ConformanceDirectory());
    // Without the conformance streams there is nothing to damage, and the test counts as skipped,
    // not as passed.
    if (streams.empty()) GTEST_SKIP() << "no conformance streams";
    for (const support::ConformanceStream& stream : streams)
        if (stream.Name() == "cabac-frame-02" || stream.Name() == "cabac-mbaff-01") ExpectRecovery(stream.Read(), 4);
}

// A slice that fails on a worker is reported by a later call. Where that call's own unit fails too, the worker's
// failure is left for the next: a host that pauses between calls, so that the worker has failed by then, hears of both
// failures, as it does without workers.
TEST(BadInput, AWorkersFailureIsNotLostToTheNextUnitsOwn) {
    // 20 by 8 macroblocks make 160, so each of the two slices below has 80.
    const Sps sps{.widthInMbs = 20, .heightInMbs = 8};
    const Bytes picture = Write(sps, {}, {Ref(1, 2, 10).Part(0, 80), Ref(1, 2, 10).Part(80, 80)});
    const std::vector<NalUnitBytes> halves = support::SplitNalUnits(picture);
    // The first third of a slice; its failure is the one that a worker meets.
    const Bytes cut(halves[0].begin(), halves[0].begin() + ptrdiff_t(halves[0].size() / 3));
    // The order matters. A whole picture comes first, then the cut slice, and straight after it a
    // slice that names PPS 7, which was not sent and fails in its own call. The second half and a
    // good picture follow, giving the decoder later calls in which to report what is left.
    const Bytes units = Write(sps, {}, {Idr(5).Part(0, 80), Idr(5).Part(80, 80)}) + cut +
                        Write(sps, {}, {Ref(2, 4, 20).With(&Slice::ppsId, 7)}) +
                        Bytes(halves[1].begin(), halves[1].end()) + Write(sps, {}, {Ref(2, 4, 20)});
    for (const bool threading : {false, true}) {
        LiveDecoder decoder(sps, {}, {.threading = threading});
        std::string said;
        for (const NalUnitBytes unit : support::SplitNalUnits(units)) {
            said += decoder.Feed(Bytes(unit.begin(), unit.end()));
            // Gives the worker time to fail before the next unit arrives; otherwise the two
            // failures would not reliably meet in one call.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        said += decoder.Flush();
        int failures = 0;
        // Counts the reports over all calls and the flush, as the test does not fix which call has
        // to make them. Searching on from `at + 1` keeps a report from being counted twice.
        for (size_t at = said.find("error"); at != std::string::npos; at = said.find("error", at + 1)) ++failures;
        EXPECT_EQ(failures, 2) << threading << ": " << said;
        EXPECT_TRUE(H264DecodeCheckTasks(*decoder.get())) << threading;
    }
}

// Allocation happens on the calling thread only.
int allocationsUntilFailure = 0;
// Blocks handed out and not yet freed.
int liveBlocks = 0;

void* AllocateOrFail(uint32_t size, uint32_t tag, const char* file, uint32_t line, const char* label) {
    // Starting from n, the first n allocations succeed, the next one fails, and those after it
    // succeed again because the counter is then negative. The sign therefore tells afterwards
    // whether the failure took place.
    if (allocationsUntilFailure-- == 0) return nullptr;
    ++liveBlocks;
    return DefaultAlignedAlloc(size, tag, file, line, label);
}

void CountedFree(void* block, uint32_t tag, const char* file, uint32_t line, const char* label) {
    --liveBlocks;
    DefaultAlignedFree(block, tag, file, line, label);
}

TEST(BadInput, EachFailedAllocationIsReportedAndLeaksNothing) {
    // Two slice groups with a map of type 6: the 7 stands for eight map units, and the eight zero
    // bits put each of them into group 0.
    const Pps explicitMap{.id = 1, .sliceGroups = [](BitWriter& bits) { bits.Ues({1, 6, 7}).Bits(8, 0); }};
    std::vector<Slice> slices = {Idr(10).With(&Slice::ppsId, 1)};
    for (int i = 1; i < 6; ++i) slices.push_back(Predicted(P, 1, 2 * i, {Skip()}));
    // Slice groups need the Baseline profile; the table of refused units above has them fail in
    // Main.
    const Sps sps{.profile = 66, .refFrames = 1};
    const Bytes stream = Stream(sps, {}, {}) + Write(explicitMap) + Write(sps, {}, slices);

    for (bool threading : {false, true})
        for (int failing = 0;; ++failing) {
            // Each round lets one more allocation through than the round before, so each
            // allocation of the decode gets its turn to fail.
            allocationsUntilFailure = failing;
            const support::DecodedStream decoded =
                support::DecodeStream(stream, {threading, false, AllocateOrFail, CountedFree});
            // Checked before the outcome is looked at, since blocks must be returned whether or
            // not the decode succeeded.
            ASSERT_EQ(liveBlocks, 0) << failing;
            // A counter that has not gone below 0 means that the decode finished without reaching
            // the failing allocation. This run must be complete, and no later one could fail, so
            // the loop ends here.
            if (allocationsUntilFailure >= 0) {
                EXPECT_EQ(Describe(decoded), "10 10 10 10 10 10");
                break;
            }
            ASSERT_FALSE(decoded.errors.empty()) << failing;
            // Only the first error is checked, as later ones may merely follow from it.
            EXPECT_TRUE(decoded.errors[0] == kErrorInMemoryAllocation || decoded.errors[0] == kErrorNoFreeImage)
                << failing;
        }
}

}  // namespace
}  // namespace script
