#include <immintrin.h>

#include <utility>

#include "conversion/formatter/layouts/YuvKernels.h"

namespace conversion {
namespace {

// Words that alternate between `even` and `odd`.
__m256i Words(int even, int odd) { return _mm256_set1_epi32(static_cast<int>((uint32_t(odd) << 16) | uint16_t(even))); }

}  // namespace

// As the SSE2 form, in twice the lanes. Every step stays within its 128-bit lane, so the samples keep their order.
int yuv2_14::UnpackAvx2(const uint8_t* source, int samples, const Alternating<ToLevel>& scales, uint16_t* stream) {
    constexpr int kLanes = 16;
    const __m256i gains = Words(scales.even.gain, scales.odd.gain);
    const __m256i offsets =
        _mm256_setr_epi32(scales.even.offset, scales.odd.offset, scales.even.offset, scales.odd.offset,
                          scales.even.offset, scales.odd.offset, scales.even.offset, scales.odd.offset);
    const auto level = [&](__m256i products) {
        return _mm256_srai_epi32(_mm256_add_epi32(products, offsets), ToLevel::kShift);
    };
    int i = 0;
    for (; i + kLanes <= samples; i += kLanes) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i * sizeof(int16_t)));
        const __m256i low = _mm256_mullo_epi16(words, gains);
        const __m256i high = _mm256_mulhi_epi16(words, gains);
        // Unsigned saturation holds each level to 16 bits, as the plain loop does.
        const __m256i levels =
            _mm256_packus_epi32(level(_mm256_unpacklo_epi16(low, high)), level(_mm256_unpackhi_epi16(low, high)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(stream + i), levels);
    }
    return i;
}

// As the SSE2 form, in twice the lanes.
int yuv2_14::PackAvx2(const uint16_t* stream, int samples, const Alternating<FromLevel>& scales, uint8_t* destination) {
    constexpr int kLanes = 16;
    constexpr int kHalfRange = 0x8000;
    const FromLevel even = scales.even, odd = scales.odd;
    const __m256i gains = Words(even.gain, odd.gain);
    const __m256i restHigh = Words(even.Rest() >> 16, odd.Rest() >> 16);
    const __m256i carryAbove = Words(~even.Rest() ^ kHalfRange, ~odd.Rest() ^ kHalfRange);
    const __m256i lowering = Words(even.Lowering(), odd.Lowering());
    int i = 0;
    for (; i + kLanes <= samples; i += kLanes) {
        const __m256i levels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(stream + i));
        const __m256i low = _mm256_xor_si256(_mm256_mullo_epi16(levels, gains), _mm256_set1_epi16(INT16_MIN));
        const __m256i high = _mm256_add_epi16(_mm256_mulhi_epu16(levels, gains), restHigh);
        const __m256i carried = _mm256_sub_epi16(high, _mm256_cmpgt_epi16(low, carryAbove));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i * sizeof(int16_t)),
                            _mm256_sub_epi16(_mm256_srli_epi16(carried, FromLevel::kShift - 16), lowering));
    }
    return i;
}

// As the SSE2 form, but each lane gets its pair's byte from a shuffle of the four that a vector needs.
int yuv2_8::UnpackAvx2(ConstRasterRow source, int samples, uint16_t* stream) {
    constexpr int kLanes = 16;
    constexpr int8_t kNone = -1;
    const __m256i pairBytes =
        _mm256_setr_epi8(0, kNone, 0, kNone, 0, kNone, 0, kNone, 1, kNone, 1, kNone, 1, kNone, 1, kNone, 2, kNone, 2,
                         kNone, 2, kNone, 2, kNone, 3, kNone, 3, kNone, 3, kNone, 3, kNone);
    const __m256i toTop = _mm256_setr_epi16(64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1, 64, 16, 4, 1);
    int i = 0;
    for (; i + kLanes <= samples; i += kLanes) {
        const __m128i highBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.data + i));
        const __m256i high = _mm256_slli_epi16(_mm256_cvtepu8_epi16(highBytes), 8);
        const __m256i lowBytes = _mm256_set1_epi32(LoadSample<int32_t>(source.lowBits + i / kPairSamples, 0));
        const __m256i low = _mm256_and_si256(_mm256_mullo_epi16(_mm256_shuffle_epi8(lowBytes, pairBytes), toTop),
                                             _mm256_set1_epi16(0xC0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(stream + i), _mm256_or_si256(high, low));
    }
    return i;
}

// A step covers 48 samples, the fields of 16 words. Each 128-bit lane makes 8 levels from the 16 bytes that hold them:
// it gathers the two bytes around each field, shifts the field to the top with a multiplication and clears the bits
// below. The fields of 8 levels start at a word, two thirds into one or a third into one, so each of the three phases
// has its own gathering and shifts, and the six lanes of a step take them in turn.
int v210::UnpackAvx2(const uint8_t* source, int samples, uint16_t* stream) {
    constexpr int kStepSamples = 48;
    constexpr int kLaneSamples = 8;
    constexpr int kPhases = 3;
    static constexpr int kLaneBytes[kPhases] = {0, 8, 16};  // where the bytes of each phase start, in its 24 samples
    // For each field, the places within the lane's 16 bytes of the two bytes that hold it, and the factor that shifts
    // the field to the top of 16 bits.
    struct Gathering {
        int8_t bytes[sizeof(__m128i)];
        int16_t shifts[kLaneSamples];
    };
    constexpr auto gathering = [](int phase) {
        Gathering g{};
        for (int lane = 0; lane < kLaneSamples; ++lane) {
            const int sample = phase * kLaneSamples + lane;
            const int field = sample % kWordSamples;
            const int first = sample / kWordSamples * int(sizeof(uint32_t)) + field * kFieldBits / 8;
            g.bytes[2 * lane] = static_cast<int8_t>(first - kLaneBytes[phase]);
            g.bytes[2 * lane + 1] = static_cast<int8_t>(first - kLaneBytes[phase] + 1);
            g.shifts[lane] = static_cast<int16_t>(1 << (16 - kFieldBits - field * kFieldBits % 8));
        }
        return g;
    };
    constexpr Gathering kGatherings[kPhases] = {gathering(0), gathering(1), gathering(2)};
    const auto lanes = [](const void* low, const void* high) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(low))),
                                       _mm_loadu_si128(static_cast<const __m128i*>(high)), 1);
    };
    // The lanes of a step pair off with phases 0 and 1, 2 and 0, 1 and 2.
    constexpr int kPairs = kPhases;
    const auto phases = [](int pair) { return std::pair{2 * pair % kPhases, (2 * pair + 1) % kPhases}; };
    __m256i shuffles[kPairs], shifts[kPairs];
    for (int pair = 0; pair < kPairs; ++pair) {
        const auto [low, high] = phases(pair);
        shuffles[pair] = lanes(kGatherings[low].bytes, kGatherings[high].bytes);
        shifts[pair] = lanes(kGatherings[low].shifts, kGatherings[high].shifts);
    }
    const __m256i fieldBits = _mm256_set1_epi16(static_cast<int16_t>(0xFFC0));
    constexpr int kGroupBytes = 2 * sizeof(__m128i);  // the 24 samples of the three phases
    const auto laneBytes = [&](int lane) { return lane / kPhases * kGroupBytes + kLaneBytes[lane % kPhases]; };
    int i = 0;
    for (; i + kStepSamples <= samples; i += kStepSamples, source += 2 * kGroupBytes) {
        for (int pair = 0; pair < kPairs; ++pair) {
            const __m256i bytes = lanes(source + laneBytes(2 * pair), source + laneBytes(2 * pair + 1));
            const __m256i placed = _mm256_mullo_epi16(_mm256_shuffle_epi8(bytes, shuffles[pair]), shifts[pair]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(stream + i + 2 * pair * kLaneSamples),
                                _mm256_and_si256(placed, fieldBits));
        }
    }
    return i;
}

}  // namespace conversion
