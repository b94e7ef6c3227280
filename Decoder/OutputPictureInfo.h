// What a caller of the decoder owns: the description of the picture handed out, and the buffers of frame mode.
#pragma once

#include <array>
#include <cstdint>

namespace decoder {

struct NATIVE_PICTURE_BLOCK;

// One per decoder, passed to every entry point.
struct H264_OUTPUT_PICTURE_INFO {
    // Whether the last call handed out a picture. Its planes stay valid until the next call that decodes a slice.
    bool picture_available = false;
    std::array<const uint8_t*, 3> planes{};  // First visible sample of Y, Cb, Cr; 4:0:0 has no Cb and Cr.
    uint32_t frame_num = 0;
    int32_t PicOrderCnt = 0;

    // The coded size after creation, then the cropped size of the picture handed out last.
    int width = 0;
    int height = 0;
    int chroma_width = 0;
    int chroma_height = 0;
    int luma_pitch = 0;
    int chroma_pitch = 0;

    // Native mode. Going in, an empty block of `native_block_size` bytes for the decoder to keep. Coming out, a filled
    // one when `native_ready` is set; otherwise null, or a block that the decoder has no use for yet.
    NATIVE_PICTURE_BLOCK* caller_buffer = nullptr;
    bool native_ready = false;
    uint32_t native_bytes = 0;
    uint32_t native_block_size = 0;
};

enum class PictureCode : uint8_t { P = 0, B = 1, I = 2 };

// The head of a frame that the caller keeps. The whole coded planes Y, Cb, Cr follow it without gaps; the caller must
// see to it that the buffer is large enough for the stream's geometry.
struct CALLER_FRAME_BUFFER {
    std::array<PictureCode, 2> picture_type;  // The frame or top field, and the bottom field.
    std::array<uint8_t, 14> reserved;

    uint8_t* Samples() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Samples() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
static_assert(sizeof(CALLER_FRAME_BUFFER) == 16 && alignof(CALLER_FRAME_BUFFER) == 1);

// In frame mode the caller keeps the reference pictures, and every picture is handed out as soon as it is decoded.
// That is exact for streams with one reference frame per list. A null reference leaves the decoder's own in use.
struct FrameModeBuffers {
    CALLER_FRAME_BUFFER* output = nullptr;  // Gets the picture's type, and the samples of a reference or field pair.
    std::array<const CALLER_FRAME_BUFFER*, 2> references{};  // For list 0 and list 1.
    std::array<int, 2> reference_stores{-1, -1};             // The stores that hold their pictures; -1 where not known.
};

}  // namespace decoder
