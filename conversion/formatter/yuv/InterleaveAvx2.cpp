#include <immintrin.h>

#include "conversion/formatter/yuv/Interleave.h"
#include "conversion/formatter/yuv/InterleaveStores.h"

namespace conversion {
namespace {

// Everything here has internal linkage, which keeps it apart from the helpers of the SSE2 build.

struct Two {
    __m256i first, second;
};

Two Swapped(Two vectors, bool swap) { return swap ? Two{vectors.second, vectors.first} : vectors; }

__m256i Load(const uint8_t* from) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)); }

// 16 bytes from `low` in the low lane and 16 from `high` in the high one.
__m256i LoadLanes(const uint8_t* low, const uint8_t* high) {
    const __m128i lowLane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(low));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lowLane),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

template <typename Value>
void Store(Value* to, __m256i value) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), value);
}

// The words are below 32768. Packing works within lanes, so the quarters are put back in order after it.
Two UnzipWords(__m256i a, __m256i b) {
    const __m256i even = _mm256_set1_epi32(0xFFFF);
    const auto inOrder = [](__m256i packed) { return _mm256_permute4x64_epi64(packed, 0xD8); };
    return {inOrder(_mm256_packs_epi32(_mm256_and_si256(a, even), _mm256_and_si256(b, even))),
            inOrder(_mm256_packs_epi32(_mm256_srli_epi32(a, 16), _mm256_srli_epi32(b, 16)))};
}

// `load(i)` gives the stream's vector from sample i on.
template <bool kChromaFirst, typename LoadStream>
int SplitInOrder(LoadStream load, int pixels, PlanarRow<int16_t> samples) {
    constexpr int kLanes = 16;
    int x = 0;
    for (; x + 2 * kLanes <= pixels; x += 2 * kLanes) {
        const Two left = Swapped(UnzipWords(load(2 * x), load(2 * x + kLanes)), kChromaFirst);
        const Two right = Swapped(UnzipWords(load(2 * x + 2 * kLanes), load(2 * x + 3 * kLanes)), kChromaFirst);
        const Two chroma = UnzipWords(left.second, right.second);
        Store(samples.y + x, left.first);
        Store(samples.y + x + kLanes, right.first);
        Store(samples.cb + x / 2, chroma.first);
        Store(samples.cr + x / 2, chroma.second);
    }
    return x;
}

template <typename LoadStream>
int Split(PairOrder order, LoadStream load, int pixels, PlanarRow<int16_t> samples) {
    return order == PairOrder::CbYCrY ? SplitInOrder<true>(load, pixels, samples)
                                      : SplitInOrder<false>(load, pixels, samples);
}

// A step covers 64 pixels. The unpacking instructions stay within 128-bit lanes, so the luma is loaded with pixels 0-15
// beside 32-47 (and 16-31 beside 48-63), which puts the chroma of a whole 256-bit load of each plane where it belongs.
// Each lane of a merged vector is then 8 pixels of the stream: codes go out as the two lanes that follow each other in
// the stream, 32 bytes to a store, and levels and streamed codes a lane at a time.
template <bool kChromaFirst, bool kStreams, typename Sample, typename LoadChroma>
int MergeInOrder(PlanarRow<const uint8_t> samples, int pixels, Range limits, LoadChroma chroma, Sample* stream) {
    constexpr int kStep = 64;
    constexpr int kStreamBytes = 2 * kStep * int(sizeof(Sample));
    constexpr int kCacheLine = 64;
    const __m256i min = _mm256_set1_epi8(static_cast<char>(limits.min));
    const __m256i max = _mm256_set1_epi8(static_cast<char>(limits.max));
    const auto limit = [&](__m256i codes) { return _mm256_min_epu8(_mm256_max_epu8(codes, min), max); };
    // `luma` holds pixels `first` to `first` + 15 and those 32 further on, and `pairs` their chroma.
    const auto merge = [&](int first, __m256i luma, __m256i pairs) {
        const Two ordered = Swapped({luma, pairs}, kChromaFirst);
        const __m256i low = _mm256_unpacklo_epi8(ordered.first, ordered.second);
        const __m256i high = _mm256_unpackhi_epi8(ordered.first, ordered.second);
        Sample* const out = stream + 2 * first;
        if constexpr (sizeof(Sample) == 1 && !kStreams) {
            Store(out, _mm256_permute2x128_si256(low, high, 0x20));
            Store(out + 64, _mm256_permute2x128_si256(low, high, 0x31));
        } else {
            PutCodes<kStreams>(out, _mm256_castsi256_si128(low));
            PutCodes<kStreams>(out + 16, _mm256_castsi256_si128(high));
            PutCodes<kStreams>(out + 64, _mm256_extracti128_si256(low, 1));
            PutCodes<kStreams>(out + 80, _mm256_extracti128_si256(high, 1));
        }
    };
    int x = 0;
    for (; x + kStep <= pixels; x += kStep) {
        PrefetchTwoRowsDown(samples.y + x, pixels);
        if constexpr (!kStreams)
            for (int byte = 0; byte < kStreamBytes; byte += kCacheLine)
                PrefetchTwoRowsDown(stream + 2 * x + byte / int(sizeof(Sample)), 2 * pixels);
        const Two pairs = chroma(x / 2);
        const __m256i cb = limit(pairs.first), cr = limit(pairs.second);
        merge(x, limit(LoadLanes(samples.y + x, samples.y + x + 32)), _mm256_unpacklo_epi8(cb, cr));
        merge(x + 16, limit(LoadLanes(samples.y + x + 16, samples.y + x + 48)), _mm256_unpackhi_epi8(cb, cr));
    }
    return x;
}

template <typename Sample, typename LoadChroma>
int MergeBy(PairOrder order, PlanarRow<const uint8_t> samples, int pixels, Range limits, LoadChroma chroma,
            Sample* stream, Stores stores) {
    return MergeAs(order, stores, stream, [&]<bool kChromaFirst, bool kStreams>() {
        return MergeInOrder<kChromaFirst, kStreams>(samples, pixels, limits, chroma, stream);
    });
}

}  // namespace

int SplitLevelsAvx2(const uint8_t* levels, int pixels, PairOrder order, Reduction reduction,
                    PlanarRow<int16_t> samples) {
    // The last bit is shifted out by a mean with zero, which rounds without leaving 16 bits.
    const __m128i shift = _mm_cvtsi32_si128(reduction.shift - reduction.rounds);
    const auto truncated = [=](int i) { return _mm256_srl_epi16(Load(levels + i * sizeof(uint16_t)), shift); };
    const auto rounded = [=](int i) { return _mm256_avg_epu16(truncated(i), _mm256_setzero_si256()); };
    return reduction.rounds ? Split(order, rounded, pixels, samples) : Split(order, truncated, pixels, samples);
}

template <typename Sample>
int MergeBytesAvx2(PlanarRow<const uint8_t> samples, int pixels, PairOrder order, Range limits, Sample* stream,
                   Stores stores) {
    const auto chroma = [&](int i) { return Two{Load(samples.cb + i), Load(samples.cr + i)}; };
    return MergeBy(order, samples, pixels, limits, chroma, stream, stores);
}
template int MergeBytesAvx2(PlanarRow<const uint8_t>, int, PairOrder, Range, uint8_t*, Stores);
template int MergeBytesAvx2(PlanarRow<const uint8_t>, int, PairOrder, Range, uint16_t*, Stores);

int MergeBytesOfMeanAvx2(PlanarRow<const uint8_t> samples, LowerChroma lower, int pixels, PairOrder order, Range limits,
                         uint8_t* stream, Stores stores) {
    // The average of unsigned bytes rounds up, as the mean of two rows does.
    const auto chroma = [&](int i) {
        return Two{_mm256_avg_epu8(Load(samples.cb + i), Load(lower.cb + i)),
                   _mm256_avg_epu8(Load(samples.cr + i), Load(lower.cr + i))};
    };
    return MergeBy(order, samples, pixels, limits, chroma, stream, stores);
}

}  // namespace conversion
