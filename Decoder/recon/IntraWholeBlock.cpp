// Intra prediction of a whole macroblock plane: Intra_16x16 (H.264 8.3.3) and chroma (8.3.4).
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "Decoder/macroblock/CodedPicture.h"
#include "Decoder/recon/IntraPrediction.h"

namespace decoder {
namespace {

template <int N>
using Side = std::array<uint8_t, N>;

template <int N>
Side<N> TopSide(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    Side<N> side;
    side.fill(kMidGrey);
    if (available & kIntraTop) std::memcpy(side.data(), block - stride, N);
    return side;
}

template <int N>
Side<N> LeftSide(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    const unsigned lowerHalf = N == kChromaMbSize ? kIntraLowerLeft : kIntraLeft;
    Side<N> side;
    for (int y = 0; y < N; ++y)
        side[y] = (available & (y < N / 2 ? unsigned{kIntraLeft} : lowerHalf)) ? block[y * stride - 1] : kMidGrey;
    return side;
}

template <int N>
void Vertical(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Side<N> top = TopSide<N>(block, stride, available);
    for (int y = 0; y < N; ++y) std::memcpy(block + y * stride, top.data(), N);
}

template <int N>
void Horizontal(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Side<N> left = LeftSide<N>(block, stride, available);
    for (int y = 0; y < N; ++y) std::memset(block + y * stride, left[y], N);
}

// The slope along one side, in 1/32 of a sample value per sample.
template <int N>
int Gradient(const Side<N>& side, int corner) {
    int sum = N / 2 * (side[N - 1] - corner);
    for (int i = 1; i < N / 2; ++i) sum += i * (side[N / 2 - 1 + i] - side[N / 2 - 1 - i]);
    return ((N == kMbSize ? 5 : 34) * sum + 32) >> 6;
}

// All values fit in 16 bits, and saying so lets the compiler do a row at once.
template <int N>
void Plane(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Side<N> top = TopSide<N>(block, stride, available);
    const Side<N> left = LeftSide<N>(block, stride, available);
    const int corner = (available & kIntraTopLeft) ? block[-stride - 1] : kMidGrey;
    const int b = Gradient<N>(top, corner);
    const int c = Gradient<N>(left, corner);
    const int origin = 16 * (top[N - 1] + left[N - 1]) - (N / 2 - 1) * (b + c) + 16;

    std::array<int16_t, N> row;
    for (int x = 0; x < N; ++x) row[x] = static_cast<int16_t>(origin + b * x);
    for (int y = 0; y < N; ++y, block += stride) {
#pragma GCC unroll 1
        for (int x = 0; x < N; ++x) {
            const auto sample = static_cast<int16_t>(row[x] >> 5);
            block[x] = static_cast<uint8_t>(std::min<int16_t>(std::max<int16_t>(sample, 0), 255));
            row[x] = static_cast<int16_t>(row[x] + c);
        }
    }
}

// Predicts an N x N square as the mean of the N samples at `top` and at `left`; either may be left out.
template <int N>
void FillWithMean(uint8_t* block, ptrdiff_t stride, const uint8_t* top, bool useTop, const uint8_t* left,
                  bool useLeft) {
    const unsigned topSum = std::accumulate(top, top + N, 0U);
    const unsigned leftSum = std::accumulate(left, left + N, 0U);
    const unsigned sum = (useTop ? topSum : leftSum) + (useLeft ? leftSum : topSum);
    for (int y = 0; y < N; ++y) std::memset(block + y * stride, static_cast<int>((sum + N) / (2 * N)), N);
}

void LumaDc(uint8_t* block, ptrdiff_t stride, unsigned available) {
    FillWithMean<kMbSize>(block, stride, TopSide<kMbSize>(block, stride, available).data(), available & kIntraTop,
                          LeftSide<kMbSize>(block, stride, available).data(), available & kIntraLeft);
}

// The quadrants on the diagonal use both sides; the other two prefer the side that they touch.
void ChromaDc(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Side<kChromaMbSize> top = TopSide<kChromaMbSize>(block, stride, available);
    const Side<kChromaMbSize> left = LeftSide<kChromaMbSize>(block, stride, available);
    const bool hasTop = available & kIntraTop;
    const bool hasUpperLeft = available & kIntraLeft;
    const bool hasLowerLeft = available & kIntraLowerLeft;
    uint8_t* lower = block + 4 * stride;
    FillWithMean<4>(block, stride, &top[0], hasTop, &left[0], hasUpperLeft);
    FillWithMean<4>(block + 4, stride, &top[4], hasTop, &left[0], !hasTop);
    FillWithMean<4>(lower, stride, &top[0], !hasLowerLeft, &left[4], hasLowerLeft);
    FillWithMean<4>(lower + 4, stride, &top[4], hasTop, &left[4], hasLowerLeft);
}

using Predictor = void (*)(uint8_t* block, ptrdiff_t stride, unsigned available);

constexpr std::array<Predictor, kIntra16x16Modes> kLumaModes = {Vertical<kMbSize>, Horizontal<kMbSize>, LumaDc,
                                                                Plane<kMbSize>};
constexpr std::array<Predictor, kIntraChromaModes> kChromaModes = {ChromaDc, Horizontal<kChromaMbSize>,
                                                                   Vertical<kChromaMbSize>, Plane<kChromaMbSize>};

}  // namespace

void IntraPredict16x16(uint8_t* block, ptrdiff_t stride, int mode, unsigned available) {
    kLumaModes[mode](block, stride, available);
}

void IntraPredictChroma(uint8_t* block, ptrdiff_t stride, int mode, unsigned available) {
    kChromaModes[mode](block, stride, available);
}

}  // namespace decoder
