// Constant tables of ITU-T H.264 that both the encoder and the decoder need: scans, scaling, coded block patterns and
// deblocking thresholds. A raster position is y * N + x within an N x N block.
#pragma once

#include <array>
#include <cstdint>

namespace h264 {

// The tables by QP or deblocking index have kMaxQp + 1 = 52 entries and no bounds check, so clip
// an index to 0..51 before the lookup.
inline constexpr int kMaxQp = 51;

// clang-format off

// Raster position of each coefficient in scan order (8.5.6, 8.5.7).
inline constexpr std::array<uint8_t, 16> kZigzagScan4x4 = {
     0,  1,  4,  8,  5,  2,  3,  6,  9, 12, 13, 10,  7, 11, 14, 15,
};
// Descends the columns faster than the zigzag, because the lines of a field lie twice as far apart
// and leave more vertical detail. Entry 1 is position 4 (x 0, y 1), where the zigzag has position
// 1 (x 1, y 0).
inline constexpr std::array<uint8_t, 16> kFieldScan4x4 = {
     0,  4,  1,  8, 12,  5,  9, 13,  2,  6, 10, 14,  3,  7, 11, 15,
};
// The DCT code inverts this table to get its other orders, so it must stay a permutation of 0..63.
inline constexpr std::array<uint8_t, 64> kZigzagScan8x8 = {
     0,  1,  8, 16,  9,  2,  3, 10, 17, 24, 32, 25, 18, 11,  4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,  6,  7, 14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};
inline constexpr std::array<uint8_t, 64> kFieldScan8x8 = {
     0,  8, 16,  1,  9, 24, 32, 17,  2, 25, 40, 48, 56, 33, 10,  3,
    18, 41, 49, 57, 26, 11,  4, 19, 34, 42, 50, 58, 27, 12,  5, 20,
    35, 43, 51, 59, 28, 13,  6, 21, 36, 44, 52, 60, 29, 14, 22, 37,
    45, 53, 61, 30,  7, 15, 38, 46, 54, 62, 23, 31, 39, 47, 55, 63,
};

// Default scaling lists, in zigzag order (Tables 7-3 and 7-4).
inline constexpr std::array<uint8_t, 16> kDefaultScaling4x4Intra = {
     6, 13, 13, 20, 20, 20, 28, 28, 28, 28, 32, 32, 32, 37, 37, 42,
};
// Entry i belongs at raster position kZigzagScan4x4[i], for field macroblocks too: entry 2, a 14,
// goes to position 4.
inline constexpr std::array<uint8_t, 16> kDefaultScaling4x4Inter = {
    10, 14, 14, 20, 20, 20, 24, 24, 24, 24, 27, 27, 27, 30, 30, 34,
};
inline constexpr std::array<uint8_t, 64> kDefaultScaling8x8Intra = {
     6, 10, 10, 13, 11, 13, 16, 16, 16, 16, 18, 18, 18, 18, 18, 23,
    23, 23, 23, 23, 23, 25, 25, 25, 25, 25, 25, 25, 27, 27, 27, 27,
    27, 27, 27, 27, 29, 29, 29, 29, 29, 29, 29, 31, 31, 31, 31, 31,
    31, 33, 33, 33, 33, 33, 36, 36, 36, 36, 38, 38, 38, 40, 40, 42,
};
inline constexpr std::array<uint8_t, 64> kDefaultScaling8x8Inter = {
     9, 13, 13, 15, 13, 15, 17, 17, 17, 17, 19, 19, 19, 19, 19, 21,
    21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22, 22, 24, 24, 24, 24,
    24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 25, 27, 27, 27, 27, 27,
    27, 28, 28, 28, 28, 28, 30, 30, 30, 30, 32, 32, 32, 33, 33, 35,
};

// QPc by qPI (Table 8-15).
inline constexpr std::array<uint8_t, 52> kChromaQp = {
     0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
    26, 27, 28, 29, 29, 30, 31, 32, 32, 33, 34, 34, 35, 35, 36, 36, 37, 37, 37, 38, 38, 38, 39, 39, 39, 39,
};

// coded_block_pattern by codeNum (Table 9-4).
inline constexpr std::array<uint8_t, 48> kIntraCodedBlockPattern = {
    47, 31, 15,  0, 23, 27, 29, 30,  7, 11, 13, 14, 39, 43, 45, 46, 16,  3,  5, 10, 12, 19, 21, 26,
    28, 35, 37, 42, 44,  1,  2,  4,  8, 17, 18, 20, 24,  6,  9, 22, 25, 32, 33, 34, 36, 40, 38, 41,
};
// The low four bits flag the 8x8 luma blocks and the value divided by 16 is the chroma part, 0 to
// 2: 47 is 15 + 2 * 16. Inter gives its shortest code to 0, nothing coded, where intra gives it to
// 47.
inline constexpr std::array<uint8_t, 48> kInterCodedBlockPattern = {
     0, 16,  1,  2,  4,  8, 32,  3,  5, 10, 12, 15, 47,  7, 11, 13, 14,  6,  9, 31, 35, 37, 42, 44,
    33, 34, 36, 40, 39, 43, 45, 46, 17, 18, 20, 24, 19, 21, 26, 28, 23, 27, 29, 30, 22, 25, 38, 41,
};
// Without a chroma part 16 patterns remain: those below 16 from the larger table, in the same
// order. The standard uses this pair for 4:4:4 with jointly coded chroma as well.
inline constexpr std::array<uint8_t, 16> kIntraCodedBlockPatternMonochrome = {
    15,  0,  7, 11, 13, 14,  3,  5, 10, 12,  1,  2,  4,  8,  6,  9,
};
inline constexpr std::array<uint8_t, 16> kInterCodedBlockPatternMonochrome = {
     0,  1,  2,  4,  8,  3,  5, 10, 12, 15,  7, 11, 13, 14,  6,  9,
};

// Deblocking thresholds by indexA or indexB (Table 8-16), and tC0 by [indexA][bS - 1] (Table 8-17).
inline constexpr std::array<uint8_t, 52> kDeblockAlpha = {
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   4,   4,   5,   6,   7,   8,   9,  10,  12,  13,
     15,  17,  20,  22,  25,  28,  32,  36,  40,  45,  50,  56,  63,
     71,  80,  90, 101, 113, 127, 144, 162, 182, 203, 226, 255, 255,
};
// Up to index 15 both thresholds are 0, and as a sample difference must be smaller than its
// threshold, no edge is filtered there. The values are for 8-bit samples; greater depths scale
// them up.
inline constexpr std::array<uint8_t, 52> kDeblockBeta = {
      0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   2,   2,   2,   3,   3,   3,   3,   4,   4,   4,
      6,   6,   7,   7,   8,   8,   9,   9,  10,  10,  11,  11,  12,
     12,  13,  13,  14,  14,  15,  15,  16,  16,  17,  17,  18,  18,
};
// There is no column for bS 4, whose strong filter does not clip by tC0, and bS 0 must not be
// looked up, as it would index column -1.
inline constexpr uint8_t kDeblockTc0[52][3] = {
    { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0},
    { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0}, { 0,  0,  0},
    { 0,  0,  0}, { 0,  0,  1}, { 0,  0,  1}, { 0,  0,  1}, { 0,  0,  1}, { 0,  1,  1}, { 0,  1,  1}, { 1,  1,  1},
    { 1,  1,  1}, { 1,  1,  1}, { 1,  1,  1}, { 1,  1,  2}, { 1,  1,  2}, { 1,  1,  2}, { 1,  1,  2}, { 1,  2,  3},
    { 1,  2,  3}, { 2,  2,  3}, { 2,  2,  4}, { 2,  3,  4}, { 2,  3,  4}, { 3,  3,  5}, { 3,  4,  6}, { 3,  4,  6},
    { 4,  5,  7}, { 4,  5,  8}, { 4,  6,  9}, { 5,  7, 10}, { 6,  8, 11}, { 6,  8, 13}, { 7, 10, 14}, { 8, 11, 16},
    { 9, 12, 18}, {10, 13, 20}, {11, 15, 23}, {13, 17, 25},
};

// The matrices v of 8.5.9, by [qP % 6][position class].
inline constexpr uint8_t kNormAdjustClasses4x4[6][3] = {
    {10, 16, 13}, {11, 18, 14}, {13, 20, 16}, {14, 23, 18}, {16, 25, 20}, {18, 29, 23},
};
// Six rows suffice because the step size doubles with every 6 QP; the quotient qP / 6 becomes a
// shift. The columns follow the numbering of PositionClass8x8, so the two must change together.
inline constexpr uint8_t kNormAdjustClasses8x8[6][6] = {
    {20, 18, 32, 19, 25, 24}, {22, 19, 35, 21, 28, 26}, {26, 23, 42, 24, 33, 31},
    {28, 25, 45, 26, 35, 33}, {32, 28, 51, 30, 40, 38}, {36, 32, 58, 34, 46, 43},
};

// clang-format on

constexpr int PositionClass4x4(int x, int y) {
    // Class 0 has both coordinates even, class 1 both odd, class 2 one of each.
    if (x % 2 != y % 2) return 2;
    return x % 2;
}

constexpr int PositionClass8x8(int x, int y) {
    if (x % 2 == 1 && y % 2 == 1) return 1;
    // Exactly one coordinate is odd here, so a multiple of 4 can only be the even one.
    if (x % 2 == 1 || y % 2 == 1) return x % 4 == 0 || y % 4 == 0 ? 3 : 5;
    // Both are even from here on, so each remainder is 0 or 2: unequal ones give class 4, two
    // zeros class 0, two twos class 2.
    if (x % 4 != y % 4) return 4;
    return x % 4 == 0 ? 0 : 2;
}

// The classes are symmetric in x and y, so a transposed position gives the same factor. `qpMod6`
// must be 0..5.
constexpr int NormAdjust4x4(int qpMod6, int position) {
    return kNormAdjustClasses4x4[qpMod6][PositionClass4x4(position % 4, position / 4)];
}

// With `qpMod6` 0, position 10 is x 2, y 1: one is odd and neither is a multiple of 4, so class 5
// gives 24.
constexpr int NormAdjust8x8(int qpMod6, int position) {
    return kNormAdjustClasses8x8[qpMod6][PositionClass8x8(position % 8, position / 8)];
}

}  // namespace h264
