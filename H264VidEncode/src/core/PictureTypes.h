// The vocabulary that every layer of the encoder shares.
#pragma once

#include <cstdint>

namespace encoder {

inline constexpr int kMbSize = 16;  // luma samples along each side of a macroblock
inline constexpr int kMaxQp = 51;
inline constexpr int kMaxSlices = 64;          // in one frame or field
inline constexpr int kTicksPerSecond = 90000;  // the clock of durations and time stamps

// What a picture covers. It also tells a frame macroblock from a field macroblock of either parity.
enum class PictureStructure : uint8_t { Frame, BottomField, TopField };
inline constexpr int kPictureStructures = 3;

constexpr bool is_field(PictureStructure structure) { return structure != PictureStructure::Frame; }

// The row of the frame on which a frame or field starts.
constexpr int first_row(PictureStructure structure) { return structure == PictureStructure::BottomField ? 1 : 0; }

// The distance between two rows of a frame or field, in rows of the frame.
constexpr int row_step(PictureStructure structure) { return is_field(structure) ? 2 : 1; }

constexpr PictureStructure opposite_field(PictureStructure field) {
    return field == PictureStructure::TopField ? PictureStructure::BottomField : PictureStructure::TopField;
}

enum class PictureType : uint8_t { P, I, B };

// The values of slice_type (H.264 Table 7-6).
enum class SliceType : uint8_t { P, B, I };

enum class ReferenceKind : uint8_t {
    NonReference,
    Reference,              // takes the next frame_num
    ReferenceSameFrameNum,  // keeps the frame_num of the reference picture before it
    Idr,
};

// The values of disable_deblocking_filter_idc.
enum class DeblockingMode : uint8_t { Filter, Off, WithinSlices };

// In quarter luma samples, unless its owner says otherwise.
struct alignas(4) MotionVector {
    int16_t x = 0;
    int16_t y = 0;

    friend constexpr bool operator==(MotionVector, MotionVector) = default;
};

// An 8-bit 4:2:0 frame whose size is a multiple of 16. The pointers address its top left samples.
template <typename Sample>
struct FramePlanes {
    int luma_width = 0;
    int luma_height = 0;
    int luma_stride = 0;
    int chroma_width = 0;
    int chroma_height = 0;
    int chroma_stride = 0;
    Sample* y = nullptr;
    Sample* cb = nullptr;
    Sample* cr = nullptr;
};

using SOURCE_PICTURE = FramePlanes<const uint8_t>;

constexpr FramePlanes<const uint8_t> read_only(const FramePlanes<uint8_t>& frame) {
    return {frame.luma_width,
            frame.luma_height,
            frame.luma_stride,
            frame.chroma_width,
            frame.chroma_height,
            frame.chroma_stride,
            frame.y,
            frame.cb,
            frame.cr};
}

}  // namespace encoder
