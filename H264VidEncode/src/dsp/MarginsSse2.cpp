// The stores are ordinary ones: a margin is read again at once, by the interpolation, so it had better stay in the
// cache.
#include <algorithm>

#include "H264VidEncode/src/dsp/Lanes.h"
#include "H264VidEncode/src/dsp/Margins.h"

namespace encoder {
namespace {

constexpr int kVector = sizeof(__m128i);

// Covers `count` bytes, at least one vector of them, with the vectors that `source(offset)` yields. The last vector
// overlaps the one before it.
template <typename Source>
void store_run(uint8_t* dst, int count, Source source) {
    const int last = count - kVector;
    for (int x = 0; x < last; x += kVector) lanes::store<kVector>(dst + x, source(x));
    lanes::store<kVector>(dst + last, source(last));
}

void fill(uint8_t* dst, uint8_t value, int count) {
    if (count < kVector) {
        std::fill_n(dst, count, value);
        return;
    }
    store_run(dst, count, [value](int) { return _mm_set1_epi8(static_cast<char>(value)); });
}

void copy(uint8_t* dst, const uint8_t* src, int count) {
    if (count < kVector) {
        std::copy_n(src, count, dst);
        return;
    }
    store_run(dst, count, [src](int x) { return lanes::load<kVector>(src + x); });
}

}  // namespace

void pad_row_mmx(uint8_t* dst_a, uint8_t* dst_b, uint8_t value_a, uint8_t value_b, int count) {
    fill(dst_a, value_a, count);
    fill(dst_b, value_b, count);
}

void fill_rows_mmx(uint8_t* dst_a, uint8_t* dst_b, const uint8_t* src_a, const uint8_t* src_b, int count) {
    copy(dst_a, src_a, count);
    copy(dst_b, src_b, count);
}

}  // namespace encoder
