/*
 * Measures block differences with plain loops and assembles the table of metrics. The Hadamard
 * metrics share one path: subtract, transform, add up the magnitudes; they differ in block size
 * and final scaling. The Intra_16x16 cost builds on the ordinary SATD and corrects its DC part.
 * The table starts complete with scalar kernels, and the installers then overwrite what the
 * processor supports.
 */
#include "H264VidEncode/src/dsp/Pixel.h"

#include <cstdlib>

#include "H264VidEncode/src/dsp/Butterflies.h"
#include "H264VidEncode/src/dsp/CpuMask.h"

namespace encoder {
namespace {

template <int N>
Matrix<N> difference(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    Matrix<N> block;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) block[y][x] = a[y * a_stride + x] - b[y * b_stride + x];
    return block;
}

// Takes the block by value because the transform works in place.
template <size_t N>
int hadamard_magnitude(Matrix<N> block) {
    hadamard_2d<N>(block);
    int sum = 0;
    for (const auto& row : block)
        for (const int value : row) sum += std::abs(value);
    return sum;
}

template <int W, int H>
int sad(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    int sum = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) sum += std::abs(a[y * a_stride + x] - b[y * b_stride + x]);
    return sum;
}

// All sixteen coefficients of a 4x4 block have one parity, so the halving is exact.
template <int W, int H>
int satd(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    int sum = 0;
    for (int y = 0; y < H; y += 4)
        for (int x = 0; x < W; x += 4)
            sum += hadamard_magnitude(difference<4>(a + y * a_stride + x, a_stride, b + y * b_stride + x, b_stride));
    // Halved once for the whole partition. A 4x4 block that differs by 1 in a single sample has
    // sixteen coefficients of magnitude 1 and costs 8.
    return sum / 2;
}

// Keeps only the pointer, so the samples must outlive the prepared source. The terms stay unset,
// as the scalar kernels do not read them.
void prepare_source(const uint8_t* samples, PreparedSource& source) { source.samples = samples; }

template <BlockMetric Metric4x4>
void measure_blocks(const PreparedSource& source, const uint8_t* a, const uint8_t* b, ptrdiff_t stride,
                    BlockCosts& costs) {
    for (int block = 0; block < 16; ++block) {
        // Blocks are numbered in quadrants, not in raster order: block 6 lies at left 8, top 4.
        const int left = block / 4 % 2 * 8 + block % 2 * 4, top = block / 8 * 8 + block / 2 % 2 * 4;
        uint8_t average[4][4];
        for (int y = 0; y < 4; ++y) {
            const ptrdiff_t row = (top + y) * stride + left;
            for (int x = 0; x < 4; ++x) average[y][x] = (a[row + x] + b[row + x] + 1) >> 1;
        }
        // The source has a stride of 16 and the average one of 4. A 4x4 SAD is at most 16 * 255 =
        // 4080, which fits the 16-bit cost.
        costs[block] = Metric4x4(source.samples + top * 16 + left, 16, reinterpret_cast<const uint8_t*>(average), 4);
    }
}

int satd_i16x16(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    std::array<int, 16> dc{};
    // Sums the differences per 4x4 block in raster order, unlike the order of measure_blocks: the
    // sample at x = 9, y = 5 counts towards entry 6.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) dc[y / 4 * 4 + x / 4] += a[y * a_stride + x] - b[y * b_stride + x];
    return intra16x16_cost_from(satd<16, 16>(a, a_stride, b, b_stride), dc);
}

int sa8d_8x8(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride) {
    return (hadamard_magnitude(difference<8>(a, a_stride, b, b_stride)) + 2) >> 2;
}

template <int N>
void pixel_diff(const uint8_t* a, ptrdiff_t a_stride, const uint8_t* b, ptrdiff_t b_stride, int16_t* out) {
    // A difference spans -255..255, hence the 16-bit output.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) *out++ = a[y * a_stride + x] - b[y * b_stride + x];
}

}  // namespace

int intra16x16_cost_from(int satd, const std::array<int, 16>& dc) {
    // Doubling undoes the halving in satd. The DC coefficient of a block equals the sum of its
    // differences, so subtracting its magnitude leaves the AC part. If all differences are 1, satd
    // is 128 and each DC is 16, so ac is 0; the quartered DCs of 4 transform into a single 64, the
    // result.
    int ac = 2 * satd;
    Matrix<4> quartered;
    for (int block = 0; block < 16; ++block) {
        ac -= std::abs(dc[block]);
        quartered[block / 4][block % 4] = dc[block] / 4;
    }
    return ac + hadamard_magnitude(quartered);
}

PIXEL_DSP_TABLE init_pixel_functions(uint32_t cpu_mask) {
    // The whole-sample entry can share the averaging kernel, because (a + a + 1) >> 1 is a.
    PIXEL_DSP_TABLE table = {
        .satd = for_each_block_size([]<int W, int H>() { return &satd<W, H>; }),
        .sad = for_each_block_size([]<int W, int H>() { return &sad<W, H>; }),
        .sad_x4 = for_each_block_size([]<int W, int H>() { return &measure_each<sad<W, H>, 4>; }),
        .sad_x3 = for_each_block_size([]<int W, int H>() { return &measure_each<sad<W, H>, 3>; }),
        .satd_x4_8x8 = measure_each<satd<8, 8>, 4>,
        .prepare_source = prepare_source,
        .satd_of_blocks = measure_blocks<satd<4, 4>>,
        .sad_of_blocks = measure_blocks<sad<4, 4>>,
        .sad_of_blocks_whole = measure_blocks<sad<4, 4>>,
        .satd_i16x16 = satd_i16x16,
        .sa8d_8x8 = sa8d_8x8,
        .pixel_diff_4x4 = pixel_diff<4>,
        .pixel_diff_8x8 = pixel_diff<8>,
        .pixel_diff_16x16 = pixel_diff<16>,
    };
    // Called for any mask, which it receives to decide for itself. AVX2 follows so that its
    // kernels replace the SSE2 ones.
    install_pixel_sse2(table, cpu_mask);
    if (admits_avx2(cpu_mask)) install_pixel_avx2(table);
    return table;
}

}  // namespace encoder
