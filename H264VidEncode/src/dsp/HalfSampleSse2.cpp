#include <algorithm>

#include "H264VidEncode/src/dsp/HalfSample.h"
#include "H264VidEncode/src/dsp/Lanes.h"

namespace encoder {
namespace {

using namespace lanes;

constexpr int kLanes = 8;

Words load_lanes(const uint8_t* p) { return widen(load<kLanes>(p)); }
Words load_lanes(const int16_t* p) { return words(load<16>(p)); }

// The taps that share a weight, summed: 1, -5 and 20.
struct TapPairs {
    Words outer, middle, inner;
};

template <typename Sample>
TapPairs load_taps(const Sample* p, ptrdiff_t step) {
    const auto pair = [&](int a, int b) { return load_lanes(p + a * step) + load_lanes(p + b * step); };
    return {pair(-2, 3), pair(-1, 2), pair(0, 1)};
}

Words six_tap(const uint8_t* p, ptrdiff_t step) {
    const TapPairs taps = load_taps(p, step);
    return taps.outer + 5 * (4 * taps.inner - taps.middle);
}

// A sixteenth of the six-tap filter over vertical sums, rounded down, which fits 16 bits. One partial sum can still
// reach +-33150. It saturates, and only where the sample clips anyway.
Words centre_sixteenth(const int16_t* sums) {
    const TapPairs taps = load_taps(sums, 1);
    const Words outer_part = ((taps.outer - taps.middle) >> 2) - taps.middle;
    return (words(_mm_adds_epi16(bits(outer_part), bits(taps.inner))) >> 2) + taps.inner;
}

// Rounds off `kShift` bits and stores sixteen samples.
template <int kShift>
void store_samples(uint8_t* dst, Words left, Words right) {
    const Words half = splat(1 << (kShift - 1));
    store<16>(dst, _mm_packus_epi16(bits((left + half) >> kShift), bits((right + half) >> kShift)));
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
            for (int x = -kLanes; x < run + kLanes; x += kLanes)
                store<16>(sums + x, bits(six_tap(src + left + x, stride)));
            for (int x = 0; x < run; x += 2 * kLanes) {
                store_samples<5>(vertical + left + x, load_lanes(sums + x), load_lanes(sums + x + kLanes));
                store_samples<6>(centre + left + x, centre_sixteenth(sums + x), centre_sixteenth(sums + x + kLanes));
            }
        }
    }
}

}  // namespace encoder
