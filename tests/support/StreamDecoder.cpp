/*
 * Cuts a byte stream at its start codes, feeds the units to a decoder and hands each picture to a
 * sink as soon as a call delivers it. The decoding entry points share one loop and differ in who
 * owns the decoder and whether pictures are copied. Failures are collected as codes instead of
 * stopping the run, and repeated flushes at the end draw out the pictures still held back.
 */
#include "tests/support/StreamDecoder.h"

#include <algorithm>
#include <array>

#include "Decoder/syntax/NalUnit.h"

namespace support {
namespace {

using namespace decoder;

std::vector<uint8_t> CopyPlane(const uint8_t* plane, int pitch, int width, int height) {
    std::vector<uint8_t> samples;
    if (!plane) return samples;
    samples.reserve(static_cast<size_t>(width) * height);
    // Steps by pitch but copies only width bytes: with pitch 16 and width 4, row 2 is bytes 32 to
    // 35.
    for (int y = 0; y < height; ++y) samples.insert(samples.end(), plane + y * pitch, plane + y * pitch + width);
    return samples;
}

}  // namespace

std::vector<NalUnitBytes> SplitNalUnits(std::span<const uint8_t> stream) {
    static constexpr std::array<uint8_t, 3> kStartCode = {0, 0, 1};
    const auto findFrom = [&](auto from) {
        return std::search(from, stream.end(), kStartCode.begin(), kStartCode.end());
    };
    std::vector<NalUnitBytes> units;
    for (auto start = findFrom(stream.begin()); start != stream.end();) {
        // Searching past the current start code keeps it from matching itself. The extra zero of a
        // four-byte start code stays at the end of the unit before: 00 00 01 67 00 00 00 01 68
        // gives 00 00 01 67 00 and 00 00 01 68.
        const auto next = findFrom(start + kStartCode.size());
        units.emplace_back(start, next);
        start = next;
    }
    return units;
}

DecodedFrame CopyFrame(const H264_OUTPUT_PICTURE_INFO& info) {
    return {info.width,
            info.height,
            info.PicOrderCnt,
            CopyPlane(info.planes[0], info.luma_pitch, info.width, info.height),
            CopyPlane(info.planes[1], info.chroma_pitch, info.chroma_width, info.chroma_height),
            CopyPlane(info.planes[2], info.chroma_pitch, info.chroma_width, info.chroma_height)};
}

namespace {

std::vector<int> DecodeStreamWith(const PictureSink& sink, std::span<const uint8_t> stream, DecoderHandle& handle,
                                  const DecoderOptions& options, uint32_t decodeFlags) {
    std::vector<int> errors;
    H264_OUTPUT_PICTURE_INFO info;
    const auto collect = [&](int result) {
        if (result != 0) errors.push_back(result);
        // Checked whatever the result, so a failing call can still deliver a picture.
        if (info.picture_available) sink(info);
    };

    bool started = false;
    for (const NalUnitBytes unit : SplitNalUnits(stream)) {
        if (started) {
            collect(H264DecodeNAL(unit, info, handle.get()));
        } else if (ReadNALUnit(unit).nal_unit_type == NalUnitType::Sps) {
            // The handle gives up ownership because the call may replace the pointer. If it comes
            // back null, the next parameter set is tried.
            H264_DECODER_STRUCTURE* restarted = handle.release();
            collect(H264DecodeRestart(unit, options, info, restarted));
            handle.reset(restarted);
            started = restarted != nullptr;
            H264DecodeSetParam(kParamDecodeFlags, &decodeFlags, restarted);
        }
    }
    // A stream without any parameter set ends here with no errors.
    if (!started) return errors;
    do {
        collect(H264DecodeFlush(info, handle.get()));
    } while (info.picture_available);
    // The check yields no code, so a call with an empty unit supplies it.
    if (!H264DecodeCheckTasks(*handle)) errors.push_back(H264DecodeNAL({}, info, handle.get()));
    return errors;
}

}  // namespace

std::vector<int> DecodeStreamTo(const PictureSink& sink, std::span<const uint8_t> stream, const DecoderOptions& options,
                                uint32_t decodeFlags) {
    DecoderHandle handle;
    return DecodeStreamWith(sink, stream, handle, options, decodeFlags);
}

DecodedStream DecodeStream(std::span<const uint8_t> stream, DecoderHandle& decoder, const DecoderOptions& options,
                           uint32_t decodeFlags) {
    DecodedStream decoded;
    const auto keep = [&](const H264_OUTPUT_PICTURE_INFO& info) { decoded.frames.push_back(CopyFrame(info)); };
    decoded.errors = DecodeStreamWith(keep, stream, decoder, options, decodeFlags);
    return decoded;
}

DecodedStream DecodeStream(std::span<const uint8_t> stream, const DecoderOptions& options, uint32_t decodeFlags) {
    DecoderHandle decoder;
    return DecodeStream(stream, decoder, options, decodeFlags);
}

}  // namespace support
