// Scaling and inverse transforms in plain arithmetic (H.264 8.5.10 to 8.5.13).

#include <cstring>
#include <optional>

#include "Decoder/dsp/Clip.h"
#include "Decoder/dsp/InverseTransform.h"
#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/SquareByBlocks.h"

namespace decoder {
namespace {

constexpr int kLumaDcShift = 6;
constexpr int kChromaDcShift = 5;

// Below qpDiv6 = shift this rounds as the standard says; from there on the rounding term is shifted out.
int16_t Scale(int level, int scale, int qpDiv6, int shift) {
    return Saturate16((((int64_t{level} * scale) << qpDiv6) + (1 << (shift - 1))) >> shift);
}

int RoundedResidual(int unrounded) { return (unrounded + 32) >> 6; }

void AddResidual(uint8_t& sample, int residual) { sample = Clip1(sample + residual); }

// The residual of an N x N block in raster order, before its final rounding.
template <int N>
std::array<int, N * N> DequantIdct(const int16_t* levels, const uint16_t* scale, int qpDiv6,
                                   std::optional<int16_t> dc) {
    std::array<std::array<int, N>, N> columns;
    for (int y = 0; y < N; ++y) {
        std::array<int, N> row;
        for (int x = 0; x < N; ++x) row[x] = Scale(levels[y * N + x], scale[y * N + x], qpDiv6, ScaleShift(N));
        if (y == 0 && dc) row[0] = *dc;
        row = InverseTransform(row);
        for (int x = 0; x < N; ++x) columns[x][y] = Saturate16(row[x]);
    }
    std::array<int, N * N> residual;
    for (int x = 0; x < N; ++x) {
        const std::array<int, N> column = InverseTransform(columns[x]);
        for (int y = 0; y < N; ++y) residual[y * N + x] = column[y];
    }
    return residual;
}

template <int N>
void DequantIdctAdd(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6,
                    std::optional<int16_t> dc) {
    const std::array<int, N* N> residual = DequantIdct<N>(levels, scale, qpDiv6, dc);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) AddResidual(dst[y * stride + x], RoundedResidual(residual[y * N + x]));
}

void PlainDequantIdct4x4AddA(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6,
                             int16_t dc) {
    DequantIdctAdd<4>(dst, stride, levels, scale, qpDiv6, dc);
}

template <int N>
void PlainDequantIdctAdd(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6) {
    DequantIdctAdd<N>(dst, stride, levels, scale, qpDiv6, std::nullopt);
}

void PlainAddDC4x4(uint8_t* dst, ptrdiff_t stride, int16_t dc) {
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) AddResidual(dst[y * stride + x], RoundedResidual(dc));
}

void PlainAddDC8x8(uint8_t* dst, ptrdiff_t stride, const int16_t* dc) {
    for (int block = 0; block < 4; ++block)
        PlainAddDC4x4(dst + block / 2 * 4 * stride + block % 2 * 4, stride, dc[block]);
}

void PlainDequantIdctSquare(int16_t* residual, const int16_t* levels, const uint16_t* scale, int qpDiv6) {
    for (int block = 0; block < 4; ++block, levels += 16) {
        const std::array<int, 16> unrounded = DequantIdct<4>(levels, scale, qpDiv6, std::nullopt);
        int16_t* corner = residual + 4 * (block / 2 * kMbResidualStride + block % 2);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                corner[y * kMbResidualStride + x] = static_cast<int16_t>(RoundedResidual(unrounded[y * 4 + x]));
    }
}

std::array<int, 4> Hadamard(int c0, int c1, int c2, int c3) {
    return {c0 + c1 + c2 + c3, c0 + c1 - c2 - c3, c0 - c1 - c2 + c3, c0 - c1 + c2 - c3};
}

}  // namespace

void InverseLumaDC(int16_t* dc, const int16_t* levels, int scale, int qpDiv6) {
    std::array<std::array<int, 4>, 4> rows;
    for (int y = 0; y < 4; ++y, levels += 4) rows[y] = Hadamard(levels[0], levels[1], levels[2], levels[3]);
    for (int x = 0; x < 4; ++x) {
        const std::array<int, 4> column = Hadamard(rows[0][x], rows[1][x], rows[2][x], rows[3][x]);
        for (int y = 0; y < 4; ++y) dc[4 * y + x] = Scale(column[y], scale, qpDiv6, kLumaDcShift);
    }
}

void InverseChromaDC(int16_t* dc, const int16_t* levels, int scale, int qpDiv6) {
    const auto [sum, vertical, diagonal, horizontal] = Hadamard(levels[0], levels[1], levels[2], levels[3]);
    // Shifting the scale first is exact: the factor stays below 2^24, and its products far inside 64 bits.
    const int64_t factor = int64_t{scale} << qpDiv6;
    // One store for all four: the kernel that adds them loads them at once, and a load that spans several pending
    // stores waits for all of them to retire.
    uint64_t scaled = 0;
    for (int f : {diagonal, vertical, horizontal, sum})
        scaled = scaled << 16 | static_cast<uint16_t>(Saturate16((f * factor) >> kChromaDcShift));
    std::memcpy(dc, &scaled, sizeof scaled);
}

ResidualKernels PlainResidualKernels() {
    return {PlainDequantIdctAdd<8>, PlainAddDC8x8,
            DequantIdctSquareByBlocks<PlainDequantIdct4x4AddA, PlainDequantIdctAdd<4>, PlainAddDC4x4>,
            PlainDequantIdctSquare};
}

}  // namespace decoder
