// A 4x4 block is one vector.
#include "H264VidEncode/src/dsp/Quant.h"
#include "H264VidEncode/src/dsp/WideLanes.h"
#include "common/H264Tables.h"

namespace encoder {
namespace {

using namespace wide;

unsigned quant_4x4_quad_avx2(int16_t* coefficients, int first, const uint16_t* mf, const uint16_t* f) {
    const Words kept = words(_mm256_setr_epi32(first * 0xFFFF, 0, 0, 0, 0, 0, 0, 0));
    // With `first` 1, a zero multiplier at position 0 makes its magnitude zero, so it cannot count
    // as a level; its old value is merged back before the store.
    const __m256i multipliers = bits(words(load(mf)) & ~kept), offsets = load(f);
    unsigned blocks = 0;
    for (int block = 0; block < 4; ++block, coefficients += 16) {
        const __m256i values = load(coefficients);
        const __m256i magnitudes =
            _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_abs_epi16(values), offsets), multipliers);
        store(coefficients, bits(words(_mm256_sign_epi16(magnitudes, values)) | (words(values) & kept)));
        // The test sees magnitudes before the signs are applied. A zero coefficient passes as zero
        // only because f * mf stays below 65536.
        blocks |= unsigned{!_mm256_testz_si256(magnitudes, magnitudes)} << block;
    }
    return blocks;
}

// The byte shuffle that brings the levels of one half of a block to their places in scan order, and clears the others.
struct ScanShuffle {
    constexpr ScanShuffle(const std::array<uint8_t, 16>& order, int half) {
        // An index of 0x80 clears the byte. If order[3] is 8, output bytes 6 and 7 are cleared for
        // half 0 and take source bytes 0 and 1 for half 1.
        for (int i = 0; i < 32; ++i) bytes[i] = order[i / 2] / 8 == half ? order[i / 2] % 8 * 2 + i % 2 : 0x80;
    }
    uint8_t bytes[32]{};
};

template <const auto& Order, bool KeepFirst>
void scan_4x4_avx2(const int16_t* raster, int16_t* scanned) {
    static constexpr ScanShuffle kUpper(Order, 0), kLower(Order, 1);
    const auto place = [](const int16_t* half, const ScanShuffle& shuffle) {
        // The byte shuffle cannot cross lanes, so the half is copied into both, and any output
        // position can reach it.
        return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(load_half(half)), load(shuffle.bytes));
    };
    __m256i levels = _mm256_or_si256(place(raster, kUpper), place(raster + 8, kLower));
    // The old first value must be read before the store below overwrites it.
    if (KeepFirst) levels = _mm256_insert_epi16(levels, scanned[0], 0);
    store(scanned, levels);
}

}  // namespace

void install_quant_avx2(QUANT_DSP_TABLE& table) {
    table.quant_4x4_quad = quant_4x4_quad_avx2;
    table.scan_4x4 = {scan_4x4_avx2<h264::kZigzagScan4x4, false>, scan_4x4_avx2<h264::kFieldScan4x4, false>};
    table.scan_4x4_ac = {scan_4x4_avx2<h264::kZigzagScan4x4, true>, scan_4x4_avx2<h264::kFieldScan4x4, true>};
}

}  // namespace encoder
