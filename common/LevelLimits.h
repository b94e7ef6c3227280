// The limits of each level, up to 5.1 (H.264 Table A-1).
#pragma once

#include <cstdint>

namespace h264 {

struct LevelLimits {
    uint8_t levelIdc;  // 9 stands for level 1b
    uint32_t maxMbsPerSecond;
    uint32_t maxFrameMbs;
    uint32_t maxDpbMbs;
    uint32_t maxBitRate;       // in units of cpbBrVclFactor bit/s: 1000, or 1250 in High profile
    uint32_t maxCpbSize;       // in units of cpbBrVclFactor bits
    uint16_t verticalMvRange;  // vertical vectors lie in [-range, range) luma frame samples
    uint8_t maxMvsPer2Mb;      // motion vectors in two consecutive macroblocks; 0 where the level sets no limit
    bool minLumaBiPred8x8;     // no bi-predicted partition smaller than 8x8 (A.3.3, for B slices)
};

// clang-format off
inline constexpr LevelLimits kLevelLimits[] = {
    {10,   1485,    99,    396,     64,    175,  64,  0, false},
    { 9,   1485,    99,    396,    128,    350,  64,  0, false},
    {11,   3000,   396,    900,    192,    500, 128,  0, false},
    {12,   6000,   396,   2376,    384,   1000, 128,  0, false},
    {13,  11880,   396,   2376,    768,   2000, 128,  0, false},
    {20,  11880,   396,   2376,   2000,   2000, 128,  0, false},
    {21,  19800,   792,   4752,   4000,   4000, 256,  0, false},
    {22,  20250,  1620,   8100,   4000,   4000, 256,  0, false},
    {30,  40500,  1620,   8100,  10000,  10000, 256, 32, false},
    {31, 108000,  3600,  18000,  14000,  14000, 512, 16, true },
    {32, 216000,  5120,  20480,  20000,  20000, 512, 16, true },
    {40, 245760,  8192,  32768,  20000,  25000, 512, 16, true },
    {41, 245760,  8192,  32768,  50000,  62500, 512, 16, true },
    {42, 522240,  8704,  34816,  50000,  62500, 512, 16, true },
    {50, 589824, 22080, 110400, 135000, 135000, 512, 16, true },
    {51, 983040, 36864, 184320, 240000, 240000, 512, 16, true },
};
// clang-format on

// The row of `levelIdc`, or null for a level that the table does not hold.
constexpr const LevelLimits* FindLevelLimits(int levelIdc) {
    for (const LevelLimits& limits : kLevelLimits)
        if (limits.levelIdc == levelIdc) return &limits;
    return nullptr;
}

}  // namespace h264
