#include <emmintrin.h>

#include <algorithm>

#include "H264VidEncode/src/dsp/HalfSample.h"

namespace encoder {
namespace {

constexpr int kLanes = 8;

__m128i load_lanes(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}
__m128i load_lanes(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The taps that share a weight, summed: 1, -5 and 20.
struct TapPairs {
    __m128i outer, middle, inner;
};

template <typename Sample>
TapPairs load_taps(const Sample* p, ptrdiff_t step) {
    const auto pair = [&](int a, int b) { return _mm_add_epi16(load_lanes(p + a * step), load_lanes(p + b * step)); };
    return {pair(-2, 3), pair(-1, 2), pair(0, 1)};
}

__m128i six_tap(const uint8_t* p, ptrdiff_t step) {
    const TapPairs taps = load_taps(p, step);
    const __m128i fifth = _mm_sub_epi16(_mm_slli_epi16(taps.inner, 2), taps.middle);
    return _mm_add_epi16(taps.outer, _mm_mullo_epi16(fifth, _mm_set1_epi16(5)));
}

// A sixteenth of the six-tap filter over vertical sums, rounded down, which fits 16 bits. One partial sum can still
// reach +-33150. It saturates, and only where the sample clips anyway.
__m128i centre_sixteenth(const int16_t* sums) {
    const TapPairs taps = load_taps(sums, 1);
    const __m128i quarter = _mm_srai_epi16(_mm_sub_epi16(taps.outer, taps.middle), 2);
    const __m128i partial = _mm_adds_epi16(_mm_sub_epi16(quarter, taps.middle), taps.inner);
    return _mm_add_epi16(_mm_srai_epi16(partial, 2), taps.inner);
}

// Rounds off `kShift` bits and stores sixteen samples.
template <int kShift>
void store_samples(uint8_t* dst, __m128i left, __m128i right) {
    const auto round = [](__m128i v) {
        return _mm_srai_epi16(_mm_add_epi16(v, _mm_set1_epi16(1 << (kShift - 1))), kShift);
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(round(left), round(right)));
}

}  // namespace

void interpolate_hpel_rows_sse2(const uint8_t* src, uint8_t* horizontal, ptrdiff_t stride, int width, int rows) {
    for (int y = 0; y < rows; ++y, src += stride, horizontal += stride) {
        for (int x = 0; x < width; x += 2 * kLanes) {
            store_samples<5>(horizontal + x, six_tap(src + x, 1), six_tap(src + x + kLanes, 1));
        }
    }
}

void interpolate_hpel_plane_sse2(const uint8_t* src, uint8_t* vertical, uint8_t* centre, ptrdiff_t stride, int width,
                                 int rows) {
    constexpr int kRun = 512;  // columns whose vertical sums are kept at a time
    alignas(16) int16_t work[kLanes + kRun + kLanes];
    int16_t* const sums = work + kLanes;

    for (int y = 0; y < rows; ++y, src += stride, vertical += stride, centre += stride) {
        for (int left = 0; left < width; left += kRun) {
            const int run = std::min(kRun, width - left);
            for (int x = -kLanes; x < run + kLanes; x += kLanes) {
                _mm_store_si128(reinterpret_cast<__m128i*>(sums + x), six_tap(src + left + x, stride));
            }
            for (int x = 0; x < run; x += 2 * kLanes) {
                store_samples<5>(vertical + left + x, load_lanes(sums + x), load_lanes(sums + x + kLanes));
                store_samples<6>(centre + left + x, centre_sixteenth(sums + x), centre_sixteenth(sums + x + kLanes));
            }
        }
    }
}

}  // namespace encoder
