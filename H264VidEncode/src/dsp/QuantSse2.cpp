/*
 * Quantises eight coefficients at a time and reorders or classifies levels with 128-bit vectors.
 * The quantisers share `quantise`, store the levels in place and use `any_level` for their result.
 * The scans resolve their order tables at compile time, so each vector is gathered from eight
 * fixed positions. The install function replaces table entries according to two separate CPU bits.
 */
#include <utility>

#include "H264VidEncode/src/dsp/CpuMask.h"
#include "H264VidEncode/src/dsp/Lanes.h"
#include "H264VidEncode/src/dsp/Quant.h"
#include "common/H264Tables.h"

namespace encoder {
namespace {

using namespace lanes;

Words quantise(Words coefficients, __m128i mf, __m128i f) {
    const Words sign = coefficients >> 15;
    const Words level = words(_mm_mulhi_epu16(_mm_adds_epu16(bits(magnitude(coefficients)), f), mf));
    // Negates where `sign` is -1: level 20 becomes -21 after the exclusive or, and -20 after the
    // subtraction.
    return (level ^ sign) - sign;
}

Words quantise_eight(const int16_t* coefficients, const uint16_t* mf, const uint16_t* f) {
    return quantise(words(load<16>(coefficients)), load<16>(mf), load<16>(f));
}

bool any_level(Words levels) { return _mm_movemask_epi8(bits(levels == 0)) != 0xFFFF; }

inline bool quant_4x4_sse2(int16_t* coefficients, int first, const uint16_t* mf, const uint16_t* f) {
    const Words kept = words(_mm_cvtsi32_si128(first * 0xFFFF));
    // Position 0 is cleared before the test in the return statement, so a kept DC value does not
    // make the block count as coded.
    const Words low = quantise_eight(coefficients, mf, f) & ~kept;
    const Words high = quantise_eight(coefficients + 8, mf + 8, f + 8);
    // The old coefficients are loaded again here, before this store replaces them.
    store<16>(coefficients, bits(low | (words(load<16>(coefficients)) & kept)));
    store<16>(coefficients + 8, bits(high));
    return any_level(low | high);
}

unsigned quant_4x4_quad_sse2(int16_t* coefficients, int first, const uint16_t* mf, const uint16_t* f) {
    unsigned blocks = 0;
    for (int block = 0; block < 4; ++block)
        blocks |= unsigned{quant_4x4_sse2(coefficients + 16 * block, first, mf, f)} << block;
    return blocks;
}

bool quant_8x8_sse2(int16_t* coefficients, const uint16_t* mf, const uint16_t* f) {
    Words all{};
    for (int i = 0; i < 64; i += 8) {
        const Words levels = quantise_eight(coefficients + i, mf + i, f + i);
        store<16>(coefficients + i, bits(levels));
        all |= levels;
    }
    return any_level(all);
}

bool quant_chroma_dc_mmxext(int16_t* dc, uint16_t mf, uint16_t f) {
    const Words levels = quantise(words(load<8>(dc)), bits(splat(mf)), bits(splat(f)));
    store<8>(dc, bits(levels));
    // The test covers eight lanes, so the four beyond the DC values must also come out as zero.
    return any_level(levels);
}

template <const auto& Order, size_t Start>
Words gather_eight(const int16_t* raster) {
    return [raster]<size_t... I>(std::index_sequence<I...>) { return Words{raster[Order[Start + I]]...}; }
    (std::make_index_sequence<8>{});
}

template <const auto& Order>
void scan_sse2(const int16_t* raster, int16_t* scanned) {
    // One group is written for each eight positions: two for a 4x4 block, eight for an 8x8 block.
    [=]<size_t... Group>(std::index_sequence<Group...>) {
        (store<16>(scanned + 8 * Group, bits(gather_eight<Order, 8 * Group>(raster))), ...);
    }
    (std::make_index_sequence<Order.size() / 8>{});
}

template <const auto& Order>
void scan_ac_sse2(const int16_t* raster, int16_t* scanned) {
    // scan_sse2 writes all positions, so the first output value is saved and put back.
    const int16_t kept = scanned[0];
    scan_sse2<Order>(raster, scanned);
    scanned[0] = kept;
}

LevelMasks level_masks_sse2(const int16_t* levels) {
    // Packing saturates, so a magnitude of 300 becomes 127 and still exceeds both limits.
    // Truncation would turn 256 into 0.
    const __m128i magnitudes =
        _mm_packs_epi16(bits(magnitude(words(load<16>(levels)))), bits(magnitude(words(load<16>(levels + 8)))));
    const auto above = [magnitudes](char limit) {
        return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(magnitudes, _mm_set1_epi8(limit))));
    };
    return {above(0), above(1)};
}

}  // namespace

void install_quant_sse2(QUANT_DSP_TABLE& table, uint32_t cpu_mask) {
    if (cpu_mask & kCpuMmxExt) table.quant_chroma_dc = quant_chroma_dc_mmxext;
    if (cpu_mask & kCpuSse2) {
        table.quant_4x4 = quant_4x4_sse2;
        table.quant_4x4_quad = quant_4x4_quad_sse2;
        table.level_masks = level_masks_sse2;
        table.quant_8x8 = quant_8x8_sse2;
        table.scan_4x4 = {scan_sse2<h264::kZigzagScan4x4>, scan_sse2<h264::kFieldScan4x4>};
        table.scan_4x4_ac = {scan_ac_sse2<h264::kZigzagScan4x4>, scan_ac_sse2<h264::kFieldScan4x4>};
        table.scan_8x8 = {scan_sse2<h264::kZigzagScan8x8>, scan_sse2<h264::kFieldScan8x8>};
    }
}

}  // namespace encoder
