// The frame or field being decoded, as the macroblock layer and the deblocking filter see it. It owns nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Decoder/macroblock/Records.h"

namespace decoder {

struct DECODER_MB_STRUCTURE;

// Of a picture or of a macroblock. It also selects the reference lists that apply.
enum MbStructure : uint8_t { kFrameMb = 0, kTopFieldMb = 1, kBottomFieldMb = 2 };

inline constexpr int kMbSize = 16;
inline constexpr int kChromaMbSize = 8;
inline constexpr uint8_t kMidGrey = 128;

struct CodedPicture {
    int PicWidthInMbs = 0;
    int FrameHeightInMbs = 0;  // Even unless the picture is a frame without MBAFF.
    bool has_chroma = false;   // 4:2:0, otherwise monochrome.
    MbStructure structure = kFrameMb;
    bool MbaffFrameFlag = false;

    // Y, Cb, Cr of the whole frame, also when the picture is its bottom field. A plane's pitch is its width.
    std::array<uint8_t*, 3> planes{};

    // The arrays below have one record per macroblock of a frame, row by row; an MBAFF pair lies in rows 2k and 2k + 1.
    // A field uses the first half, except that a bottom field keeps its motion in the second half of `frame_motion`.
    DeblockRecord* deblock_records = nullptr;
    DECODER_MB_MOTION_STRUCTURE* frame_motion = nullptr;
    // Native mode only: macroblocks are written here and not reconstructed, and `planes` is not used.
    DECODER_MB_STRUCTURE* native_records = nullptr;

    bool IsField() const { return structure != kFrameMb; }
    int PicHeightInMbs() const { return IsField() ? FrameHeightInMbs / 2 : FrameHeightInMbs; }
    int MbCount() const { return PicWidthInMbs * PicHeightInMbs(); }
    int LumaWidth() const { return kMbSize * PicWidthInMbs; }
    int ChromaWidth() const { return kChromaMbSize * PicWidthInMbs; }
    DECODER_MB_MOTION_STRUCTURE* Motion() const { return frame_motion + (structure == kBottomFieldMb ? MbCount() : 0); }
};

// Call before the picture's first slice, so that whatever its slices fail to cover is left alone by the filter.
void MarkMacroblocksUndecoded(const CodedPicture& picture);

}  // namespace decoder
