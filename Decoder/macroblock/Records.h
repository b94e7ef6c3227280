// What is kept of a macroblock once it has been decoded. Three readers need three different things, so there are three
// records: its motion for later pictures, its edges for the deblocking filter, its syntax for its neighbours.
//
// Arrays of 16 hold the 4x4 blocks in raster order, arrays of 4 the 8x8 quadrants.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace decoder {

// One bit each, so that a class of kinds is a mask. Native records carry these values, except the last.
enum MbKind : uint16_t {
    kMbUnavailable = 0,
    kMbIntra4x4 = 0x002,
    kMbIntra16x16 = 0x004,
    kMbPInter = 0x008,
    kMbPSkip = 0x010,
    kMbBInter = 0x020,
    kMbBSkip = 0x040,
    kMbIntra8x8 = 0x080,
    kMbPcm = 0x100,
    kMbBDirect = 0x200,
};
inline constexpr unsigned kIntraNxNKinds = kMbIntra4x4 | kMbIntra8x8;
inline constexpr unsigned kIntraKinds = kIntraNxNKinds | kMbIntra16x16 | kMbPcm;
inline constexpr unsigned kCodedKinds = kIntraKinds | kMbPInter | kMbBInter | kMbBDirect;

// The parts of coded_block_pattern.
inline constexpr unsigned kCbpLuma = 0x0F;
inline constexpr unsigned kCbpChromaDc = 0x10;
inline constexpr unsigned kCbpChromaAc = 0x20;

// The areas of a macroblock within which motion is known to be uniform.
enum class Partitioning : uint8_t { Whole, Rows16x8, Columns8x16, Quadrants, Blocks4x4 };

// In quarter samples of the macroblock's own frame or field.
struct alignas(4) MotionVector {
    int16_t x;
    int16_t y;

    friend bool operator==(MotionVector a, MotionVector b) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    }
};

inline constexpr int32_t NoRefPicId = std::numeric_limits<int32_t>::min();

// Stays with the frame store, for direct prediction. The vectors of an unused list are zero.
struct DECODER_MB_MOTION_STRUCTURE {
    uint32_t field_flag;
    uint32_t ref0_mask;  // Bit 4 * list + quadrant: the quadrant uses reference index 0 of that list.
    MotionVector mv[2][16];
    int32_t ref_pic_id[2][4];
};
static_assert(sizeof(DECODER_MB_MOTION_STRUCTURE) == 168);

extern const DECODER_MB_MOTION_STRUCTURE kIntraMotion;

// disable_deblocking_filter_idc.
enum class DeblockMode : uint8_t { AllEdges = 0, Off = 1, WithinSlice = 2 };

struct DeblockSettings {
    DeblockMode mode = DeblockMode::Off;
    int8_t FilterOffsetA = 0;
    int8_t FilterOffsetB = 0;
};

// Stays until the picture is deblocked. The default describes a macroblock that no slice has covered.
struct alignas(16) DeblockRecord {
    static constexpr uint16_t kNoSlice = 0xFFFF;

    MbKind mb_kind = kMbPSkip;
    uint16_t slice_num = kNoSlice;
    uint16_t coded_blocks = 0;    // Bit 4 * row + column: that luma block has coefficients.
    std::array<uint8_t, 3> qp{};  // Y, Cb, Cr.
    DeblockSettings settings;
    Partitioning partitioning = Partitioning::Whole;
    bool transform_size_8x8_flag = false;
    bool mb_field_decoding_flag = false;
    uint8_t padding = 0;  // Lets a record be copied in one move.
};

// Magnitudes of a vector difference, saturated well above the largest threshold of 9.3.3.1.1.7.
struct alignas(2) MvdMagnitude {
    static constexpr int kMax = 127;

    uint8_t x;
    uint8_t y;
};

// Private to a slice, and needed only until the macroblock row below has been parsed.
struct alignas(16) DECODER_MB_CONTEXT {
    uint8_t total_coeff[24];  // Luma, Cb, Cr. CABAC only tells zero from the rest.
    int8_t ref_idx[2][4];
    MbKind mb_kind;
    uint8_t coded_block_pattern;
    uint8_t coded_dc_blocks;  // Bit 0 luma, bit 1 Cb, bit 2 Cr.
    uint8_t direct_mark;      // Bit per quadrant.
    uint8_t intra_chroma_pred_mode;
    bool transform_size_8x8_flag;
    bool mb_field_decoding_flag;
    std::array<int8_t, 4> right_intra_modes;  // Of the last column and the last row of blocks.
    std::array<int8_t, 4> bottom_intra_modes;
    MvdMagnitude mvd[2][16];  // CABAC only.
};

inline constexpr int8_t kRefUnused = -1;
inline constexpr int8_t kRefUnavailable = -2;
inline constexpr int8_t kIntraModeUnavailable = -1;
inline constexpr uint8_t kTotalCoeffUnavailable = 64;
inline constexpr int8_t kIntraNxNDcMode = 2;

// What a macroblock leaves to its neighbours unless its syntax says otherwise.
extern const DECODER_MB_CONTEXT kBlankContext;
// Stands in for a macroblock that is not available, with values that make the context rules come out right.
extern const DECODER_MB_CONTEXT kUnavailableContext;

// A slice keeps two rows of macroblock pairs.
inline constexpr int kNeighbourRows = 4;
constexpr size_t NeighbourBufferSize(int PicWidthInMbs) { return static_cast<size_t>(kNeighbourRows * PicWidthInMbs); }

}  // namespace decoder
