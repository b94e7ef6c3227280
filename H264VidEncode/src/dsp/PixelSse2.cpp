/*
 * Measures the difference between source and predicted samples with 128-bit vectors, as sums of
 * absolute differences, as Hadamard costs or as plain residuals. The SAD kernels compare bytes
 * directly, while the Hadamard kernels first widen to 16-bit differences, and the 4x4 ones all end
 * in satd_of_pair. The macroblock kernels work on bands of four rows and write sixteen block
 * costs, one 8x8 quarter after the other. The install function chooses entries by the CPU mask and
 * leaves the rest of the table as it was.
 */
#include "H264VidEncode/src/dsp/Butterflies.h"
#include "H264VidEncode/src/dsp/CpuMask.h"
#include "H264VidEncode/src/dsp/Lanes.h"
#include "H264VidEncode/src/dsp/Pixel.h"

namespace encoder {
namespace {

using namespace lanes;

// Sixteen samples: as many rows of a block as it takes.
template <int W>
__m128i load_rows(const uint8_t* rows, ptrdiff_t stride) {
    if constexpr (W == 16) return load<16>(rows);
    if constexpr (W == 8) return _mm_unpacklo_epi64(load<8>(rows), load<8>(rows + stride));
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(load<4>(rows), load<4>(rows + stride)),
                              _mm_unpacklo_epi32(load<4>(rows + 2 * stride), load<4>(rows + 3 * stride)));
}

template <int W, int H, int Count>
void multi_sad_sse2(const uint8_t* source, ptrdiff_t source_stride, const uint8_t* const* candidates,
                    ptrdiff_t candidate_stride, int* results) {
    std::array<Ints, Count> sums{};
    // A vector takes 16 / W rows: one of width 16, two of width 8 or four of width 4. H must be a
    // multiple of that.
    for (int y = 0; y < H; y += 16 / W) {
        const __m128i rows = load_rows<W>(source + y * source_stride, source_stride);
        for (int i = 0; i < Count; ++i)
            sums[i] += ints(_mm_sad_epu8(rows, load_rows<W>(candidates[i] + y * candidate_stride, candidate_stride)));
    }
    // The SAD instruction leaves one sum in the low part of each 64-bit half, hence lanes 0 and 2.
    for (int i = 0; i < Count; ++i) results[i] = sums[i][0] + sums[i][2];
}

template <int W, int H>
int sad_sse2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    int result = 0;
    // The single pointer `b` serves as a candidate list of length one.
    multi_sad_sse2<W, H, 1>(a, a_stride, &b, b_stride, &result);
    return result;
}

template <int W>
Words difference(const uint8_t* a, const uint8_t* b) {
    return widen(load<W>(a)) - widen(load<W>(b));
}

template <int W, int H>
std::array<Words, H> difference_rows(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    std::array<Words, H> rows;
    for (int y = 0; y < H; ++y) rows[y] = difference<W>(a + y * a_stride, b + y * b_stride);
    return rows;
}

// The lanes add up to the SATD of two 4x4 blocks side by side, and none exceeds 4080. Since |p + q| + |p - q| is
// 2 max(|p|, |q|), a maximum replaces the last butterflies and the halving.
inline Words satd_of_pair(std::array<Words, 4> rows) {
    hadamard_butterfly(rows);
    // The transpose keeps the two blocks in separate halves, so the second pass can again work on
    // whole rows.
    transpose_4x4_pair(rows);
    return max(magnitude(rows[0] + rows[1]), magnitude(rows[2] + rows[3])) +
           max(magnitude(rows[0] - rows[1]), magnitude(rows[2] - rows[3]));
}

template <int W, int H>
int satd_sse2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    constexpr int kStep = std::min(W, 8);
    // Sixteen-bit lanes are just wide enough: a 16x16 block adds eight pairs, and 8 * 4080 = 32640
    // stays below 32767. A larger block would need widening on the way.
    Words total{};
    for (int y = 0; y < H; y += 4)
        for (int x = 0; x < W; x += kStep)
            total +=
                satd_of_pair(difference_rows<kStep, 4>(a + y * a_stride + x, a_stride, b + y * b_stride + x, b_stride));
    return sum(sum_pairs(total));
}

// Four rows of a macroblock.
using Band = std::array<Bytes, 4>;

// The lanes of each result add up, pair by pair, to the costs of two blocks: the left two of the band, then the right
// two.
std::array<Ints, 2> satd_of_band(const Band& source, const Band& prediction) {
    std::array<Words, 4> left, right;
    for (int y = 0; y < 4; ++y) {
        left[y] = widen(bits(source[y])) - widen(bits(prediction[y]));
        right[y] = widen_upper(bits(source[y])) - widen_upper(bits(prediction[y]));
    }
    return {sum_pairs(satd_of_pair(left)), sum_pairs(satd_of_pair(right))};
}

std::array<Ints, 2> sad_of_band(const Band& source, const Band& prediction) {
    std::array<Ints, 2> sums{};
    for (int y = 0; y < 4; y += 2) {
        const __m128i s0 = bits(source[y]), s1 = bits(source[y + 1]), p0 = bits(prediction[y]),
                      p1 = bits(prediction[y + 1]);
        // Interleaving two rows by 32 bits puts eight samples of one block into each 64-bit half,
        // so every SAD sum belongs to a single block.
        sums[0] += ints(_mm_sad_epu8(_mm_unpacklo_epi32(s0, s1), _mm_unpacklo_epi32(p0, p1)));
        sums[1] += ints(_mm_sad_epu8(_mm_unpackhi_epi32(s0, s1), _mm_unpackhi_epi32(p0, p1)));
    }
    return sums;
}

// Reads the source through `source.samples`, whose rows are 16 bytes apart, and does not use the
// prepared terms. Without Average, `b` is never read.
template <auto MeasureBand, bool Average>
void measure_blocks_sse2(const PreparedSource& source, const uint8_t* a, const uint8_t* b, ptrdiff_t stride,
                         BlockCosts& costs) {
    const auto band_at = [&](int top) {
        Band source_rows, predicted_rows;
        for (int y = 0; y < 4; ++y) {
            const __m128i row = load<16>(a + (top + y) * stride);
            predicted_rows[y] = bytes(Average ? _mm_avg_epu8(row, load<16>(b + (top + y) * stride)) : row);
            source_rows[y] = bytes(load<16>(source.samples + (top + y) * 16));
        }
        return MeasureBand(source_rows, predicted_rows);
    };
    for (int top = 0; top < 16; top += 8) {
        // Two bands make up eight rows, that is, two 8x8 quarters, and their costs fill entries
        // `top` to `top` + 7.
        const std::array<Ints, 2> upper = band_at(top), lower = band_at(top + 4);
        // The left results of both bands are joined before the right ones, which gives the order
        // upper 0, 1, lower 0, 1, upper 2, 3, lower 2, 3.
        store<16>(&costs[top],
                  bits(narrow(sum_pairs(narrow(upper[0], lower[0])), sum_pairs(narrow(upper[1], lower[1])))));
    }
}

int satd_i16x16_sse2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    std::array<int, 16> dc;
    Words total{};
    for (int pair = 0; pair < 8; ++pair) {
        // Pairs run in raster order: pair 3 starts at x = 8, y = 4 and fills dc[6] and dc[7].
        const int x = pair % 2 * 8, y = pair / 2 * 4;
        const auto rows = difference_rows<8, 4>(a + y * a_stride + x, a_stride, b + y * b_stride + x, b_stride);
        // The DC value of a block is the plain sum of its sixteen differences. It is taken from
        // the rows before satd_of_pair transforms its own copy of them.
        const Ints sums = sum_pairs(rows[0] + rows[1] + rows[2] + rows[3]);
        dc[2 * pair] = sums[0] + sums[1];
        dc[2 * pair + 1] = sums[2] + sums[3];
        total += satd_of_pair(rows);
    }
    return intra16x16_cost_from(sum(sum_pairs(total)), dc);
}

int sa8d_8x8_sse2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    auto rows = difference_rows<8, 8>(a, a_stride, b, b_stride);
    hadamard_butterfly(rows);
    transpose8x8_s16_sse2(rows);
    hadamard_butterfly(rows);
    Ints total{};
    // A coefficient is at most 64 * 255 = 16320 in magnitude, so two fit into a signed 16-bit
    // lane, but four would not. That is why the sum is widened after every two rows.
    for (int y = 0; y < 8; y += 2) total += sum_pairs(magnitude(rows[y]) + magnitude(rows[y + 1]));
    // Divides by four and rounds to nearest: a sum of 10 gives 3.
    return (sum(total) + 2) >> 2;
}

template <int N>
void pixel_diff_sse2(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int16_t* out) {
    constexpr int kStep = std::min(N, 8);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; x += kStep)
            store<2 * kStep>(out + y * N + x, bits(difference<kStep>(a + y * a_stride + x, b + y * b_stride + x)));
}

}  // namespace

void install_pixel_sse2(PIXEL_DSP_TABLE& table, uint32_t cpu_mask) {
    constexpr auto kSatd = for_each_block_size([]<int W, int H>() { return &satd_sse2<W, H>; });
    constexpr auto kSad = for_each_block_size([]<int W, int H>() { return &sad_sse2<W, H>; });
    constexpr auto kSadX4 = for_each_block_size([]<int W, int H>() { return &multi_sad_sse2<W, H, 4>; });
    constexpr auto kSadX3 = for_each_block_size([]<int W, int H>() { return &multi_sad_sse2<W, H, 3>; });

    for (int size = 0; size < kBlockSizeCount; ++size) {
        if (cpu_mask & (size == k4x4 || size == k4x8 ? kCpuMmxExt : kCpuSse2)) table.satd[size] = kSatd[size];
        // For blocks 16 wide either of the two bits is enough; narrower ones depend on the MMXEXT
        // bit.
        if (cpu_mask & (kBlockWidth[size] == 16 ? kCpuSse2 | kCpuSse3 : kCpuMmxExt)) {
            table.sad[size] = kSad[size];
            table.sad_x4[size] = kSadX4[size];
            table.sad_x3[size] = kSadX3[size];
        }
    }
    if (cpu_mask & kCpuSse2) {
        table.satd_of_blocks = measure_blocks_sse2<satd_of_band, true>;
        table.sad_of_blocks = measure_blocks_sse2<sad_of_band, true>;
        table.sad_of_blocks_whole = measure_blocks_sse2<sad_of_band, false>;
        table.satd_x4_8x8 = measure_each<satd_sse2<8, 8>, 4>;
        table.satd_i16x16 = satd_i16x16_sse2;
        table.sa8d_8x8 = sa8d_8x8_sse2;
        table.pixel_diff_4x4 = pixel_diff_sse2<4>;
        table.pixel_diff_8x8 = pixel_diff_sse2<8>;
        table.pixel_diff_16x16 = pixel_diff_sse2<16>;
    }
}

}  // namespace encoder
