// Decodes a whole Annex B stream in one call.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "Decoder/H264VidDecode.h"

namespace support {

// A cropped picture with packed rows. The chroma planes of a 4:0:0 picture are empty.
struct DecodedFrame {
    int width = 0;
    int height = 0;
    int32_t PicOrderCnt = 0;
    std::vector<uint8_t> luma;
    std::vector<uint8_t> cb;
    std::vector<uint8_t> cr;

    bool operator==(const DecodedFrame&) const = default;
};

struct DecodedStream {
    std::vector<DecodedFrame> frames;  // In output order.
    std::vector<int> errors;           // The codes of the calls that failed; decoding goes on after each.
};

using PictureSink = std::function<void(const decoder::H264_OUTPUT_PICTURE_INFO&)>;

// Each unit begins with its three-byte start code.
std::vector<decoder::NalUnitBytes> SplitNalUnits(std::span<const uint8_t> stream);

DecodedFrame CopyFrame(const decoder::H264_OUTPUT_PICTURE_INFO& info);

// Creates a decoder at the first sequence parameter set that it accepts, and flushes at the end.
DecodedStream DecodeStream(std::span<const uint8_t> stream, const decoder::DecoderOptions& options = {},
                           uint32_t decodeFlags = decoder::kAllDecodeFlags);

// The same with `decoder`, which is restarted at that set, or created there if it is null, and kept for the next call.
DecodedStream DecodeStream(std::span<const uint8_t> stream, decoder::DecoderHandle& decoder,
                           const decoder::DecoderOptions& options = {},
                           uint32_t decodeFlags = decoder::kAllDecodeFlags);

// The same without keeping the pictures. Returns the errors.
std::vector<int> DecodeStreamTo(const PictureSink& sink, std::span<const uint8_t> stream,
                                const decoder::DecoderOptions& options = {},
                                uint32_t decodeFlags = decoder::kAllDecodeFlags);

}  // namespace support
