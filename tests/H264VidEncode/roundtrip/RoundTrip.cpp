#include "tests/H264VidEncode/roundtrip/RoundTrip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/StreamDecoder.h"

namespace encoder::test {
namespace {

void Append(std::ofstream& file, const std::vector<uint8_t>& bytes) {
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Keep(const std::filesystem::path& folder, const std::string& name, const CodedClip& clip) {
    std::filesystem::create_directories(folder);
    std::ofstream stream(folder / (name + ".264"), std::ios::binary);
    Append(stream, clip.stream);
    std::ofstream pictures(folder / (name + ".yuv"), std::ios::binary);
    for (const Frame& frame : clip.reconstruction) Append(pictures, frame.samples);
    EXPECT_TRUE(stream.flush() && pictures.flush()) << "cannot write to " << folder;
}

testing::AssertionResult IsSame(const support::DecodedFrame& decoded, const Frame& expected) {
    if (decoded.width != expected.width || decoded.height != expected.height) {
        return testing::AssertionFailure() << "decoded at " << decoded.width << 'x' << decoded.height;
    }
    const std::array planes = {&decoded.luma, &decoded.cb, &decoded.cr};
    for (int plane = 0; plane < 3; ++plane) {
        const std::vector<uint8_t>& samples = *planes[plane];
        const auto [got, wanted] =
            std::mismatch(samples.begin(), samples.end(), expected.samples.begin() + expected.plane_offset(plane));
        if (got == samples.end()) continue;
        const auto [y, x] = std::div(static_cast<int>(got - samples.begin()), expected.plane_width(plane));
        return testing::AssertionFailure() << "plane " << plane << " at " << x << ',' << y << ": decoded " << +*got
                                           << ", reconstructed " << +*wanted;
    }
    return testing::AssertionSuccess();
}

}  // namespace

Frame Cropped(const FramePlanes<const uint8_t>& planes, int width, int height) {
    Frame frame(width, height);
    const std::array origins = {planes.y, planes.cb, planes.cr};
    for (int plane = 0; plane < 3; ++plane) {
        const int stride = plane == 0 ? planes.luma_stride : planes.chroma_stride;
        for (int y = 0; y < frame.plane_height(plane); ++y) {
            std::copy_n(origins[plane] + y * stride, frame.plane_width(plane), &frame.at(plane, 0, y));
        }
    }
    return frame;
}

void ExpectRoundTrip(const std::string& name, const CodedClip& clip) {
    if (const char* folder = std::getenv("H264_KEEP_STREAMS")) Keep(folder, name, clip);

    const support::DecodedStream decoded = support::DecodeStream(clip.stream);
    EXPECT_THAT(decoded.errors, testing::IsEmpty());
    ASSERT_FALSE(clip.reconstruction.empty());
    ASSERT_EQ(decoded.frames.size(), clip.reconstruction.size());
    for (size_t i = 0; i < decoded.frames.size(); ++i) {
        ASSERT_TRUE(IsSame(decoded.frames[i], clip.reconstruction[i])) << "picture " << i;
    }
}

}  // namespace encoder::test
