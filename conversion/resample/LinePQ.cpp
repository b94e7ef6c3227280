#include "conversion/resample/LinePQ.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>

namespace conversion {
namespace {

constexpr const ResampleTablePQ* kTables[] = {&kTable720To352, &kTable352To720, &kTable352To360,
                                              &kTable352To180, &kTable720To288, &kTable288To720,
                                              &kTable288To360, &kTable288To180, &kTable720To180};

constexpr int kRgbPixelBytes = 4;
constexpr int kBatch = ResampleTablePQ::kBatch;

// One component of a line, last sample first, so that the taps of a row meet consecutive entries. Both ends repeat.
class History {
public:
    History(const uint8_t* src, int stride, int count) {
        int16_t* first = samples_.data() + kFirstSample;
        for (int i = 0; i < count; ++i) first[-i] = src[i * stride];
        std::fill_n(first + 1, kRepeats, first[0]);
        std::fill_n(first - (count - 1) - kRepeats, kRepeats, first[1 - count]);
    }

    __m128i EndingAt(int newest) const {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples_.data() + kFirstSample - newest));
    }

private:
    static constexpr int kRepeats = 32;  // half a filter, and the surplus of a last batch at the strongest reduction
    static constexpr int kFirstSample = kRepeats + ResampleTablePQ::kMaxWidth - 1;

    std::array<int16_t, ResampleTablePQ::kMaxWidth + 2 * kRepeats> samples_;
};

// The outputs of four consecutive steps, in the low bytes.
__m128i FilterBatch(const History& history, const ResampleTablePQ& table, const ResampleTablePQ::Step* step) {
    __m128i products[kBatch];
    for (__m128i& product : products) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&table.rows[step->phase]));
        product = _mm_madd_epi16(row, history.EndingAt(step->newest));
        ++step;
    }
    const auto fold = [](__m128i a, __m128i b) {
        return _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
    };
    const __m128i sums = fold(fold(products[0], products[2]), fold(products[1], products[3]));
    constexpr int kBits = ResampleTablePQ::kUnityBits;
    const __m128i values = _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(1 << (kBits - 1))), kBits);
    const __m128i words = _mm_packs_epi32(values, values);
    return _mm_packus_epi16(words, words);
}

// Filters the component that has a sample every `kStride` bytes, and one for every `pixelsPerSample` pixels. A lag
// repeats the first output, and a negative one drops it.
template <int kStride>
void FilterComponent(const uint8_t* src, uint8_t* dst, int pixelsPerSample, const ResampleTablePQ& table, int lag) {
    const History history(src, kStride, table.inWidth / pixelsPerSample);
    const int count = table.outWidth / pixelsPerSample;
    std::array<uint8_t, ResampleTablePQ::kMaxWidth + kBatch> filtered;
    for (int i = 0; i < count - lag; i += kBatch)
        _mm_storeu_si32(&filtered[i], FilterBatch(history, table, &table.steps[i]));
    dst[0] = filtered[std::max(-lag, 0)];
    for (int i = 1; i < count; ++i) dst[i * kStride] = filtered[i - lag];
}

}  // namespace

const ResampleTablePQ* FindResampleTablePQ(int inWidth, int outWidth) {
    for (const ResampleTablePQ* table : kTables)
        if (table->inWidth == inWidth && table->outWidth == outWidth) return table;
    return nullptr;
}

void ResampleLinePQ(const uint8_t* src, uint8_t* dst, const ResampleTablePQ& table, bool chromaFirst) {
    const int luma = chromaFirst ? 1 : 0;
    const int cb = 1 - luma;
    FilterComponent<2>(src + luma, dst + luma, 1, table, table.yCbCrLag);
    for (int chroma : {cb, cb + 2}) FilterComponent<4>(src + chroma, dst + chroma, 2, table, table.yCbCrLag);
}

void ResampleLinePQRgb32(const uint8_t* src, uint8_t* dst, const ResampleTablePQ& table, bool alphaFirst) {
    // A line that gets wider starts with its first pixel unfiltered.
    const bool widens = table.p > table.q;
    const int alpha = alphaFirst ? 0 : kRgbPixelBytes - 1;
    for (int byte = 0; byte < kRgbPixelBytes; ++byte) {
        if (byte == alpha) continue;
        FilterComponent<kRgbPixelBytes>(src + byte, dst + byte, 1, table, widens ? 1 : 0);
        if (widens) dst[byte] = src[byte];
    }
    for (int x = 0; x < table.outWidth; ++x) dst[x * kRgbPixelBytes + alpha] = 255;
}

}  // namespace conversion
