/*
 * Converts lines of several YCbCr layouts to and from streams of 16-bit levels, one register at a
 * time. Each kernel works through whole blocks of 8, 12 or 16 samples and returns how many samples
 * it has done; the tail is left to the caller, and a run shorter than a block gives 0. The kernels
 * share no state. Where even and odd samples have their own scales, the constants alternate by
 * lane, which fits because a run starts at an even sample and a block has an even length. Two of
 * the unpackers compute 32-bit levels with 0x8000 taken off and narrow them through
 * PackLoweredLevels.
 */
#include <cstdint>

#include "conversion/formatter/Sse2.h"
#include "conversion/formatter/layouts/YuvKernels.h"

namespace conversion {
namespace {

using namespace sse2;

constexpr int kLanes = 8;

// Only the low 16 bits of each argument are kept, so values above 32767 and inverted integers can
// be passed as bit patterns.
__m128i Words(int even, int odd) {
    return _mm_unpacklo_epi16(_mm_set1_epi16(static_cast<int16_t>(even)), _mm_set1_epi16(static_cast<int16_t>(odd)));
}
__m128i Integers(int even, int odd) { return _mm_setr_epi32(even, odd, even, odd); }
__m128 Floats(float even, float odd) { return _mm_setr_ps(even, odd, even, odd); }

// SSE2 can only pack to signed words, so levels are packed with this taken off.
constexpr int kHalfRange = 0x8000;
// The saturation of the pack is what clamps levels to 0..65535. A level of -5 arrives as -32773,
// packs to -32768 and becomes 0 once the top bit is flipped; 0x9000 arrives as 0x1000 and comes
// back as 0x9000.
__m128i PackLoweredLevels(__m128i low, __m128i high) {
    return _mm_xor_si128(_mm_packs_epi32(low, high), _mm_set1_epi16(INT16_MIN));
}

}  // namespace

int yuv2_14::UnpackSse2(const uint8_t* source, int samples, const Alternating<ToLevel>& scales, uint16_t* stream) {
    // Shifted up by as much as the sum is later shifted down, so that exactly 0x8000 comes off
    // each level and its rounding stays the same.
    constexpr int kLowering = kHalfRange << ToLevel::kShift;
    const __m128i gains = Words(scales.even.gain, scales.odd.gain);
    const __m128i offsets = Integers(scales.even.offset - kLowering, scales.odd.offset - kLowering);
    const auto level = [&](__m128i products) {
        return _mm_srai_epi32(_mm_add_epi32(products, offsets), ToLevel::kShift);
    };
    int i = 0;
    for (; i + kLanes <= samples; i += kLanes) {
        const __m128i words = Load(source + i * sizeof(int16_t));
        // The two halves of the signed products, interleaved below into 32-bit values. The gains
        // must fit a signed word for this.
        const __m128i low = _mm_mullo_epi16(words, gains);
        const __m128i high = _mm_mulhi_epi16(words, gains);
        Store(stream + i,
              PackLoweredLevels(level(_mm_unpacklo_epi16(low, high)), level(_mm_unpackhi_epi16(low, high))));
    }
    return i;
}

int yuv2_14::PackSse2(const uint16_t* stream, int samples, const Alternating<FromLevel>& scales, uint8_t* destination) {
    const FromLevel even = scales.even, odd = scales.odd;
    const __m128i gains = Words(even.gain, odd.gain);
    // The 32-bit sum of product and rest is formed in halves: the high halves are added, and the
    // low halves matter only for their carry.
    const __m128i restHigh = Words(even.Rest() >> 16, odd.Rest() >> 16);
    // With a low half of 1 in the rest, the inverse is 0xFFFE: a product half of 0xFFFF carries,
    // and one of 0xFFFE does not.
    const __m128i carryAbove = Words(~even.Rest() ^ kHalfRange, ~odd.Rest() ^ kHalfRange);
    const __m128i lowering = Words(even.Lowering(), odd.Lowering());
    int i = 0;
    for (; i + kLanes <= samples; i += kLanes) {
        const __m128i levels = Load(stream + i);
        // The low halves of the product and the rest carry into the high half where the product's exceeds the rest's
        // inverted. With the sign bits of both flipped, a signed comparison tells.
        const __m128i low = _mm_xor_si128(_mm_mullo_epi16(levels, gains), _mm_set1_epi16(INT16_MIN));
        const __m128i high = _mm_add_epi16(_mm_mulhi_epu16(levels, gains), restHigh);
        // A true comparison is -1 in its lane, so subtracting it adds the carry.
        const __m128i carried = _mm_sub_epi16(high, _mm_cmpgt_epi16(low, carryAbove));
        // The low 16 bits of the sum are already gone, which leaves kShift - 16 to shift. The
        // shift is logical because the sum is unsigned, so the lowering, which can make a result
        // negative, has to come after it.
        Store(destination + i * sizeof(int16_t),
              _mm_sub_epi16(_mm_srli_epi16(carried, FromLevel::kShift - 16), lowering));
    }
    return i;
}

int yuv2_8::UnpackSse2(ConstRasterRow source, int samples, uint16_t* stream) {
    // Each lane gets its pair's byte, and a multiplication moves its own two bits to the top of that byte.
    const __m128i toTop = _mm_setr_epi16(64, 16, 4, 1, 64, 16, 4, 1);
    // For the byte 0xE4 the four lanes give 0, 0x40, 0x80 and 0xC0, the two-bit values 0, 1, 2 and
    // 3. The mask removes the bits of the other samples.
    const auto lowBits = [&](__m128i bytes) {
        return _mm_and_si128(_mm_mullo_epi16(bytes, toTop), _mm_set1_epi16(0xC0));
    };
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 2 * kLanes <= samples; i += 2 * kLanes) {
        const __m128i high = Load(source.data + i);
        const __m128i once =
            _mm_unpacklo_epi8(_mm_cvtsi32_si128(LoadSample<int32_t>(source.lowBits + i / kPairSamples, 0)), zero);
        // Doubled here as words and below as double words, each of the four bytes fills four
        // lanes, one for each sample of its pair.
        const __m128i twice = _mm_unpacklo_epi16(once, once);
        // With zero as the first operand the byte lands in the upper half of its lane: 0x80 with
        // low bits 3 becomes 0x80C0.
        Store(stream + i, _mm_or_si128(_mm_unpacklo_epi8(zero, high), lowBits(_mm_unpacklo_epi32(twice, twice))));
        Store(stream + i + kLanes,
              _mm_or_si128(_mm_unpackhi_epi8(zero, high), lowBits(_mm_unpackhi_epi32(twice, twice))));
    }
    return i;
}

int yuv_float::UnpackUpwardSse2(const uint8_t* source, int samples, const Alternating<Scale>& scales,
                                uint16_t* stream) {
    const __m128 excursions = Floats(scales.even.excursion, scales.odd.excursion);
    const __m128 zeros = Floats(scales.even.zero + 0.5F, scales.odd.zero + 0.5F);
    const auto level = [&](int first) {
        const __m128 values = _mm_castsi128_ps(Load(source + first * sizeof(float)));
        // A level above the range, infinity too, is held to its top first. NaN passes minps as its second operand, and
        // becomes the most negative integer, and then 0 like every negative level.
        const __m128 scaled = _mm_add_ps(_mm_mul_ps(values, excursions), zeros);
        // Under the default rounding mode this rounds to nearest, on top of the half already in
        // `zeros`: 4096.25 becomes 4096.75 and then 4097.
        const __m128i levels = _mm_cvtps_epi32(_mm_min_ps(_mm_set1_ps(float{UINT16_MAX}), scaled));
        // The sign bit, spread over the lane, clears negative levels. Then 0x8000 comes off, as
        // PackLoweredLevels expects.
        return _mm_sub_epi32(_mm_andnot_si128(_mm_srai_epi32(levels, 31), levels), _mm_set1_epi32(kHalfRange));
    };
    int i = 0;
    for (; i + kLanes <= samples; i += kLanes) Store(stream + i, PackLoweredLevels(level(i), level(i + kLanes / 2)));
    return i;
}

int yuv_float::PackSse2(const uint16_t* stream, int samples, const Alternating<Scale>& scales, uint8_t* destination) {
    const __m128 zeros = Floats(scales.even.zero, scales.odd.zero);
    const __m128 steps = Floats(1 / scales.even.excursion, 1 / scales.odd.excursion);
    const auto store = [&](int first, __m128i levels) {
        const __m128 values = _mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(levels), zeros), steps);
        Store(destination + first * sizeof(float), _mm_castps_si128(values));
    };
    int i = 0;
    for (; i + kLanes <= samples; i += kLanes) {
        const __m128i levels = Load(stream + i);
        // Extended with zeros, since levels from 0x8000 up would turn negative if their sign were
        // extended.
        store(i, _mm_unpacklo_epi16(levels, _mm_setzero_si128()));
        store(i + kLanes / 2, _mm_unpackhi_epi16(levels, _mm_setzero_si128()));
    }
    return i;
}

// Both V210 kernels treat a word as four levels, the last of which is the first of the next word.
constexpr int kGroupSamples = 4 * v210::kWordSamples;

int v210::UnpackSse2(const uint8_t* source, int samples, uint16_t* stream) {
    const __m128i inLowWord = _mm_set1_epi32(0xFFC0);
    const __m128i inHighWord = _mm_slli_epi32(inLowWord, 16);
    int i = 0;
    for (; i + kGroupSamples <= samples; i += kGroupSamples, source += sizeof(__m128i)) {
        const __m128i words = Load(source);
        // The fields at bits 0, 10 and 20 move to bits 6, 22 and 6, so the first two form a pair
        // of levels and the third starts another pair. The masks drop the neighbouring fields and
        // the top two bits of the word.
        const __m128i first = _mm_and_si128(_mm_slli_epi32(words, kLevelShift), inLowWord);
        const __m128i second = _mm_and_si128(_mm_slli_epi32(words, 2 * kLevelShift), inHighWord);
        const __m128i third = _mm_and_si128(_mm_srli_epi32(words, 2 * kFieldBits - kLevelShift), inLowWord);
        const __m128i low = _mm_unpacklo_epi32(_mm_or_si128(first, second), third);
        const __m128i high = _mm_unpackhi_epi32(_mm_or_si128(first, second), third);
        // Each store writes four levels, the fourth a zero that the next store replaces, so they
        // must run in rising order. The last leaves a zero one level past the group, and the
        // stream needs room for it.
        StoreLow(stream + i, low);
        StoreHigh(stream + i + kWordSamples, low);
        StoreLow(stream + i + 2 * kWordSamples, high);
        StoreHigh(stream + i + 3 * kWordSamples, high);
    }
    return i;
}

int v210::PackSse2(const uint16_t* stream, int samples, uint8_t* destination) {
    // Codes 5, 7 and 9 give 5 + 7 * 1024 = 7173 and 9. The factor 0 drops the fourth level, which
    // belongs to the next word.
    const __m128i places = _mm_setr_epi16(1, 1 << kFieldBits, 1, 0, 1, 1 << kFieldBits, 1, 0);
    // Of each of two words: its first two fields in place, then its third.
    const auto twoWords = [&](const uint16_t* levels) {
        // For the last word of a group the second load reaches one level past the group, so that
        // level must be readable.
        const __m128i both = _mm_unpacklo_epi64(LoadLow(levels), LoadLow(levels + kWordSamples));
        return _mm_castsi128_ps(_mm_madd_epi16(_mm_srli_epi16(both, kLevelShift), places));
    };
    int i = 0;
    for (; i + kGroupSamples <= samples; i += kGroupSamples, destination += sizeof(__m128i)) {
        const __m128 low = twoWords(stream + i);
        const __m128 high = twoWords(stream + i + 2 * kWordSamples);
        // Lanes 0 and 2 of each half hold the joined first two fields, lanes 1 and 3 the third,
        // which still has to move up to bit 20.
        const __m128i firstTwo = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i third = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
        Store(destination, _mm_or_si128(firstTwo, _mm_slli_epi32(third, 2 * kFieldBits)));
    }
    return i;
}

}  // namespace conversion
