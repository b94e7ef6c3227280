/*
 * Splits a packed YCbCr stream into planar rows and merges planar rows back into one, a few SSE2
 * vectors at a time. The entry points at the end only choose how a vector is loaded and which
 * chroma is used; the loops are in SplitInOrder and MergeInOrder. The pair order, and for merges
 * the kind of store, become template parameters before a loop starts, so no loop tests them. Each
 * entry point returns the pixels it has done, a multiple of its step, and leaves the remainder of
 * the row untouched.
 */
#include "conversion/formatter/Sse2.h"
#include "conversion/formatter/yuv/Interleave.h"
#include "conversion/formatter/yuv/InterleaveStores.h"

namespace conversion {
namespace {

using namespace sse2;

// Two vectors that are the even and the odd lanes of two others, or the other way round.
struct Two {
    __m128i first, second;
};

Two Swapped(Two vectors, bool swap) { return swap ? Two{vectors.second, vectors.first} : vectors; }

// Both inputs to the pack are cleared to 0..255 first, by the mask for the even bytes and by the
// shift for the odd ones, so its saturation never changes a value.
Two UnzipBytes(__m128i a, __m128i b) {
    const __m128i even = _mm_set1_epi16(0xFF);
    return {_mm_packus_epi16(_mm_and_si128(a, even), _mm_and_si128(b, even)),
            _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8))};
}

// The words are below 32768.
Two UnzipWords(__m128i a, __m128i b) {
    // The pack saturates as signed, so a word of 32768 or more would come out as 32767; hence the
    // bound on the words.
    const __m128i even = _mm_set1_epi32(0xFFFF);
    return {_mm_packs_epi32(_mm_and_si128(a, even), _mm_and_si128(b, even)),
            _mm_packs_epi32(_mm_srli_epi32(a, 16), _mm_srli_epi32(b, 16))};
}

// The inverse of UnzipBytes: bytes a0 a1 and b0 b1 become a0 b0 a1 b1, with the lower eight of
// each input in the first result.
Two ZipBytes(Two halves) {
    return {_mm_unpacklo_epi8(halves.first, halves.second), _mm_unpackhi_epi8(halves.first, halves.second)};
}

// `load(i)` gives the stream's vector from sample i on.
template <bool kChromaFirst, typename Sample, typename LoadStream, typename Unzip>
int SplitInOrder(LoadStream load, Unzip unzip, int pixels, PlanarRow<Sample> samples) {
    // 16 lanes for bytes and 8 for words, so a step takes 32 or 16 pixels, which fill four stream
    // vectors.
    constexpr int kLanes = sizeof(__m128i) / sizeof(Sample);
    int x = 0;
    for (; x + 2 * kLanes <= pixels; x += 2 * kLanes) {
        // With chroma first, the even lanes of Cb0 Y0 Cr0 Y1 are chroma and the odd ones luma; the
        // swap puts luma in `first` for both orders.
        const Two left = Swapped(unzip(load(2 * x), load(2 * x + kLanes)), kChromaFirst);
        const Two right = Swapped(unzip(load(2 * x + 2 * kLanes), load(2 * x + 3 * kLanes)), kChromaFirst);
        // The chroma lanes still alternate Cb and Cr, so a second unzip parts them: 2 * kLanes
        // pixels give kLanes of each.
        const Two chroma = unzip(left.second, right.second);
        Store(samples.y + x, left.first);
        Store(samples.y + x + kLanes, right.first);
        Store(samples.cb + x / 2, chroma.first);
        Store(samples.cr + x / 2, chroma.second);
    }
    return x;
}

template <typename... Arguments>
int Split(PairOrder order, Arguments... arguments) {
    return order == PairOrder::CbYCrY ? SplitInOrder<true>(arguments...) : SplitInOrder<false>(arguments...);
}

// `chroma(i)` gives the Cb and the Cr vectors from pair i on.
template <bool kChromaFirst, bool kStreams, typename Sample, typename LoadChroma>
int MergeInOrder(PlanarRow<const uint8_t> samples, int pixels, Range limits, LoadChroma chroma, Sample* stream) {
    constexpr int kLanes = sizeof(__m128i);
    // The limits are cut to a byte here, so they must lie in 0..255. The maximum is applied last
    // and wins if the two cross.
    const __m128i min = _mm_set1_epi8(static_cast<char>(limits.min));
    const __m128i max = _mm_set1_epi8(static_cast<char>(limits.max));
    const auto limit = [&](__m128i codes) { return _mm_min_epu8(_mm_max_epu8(codes, min), max); };
    const auto merge = [&](int x, __m128i pairChroma) {
        // Sixteen luma codes and eight Cb, Cr pairs make 32 codes, the lower half of them for the
        // first eight pixels.
        const Two codes = ZipBytes(Swapped({limit(Load(samples.y + x)), pairChroma}, kChromaFirst));
        PutCodes<kStreams>(stream + 2 * x, codes.first);
        PutCodes<kStreams>(stream + 2 * x + kLanes, codes.second);
    };
    int x = 0;
    for (; x + 2 * kLanes <= pixels; x += 2 * kLanes) {
        PrefetchTwoRowsDown(samples.y + x, pixels);
        // A streamed store does not bring its destination into the cache, so fetching it ahead
        // would gain nothing.
        if constexpr (!kStreams) PrefetchTwoRowsDown(stream + 2 * x, 2 * pixels);
        const Two pairs = chroma(x / 2);
        // Sixteen pairs serve 32 pixels: the low half of the zipped chroma goes with the first 16
        // luma samples, the high half with the next.
        const Two zipped = ZipBytes({limit(pairs.first), limit(pairs.second)});
        merge(x, zipped.first);
        merge(x + kLanes, zipped.second);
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

int SplitBytesSse2(const uint8_t* stream, int pixels, PairOrder order, PlanarRow<uint8_t> samples) {
    const auto load = [=](int i) { return Load(stream + i); };
    return Split(
        order, load, [](__m128i a, __m128i b) { return UnzipBytes(a, b); }, pixels, samples);
}

int SplitLevelsSse2(const uint8_t* levels, int pixels, PairOrder order, Reduction reduction,
                    PlanarRow<int16_t> samples) {
    const auto unzip = [](__m128i a, __m128i b) { return UnzipWords(a, b); };
    // The last bit is shifted out by a mean with zero, which rounds without leaving 16 bits.
    const __m128i shift = _mm_cvtsi32_si128(reduction.shift - reduction.rounds);
    const auto truncated = [=](int i) { return _mm_srl_epi16(Load(levels + i * sizeof(uint16_t)), shift); };
    const auto rounded = [=](int i) { return _mm_avg_epu16(truncated(i), _mm_setzero_si128()); };
    return reduction.rounds ? Split(order, rounded, unzip, pixels, samples)
                            : Split(order, truncated, unzip, pixels, samples);
}

template <typename Sample>
int MergeBytesSse2(PlanarRow<const uint8_t> samples, int pixels, PairOrder order, Range limits, Sample* stream,
                   Stores stores) {
    const auto chroma = [&](int i) { return Two{Load(samples.cb + i), Load(samples.cr + i)}; };
    return MergeBy(order, samples, pixels, limits, chroma, stream, stores);
}
// The template is defined in this source file, so other files can link only to the sample types
// instantiated here.
template int MergeBytesSse2(PlanarRow<const uint8_t>, int, PairOrder, Range, uint8_t*, Stores);
template int MergeBytesSse2(PlanarRow<const uint8_t>, int, PairOrder, Range, uint16_t*, Stores);

int MergeBytesOfMeanSse2(PlanarRow<const uint8_t> samples, LowerChroma lower, int pixels, PairOrder order, Range limits,
                         uint8_t* stream, Stores stores) {
    // The average of unsigned bytes rounds up, as the mean of two rows does.
    const auto chroma = [&](int i) {
        // Rows holding 100 and 101 give 101. The limits are applied afterwards, to the mean.
        return Two{_mm_avg_epu8(Load(samples.cb + i), Load(lower.cb + i)),
                   _mm_avg_epu8(Load(samples.cr + i), Load(lower.cr + i))};
    };
    return MergeBy(order, samples, pixels, limits, chroma, stream, stores);
}

}  // namespace conversion
