/*
 * Encodes a short moving clip in every format, decodes it again and compares the frames that come
 * out with the sources by PSNR. Each format id runs as a test of its own, held to a floor that
 * depends on its scaling and bit rate.
 */
#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;

std::vector<uint32_t> AllFormatIds() {
    std::vector<uint32_t> ids;
    for (uint32_t id = 3450; id <= 3492; ++id)
        if (id != 3469) ids.push_back(id);
    return ids;
}

// What a format's scaling and bit rate leave of the clip's luma, in dB.
double PsnrFloor(const host::Format& format) {
    // A format coded at full height must reach 30 dB up to 3 Mbit/s and 34 dB above that.
    if (format.coded.height == format.frame.height) return format.bitRate <= 3'000'000 ? 30 : 34;
    return format.coded.width * 4 <= format.frame.width ? 27 : 29;
}

// The middle three quarters of the lines: the standard-definition formats do not code every line of the raster.
ByteSpan Middle(const Bytes& frame, host::FrameSize size) {
    // Two bytes to a pixel. Of 1080 lines, this skips 135 and keeps 810.
    const size_t line = size.width * 2;
    return ByteSpan(frame).subspan(size.height / 8 * line, size.height * 3 / 4 * line);
}

class EveryFormat : public ModuleFixture, public testing::WithParamInterface<uint32_t> {};

TEST_P(EveryFormat, RoundTripReturnsEachFrameInItsPlace) {
    constexpr int kFrames = 5;
    const host::Format format = Format(GetParam());
    const FrameSource clip = MovingClip(format.frame);
    std::vector<Bytes> sources;
    for (int frame = 0; frame < kFrames; ++frame) sources.push_back(clip(frame));

    const auto samples = Encode(
        format, Raw(format), [&](int frame) { return sources[frame]; }, kFrames);
    const std::vector<Bytes> frames = Play(format, Raw(format), samples);
    ASSERT_EQ(frames.size(), size_t{kFrames});

    // Byte offsets into the repeating group Cb, Y, Cr, Y.
    constexpr size_t kLuma = 1, kCb = 0, kCr = 2, kStep = 28;  // a sparse grid is enough
    const auto psnr = [&](int frame, int source, size_t component) {
        return host::Psnr(Middle(frames[frame], format.frame), Middle(sources[source], format.frame), component, kStep);
    };
    for (int frame = 0; frame < kFrames; ++frame) {
        EXPECT_GT(psnr(frame, frame, kLuma), PsnrFloor(format)) << frame;
        EXPECT_GT(std::min(psnr(frame, frame, kCb), psnr(frame, frame, kCr)), 33) << frame;
        // Each decoded frame must match its own source at least 1 dB better than any other, so
        // swapped or repeated frames fail even above the floor. Against itself the margin is 0.
        for (int other = 0; other < kFrames; ++other)
            EXPECT_GE(psnr(frame, frame, kLuma), psnr(frame, other, kLuma) + (other != frame))
                << frame << " looks like " << other;
    }
}

INSTANTIATE_TEST_SUITE_P(Module, EveryFormat, testing::ValuesIn(AllFormatIds()), testing::PrintToStringParamName());

}  // namespace
