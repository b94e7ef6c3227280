/*
 * Computes, at construction, the multipliers and rounding terms that quantise coefficients without
 * a division. Chroma lookups go through an index map into the same array as luma, so up to QP 51
 * both share sets, while the coarser steps have chroma sets of their own at its end.
 */
#include "H264VidEncode/src/core/QuantTables.h"

#include <algorithm>

#include "common/H264Tables.h"

namespace encoder {
namespace {

// The forward counterparts of the matrices v of H.264 8.5.9, by [QP % 6][position class].
constexpr int kForward4x4[6][3] = {{13107, 5243, 8066}, {11916, 4660, 7490}, {10082, 4194, 6554},
                                   {9362, 3647, 5825},  {8192, 3355, 5243},  {7282, 2893, 4559}};
constexpr int kForward8x8[6][6] = {
    {13107, 11428, 20972, 12222, 16777, 15481}, {11916, 10826, 19174, 11058, 14980, 14290},
    {10082, 8943, 15978, 9675, 12710, 11985},   {9362, 8228, 14913, 8931, 11984, 11259},
    {8192, 7346, 13159, 7740, 10486, 9777},     {7282, 6428, 11570, 6830, 9118, 8640}};

// How much of a quantiser step is rounded up, in 64ths.
constexpr int kIntraRounding = 21;
// A coefficient needs 53/64 of a step to reach level 1 here, against 43/64 for intra, so more
// small residuals become zero.
constexpr int kInterRounding = 11;

constexpr int kAllFrequencies = 8;

// The multiplier for a shift by 16. The factors of the 4x4 transform are meant for a shift by 15.
template <int kSize>
int multiplier(int qp, int x, int y) {
    const int factor = kSize == 4 ? 2 * kForward4x4[qp % 6][h264::PositionClass4x4(x, y)]
                                  : kForward8x8[qp % 6][h264::PositionClass8x8(x, y)];
    const int shift = qp / 6;
    // Rounds to nearest. At QP 51 the class 0 factor of a 4x4 block is 2 * 9362 = 18724, the shift
    // is 8, and the result is 73.
    return (factor + ((1 << shift) >> 1)) >> shift;
}

template <int kSize>
QuantFactors<kSize * kSize> make_factors(int qp, int rounding, int kept_frequencies) {
    QuantFactors<kSize * kSize> factors{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int mf = multiplier<kSize>(qp, x, y);
            factors.mf[y * kSize + x] = static_cast<uint16_t>(std::max(x, y) < kept_frequencies ? mf : 0);
            // Uses the unmasked mf, so a dropped frequency causes no division by zero. For intra
            // with mf 73 this is (21504 + 36) / 73 = 295.
            factors.f[y * kSize + x] = static_cast<uint16_t>(std::min(((rounding << 10) + mf / 2) / mf, 32768 / mf));
        }
    }
    return factors;
}

QUANT_SET make_set(int qp, int kept_frequencies) {
    return {
        make_factors<4>(qp, kIntraRounding, kept_frequencies), make_factors<4>(qp, kInterRounding, kept_frequencies),
        make_factors<8>(qp, kIntraRounding, kept_frequencies), make_factors<8>(qp, kInterRounding, kept_frequencies)};
}

}  // namespace

int chroma_qp(int qp, int chroma_qp_index_offset) {
    return h264::kChromaQp[std::clamp(qp + chroma_qp_index_offset, 0, kMaxQp)];
}

QuantTables::QuantTables(int chroma_qp_index_offset) {
    for (int qp = 0; qp <= kMaxQp; ++qp) {
        sets_[qp] = make_set(qp, kAllFrequencies);
        chroma_set_[qp] = static_cast<uint8_t>(chroma_qp(qp, chroma_qp_index_offset));
    }
    // Needs the chroma QP of QP 51 from the loop above. Index 52 keeps 3 frequencies per side, 54
    // keeps 1; their chroma sets take slots 55 to 57.
    for (int index = kMaxQp + 1; index <= kMaxQuantIndex; ++index) {
        const int kept_frequencies = kMaxQuantIndex + 1 - index;
        sets_[index] = make_set(kMaxQp, kept_frequencies);
        chroma_set_[index] = static_cast<uint8_t>(index + kCoarseSteps);
        sets_[chroma_set_[index]] = make_set(chroma_set_[kMaxQp], kept_frequencies);
    }
}

}  // namespace encoder
