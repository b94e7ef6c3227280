// Where a macroblock lies in its picture, and where its samples lie in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Decoder/macroblock/CodedPicture.h"

namespace decoder {

struct MbPosition {
    int mb_x = 0;
    int mb_y = 0;  // Row of the picture's records.
    MbStructure structure = kFrameMb;
    int own_row = 0;  // Macroblock row within its own frame or field.

    MbPosition() = default;
    MbPosition(const CodedPicture& picture, int x, int y, bool mb_field_decoding_flag)
        : mb_x(x),
          mb_y(y),
          structure(mb_field_decoding_flag ? static_cast<MbStructure>(kTopFieldMb + (y & 1)) : picture.structure),
          own_row(mb_field_decoding_flag ? y >> 1 : y) {}

    bool IsField() const { return structure != kFrameMb; }

    // Within a frame's plane that is `width` samples wide and has `size` x `size` samples per macroblock.
    ptrdiff_t Stride(int width) const { return IsField() ? 2 * width : width; }
    ptrdiff_t Offset(int width, int size) const {
        return size * (own_row * Stride(width) + mb_x) + (structure == kBottomFieldMb ? width : 0);
    }
};

// The top left sample of an area in each plane. Without chroma, `cb` and `cr` must not be dereferenced.
struct SampleArea {
    uint8_t* luma;
    uint8_t* cb;
    uint8_t* cr;
    ptrdiff_t luma_stride;
    ptrdiff_t chroma_stride;

    // `x` and `y` count luma samples and are even.
    SampleArea At(int x, int y) const {
        const ptrdiff_t chroma = y / 2 * chroma_stride + x / 2;
        return {luma + y * luma_stride + x, cb + chroma, cr + chroma, luma_stride, chroma_stride};
    }
};

inline SampleArea MacroblockSamples(const CodedPicture& picture, const MbPosition& position) {
    const ptrdiff_t stride = position.Stride(picture.LumaWidth());
    uint8_t* luma = picture.planes[0] + position.Offset(picture.LumaWidth(), kMbSize);
    if (!picture.has_chroma) return {luma, luma, luma, stride, 0};
    const ptrdiff_t chroma = position.Offset(picture.ChromaWidth(), kChromaMbSize);
    return {luma, picture.planes[1] + chroma, picture.planes[2] + chroma, stride, stride / 2};
}

}  // namespace decoder
