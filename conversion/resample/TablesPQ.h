// The 7-tap polyphase filters between standard-definition raster lines and coded lines.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <numeric>

namespace conversion {

// `p` outputs for every `q` inputs, with one row of taps for each of the `p` phases.
struct ResampleTablePQ {
    static constexpr int kTaps = 7;
    static constexpr int kUnityBits = 11;
    static constexpr int kMaxPhases = 45;
    static constexpr int kMaxWidth = 720;
    static constexpr int kBatch = 4;  // outputs that are computed together

    using Row = std::array<int16_t, kTaps + 1>;  // tap 0 meets the newest sample; the eighth is 0 and fills a vector

    // What one output is made of.
    struct Step {
        int16_t newest;  // the input sample under tap 0
        int16_t phase;
    };

    // Takes the rows up to the middle one. The others are their mirror images.
    constexpr ResampleTablePQ(int from, int to, int lag, std::initializer_list<Row> firstHalf)
        : inWidth(from), outWidth(to), p(to / std::gcd(from, to)), q(from / std::gcd(from, to)), yCbCrLag(lag) {
        int phase = 0;
        for (const Row& row : firstHalf) SetRow(phase++, row);

        int position = p / 2;                            // in phases
        while (position / p < kTaps / 2) position += q;  // until the first sample has reached the centre tap
        for (Step& step : steps) {
            step = {static_cast<int16_t>(position / p), static_cast<int16_t>(position % p)};
            position += q;
        }
    }

    // Also sets the row's mirror image. Row 0 has none when `p` is even.
    constexpr void SetRow(int phase, const Row& row) {
        const int mirror = p / 2 * 2 - phase;
        for (int tap = 0; tap < kTaps && mirror < p; ++tap) rows[mirror][tap] = row[kTaps - 1 - tap];
        rows[phase] = row;
    }

    int inWidth;
    int outWidth;
    int p;
    int q;
    int yCbCrLag;  // samples by which a YCbCr line is written late; one late undoes the lead of the way down
    std::array<Row, kMaxPhases> rows{};
    std::array<Step, kMaxWidth + kBatch> steps{};
};

// clang-format off

inline constexpr ResampleTablePQ kTable720To352{720, 352, 0, {
    { -16,   -4,  270,  766,  766,  270,   -4},
    { -15,    0,  291,  781,  749,  249,   -7},
    { -15,    4,  314,  796,  731,  228,  -10},
    { -15,   10,  337,  808,  712,  209,  -13},
    { -16,   16,  360,  820,  692,  190,  -14},
    { -16,   23,  385,  830,  671,  171,  -16},
    { -16,   30,  409,  839,  649,  154,  -17},
    { -17,   39,  434,  845,  626,  138,  -17},
    { -17,   48,  458,  851,  604,  122,  -18},
    { -17,   58,  483,  855,  580,  107,  -18},
    { -18,   69,  507,  858,  556,   94,  -18},
    { -18,   81,  531,  860,  531,   81,  -18},
}};

inline constexpr ResampleTablePQ kTable352To720{352, 720, 1, {
    {   4,   15, -192, 1221, 1180, -198,   18},
    {   5,   12, -185, 1260, 1139, -204,   21},
    {   6,    8, -178, 1297, 1098, -207,   24},
    {   7,    4, -169, 1334, 1056, -210,   26},
    {   8,    0, -158, 1369, 1013, -211,   27},
    {   9,   -5, -145, 1401,  971, -212,   29},
    {  10,  -10, -133, 1435,  927, -211,   30},
    {  11,  -15, -118, 1465,  884, -210,   31},
    {  12,  -20, -102, 1494,  840, -208,   32},
    {  13,  -26,  -84, 1520,  797, -205,   33},
    {  14,  -33,  -65, 1547,  753, -201,   33},
    {  15,  -39,  -45, 1571,  710, -197,   33},
    {  16,  -46,  -23, 1593,  667, -192,   33},
    {  17,  -53,    0, 1614,  624, -187,   33},
    {  18,  -60,   25, 1632,  581, -181,   33},
    {  19,  -67,   51, 1647,  540, -175,   33},
    {  20,  -75,   78, 1662,  499, -168,   32},
    {  21,  -83,  106, 1676,  458, -161,   31},
    {  22,  -91,  136, 1686,  418, -154,   31},
    {  24,  -99,  168, 1691,  380, -146,   30},
    {  25, -107,  200, 1697,  342, -138,   29},
    {  26, -115,  234, 1701,  305, -131,   28},
    {  27, -123,  269, 1702,  269, -123,   27},
}};

inline constexpr ResampleTablePQ kTable352To180{352, 180, 1, {
    { -15,  -13,  263,  791,  784,  252,  -14},
    { -15,  -11,  274,  800,  775,  241,  -16},
    { -15,  -10,  285,  810,  765,  230,  -17},
    { -16,   -8,  297,  817,  756,  220,  -18},
    { -16,   -6,  309,  824,  746,  210,  -19},
    { -16,   -3,  320,  831,  736,  200,  -20},
    { -16,   -1,  332,  838,  725,  190,  -20},
    { -16,    2,  345,  843,  715,  180,  -21},
    { -17,    4,  357,  850,  704,  171,  -21},
    { -17,    7,  369,  856,  693,  162,  -22},
    { -17,   10,  381,  861,  682,  153,  -22},
    { -17,   14,  394,  865,  670,  144,  -22},
    { -18,   17,  407,  870,  658,  136,  -22},
    { -18,   21,  419,  873,  647,  128,  -22},
    { -18,   25,  432,  876,  635,  120,  -22},
    { -19,   29,  445,  880,  623,  112,  -22},
    { -19,   34,  458,  882,  610,  105,  -22},
    { -19,   38,  471,  885,  598,   97,  -22},
    { -20,   43,  483,  889,  585,   90,  -22},
    { -20,   48,  496,  889,  573,   84,  -22},
    { -20,   53,  510,  890,  560,   77,  -22},
    { -21,   59,  522,  890,  548,   71,  -21},
    { -21,   65,  535,  890,  535,   65,  -21},
}};

inline constexpr ResampleTablePQ kTable720To288{720, 288, 0, {
    {  -8,   36,  308,  684,  684,  308,   36},
    {   0,  136,  513,  750,  513,  136,    0},
}};

inline constexpr ResampleTablePQ kTable288To720{288, 720, -1, {
    {   8,    0, -155, 1366, 1009, -205,   25},
    {  15,  -50,    0, 1613,  620, -180,   30},
    {  24, -117,  266, 1702,  266, -117,   24},
}};

inline constexpr ResampleTablePQ kTable288To360{288, 360, 0, {
    {   8,    0, -155, 1366, 1009, -205,   25},
    {  15,  -50,    0, 1613,  620, -180,   30},
    {  24, -117,  266, 1703,  266, -117,   24},
}};

inline constexpr ResampleTablePQ kTable288To180{288, 180, 0, {
    { -10,  -50,  233,  960,  841,  119,  -45},
    { -15,  -44,  374, 1039,  693,   35,  -34},
    { -24,  -18,  532, 1068,  532,  -18,  -24},
}};

inline constexpr ResampleTablePQ kTable720To180{720, 180, 0, {
    {  26,  158,  495,  691,  495,  158,   26},
}};

// The filter that leads to 720 samples, but for the rounding of four rows.
inline constexpr ResampleTablePQ kTable352To360 = [] {
    ResampleTablePQ table{352, 360, 0, {}};
    table.rows = kTable352To720.rows;
    table.SetRow( 0, {   4,   15, -192, 1222, 1180, -199,   18});
    table.SetRow( 1, {   5,   12, -185, 1259, 1140, -204,   21});
    table.SetRow( 5, {   9,   -5, -146, 1402,  971, -212,   29});
    table.SetRow(14, {  18,  -60,   25, 1631,  582, -181,   33});
    return table;
}();

// clang-format on

}  // namespace conversion
