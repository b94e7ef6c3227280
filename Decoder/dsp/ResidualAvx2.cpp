// The 8x8 transform with a whole row of 32-bit values in one vector.

#include "Decoder/dsp/Dequantise.h"
#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/WideVectors.h"

namespace decoder {
namespace {

struct WideInts {
    __m256i v;

    static WideInts Widen(Words words) { return {_mm256_cvtepi16_epi32(words.v)}; }
    // Packs the low four lanes, then the high four, so the values keep their order.
    Words Saturate16() const { return {_mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1))}; }

    WideInts operator+(WideInts other) const { return {_mm256_add_epi32(v, other.v)}; }
    WideInts operator-(WideInts other) const { return {_mm256_sub_epi32(v, other.v)}; }
    WideInts operator>>(int bits) const { return {_mm256_srai_epi32(v, bits)}; }
};

// Transposes while the values are still 16 bits wide and widens afterwards, so the transform's
// sums have 32 bits of room.
[[gnu::always_inline]] inline std::array<WideInts, 8> Columns(const std::array<Words, 8>& rows) {
    const std::array<Words, 8> columns = Transpose<2, 3>(rows);
    return Generate<8>([&](int x) { return WideInts::Widen(columns[x]); });
}

void DequantIdct8x8Add(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6) {
    // Element x of the input is column x, so this pass transforms all eight rows at once.
    const auto transposed = InverseTransform(Columns(Dequantise<8>(levels, scale, qpDiv6)));
    // Saturating between the passes matches DequantIdct in the plain kernels, and the second
    // transpose turns columns back into rows.
    auto rows = Columns(Generate<8>([&](int x) { return transposed[x].Saturate16(); }));
    // Row 0 enters every output of the vertical pass with weight one, so adding 32 here rounds all
    // eight rows before the shift by 6.
    rows[0] = rows[0] + WideInts{_mm256_set1_epi32(32)};
    rows = InverseTransform(rows);
    for (int y = 0; y < 8; y += 2)
        AddTwoRows(dst + y * stride, stride, (rows[y] >> 6).Saturate16(), (rows[y + 1] >> 6).Saturate16());
}

}  // namespace

void UseResidualAvx2(ResidualKernels& kernels) { kernels.DequantIdct8x8Add = DequantIdct8x8Add; }

}  // namespace decoder
