// Intra prediction of a whole macroblock plane: Intra_16x16 (H.264 8.3.3) and chroma (8.3.4).
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "Decoder/dsp/Vectors.h"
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

// The vector forms of the chroma modes that show in a profile. The plain forms above define them.

template <int N>
Bytes LoadSide(const Side<N>& side) {
    return Bytes::Load<N>(side.data());
}

// The weighted sums behind the gradients of Plane<8>, top in lane 0 and left in lane 2: one weight for each sample of
// a side, and the corner's weight.
constexpr int kCornerWeight = -4;
Ints GradientSums(Bytes top, Bytes left) {
    const Words weights{_mm_setr_epi16(-3, -2, -1, 0, 1, 2, 3, 4)};
    const Ints products[2] = {{_mm_madd_epi16(Words::Widen(top).v, weights.v)},
                              {_mm_madd_epi16(Words::Widen(left).v, weights.v)}};
    // Lanes 0 and 1 hold the halves of the top sum, lanes 2 and 3 those of the left.
    const Ints pairs{_mm_add_epi32(_mm_unpacklo_epi64(products[0].v, products[1].v),
                                   _mm_unpackhi_epi64(products[0].v, products[1].v))};
    return pairs + Ints{_mm_shuffle_epi32(pairs.v, _MM_SHUFFLE(2, 3, 0, 1))};
}

void VectorChromaPlane(uint8_t* block, ptrdiff_t stride, unsigned available) {
    constexpr int N = kChromaMbSize;
    const Side<N> top = TopSide<N>(block, stride, available);
    const Side<N> left = LeftSide<N>(block, stride, available);
    const int corner = (available & kIntraTopLeft) ? block[-stride - 1] : kMidGrey;
    const Ints sums = GradientSums(LoadSide<N>(top), LoadSide<N>(left));
    const auto gradient = [corner](int sum) { return (34 * (sum + kCornerWeight * corner) + 32) >> 6; };
    const int b = gradient(_mm_cvtsi128_si32(sums.v));
    const int c = gradient(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums.v, sums.v)));
    const int origin = 16 * (top[N - 1] + left[N - 1]) - (N / 2 - 1) * (b + c) + 16;

    // The same 16-bit arithmetic as the plain form, a row at a time.
    Words row = Words::Splat(origin) + Words::Splat(b) * Words{_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)};
    const Words step = Words::Splat(c);
    for (int y = 0; y < N; ++y, block += stride, row = row + step) Clip1(row >> 5).Store<N>(block);
}

void VectorChromaDc(uint8_t* block, ptrdiff_t stride, unsigned available) {
    constexpr int N = kChromaMbSize;
    const Side<N> top = TopSide<N>(block, stride, available);
    const Side<N> left = LeftSide<N>(block, stride, available);
    // The sums of the two halves of a side, one in each 64-bit lane.
    const auto halves = [](Bytes side) {
        const __m128i zero = _mm_setzero_si128();
        return _mm_sad_epu8(_mm_unpacklo_epi32(side.v, zero), zero);
    };
    const __m128i topSums = halves(LoadSide<N>(top));
    const __m128i leftSums = halves(LoadSide<N>(left));
    const unsigned top0 = _mm_cvtsi128_si32(topSums), top1 = _mm_cvtsi128_si32(_mm_srli_si128(topSums, 8));
    const unsigned left0 = _mm_cvtsi128_si32(leftSums), left1 = _mm_cvtsi128_si32(_mm_srli_si128(leftSums, 8));

    const bool hasTop = available & kIntraTop;
    const bool hasUpperLeft = available & kIntraLeft;
    const bool hasLowerLeft = available & kIntraLowerLeft;
    // As FillWithMean<4> does it.
    const auto mean = [](unsigned topSum, bool useTop, unsigned leftSum, bool useLeft) {
        const unsigned sum = (useTop ? topSum : leftSum) + (useLeft ? leftSum : topSum);
        return uint64_t{(sum + 4) / 8} * 0x0101'0101;
    };
    const uint64_t quadrants[4] = {mean(top0, hasTop, left0, hasUpperLeft), mean(top1, hasTop, left0, !hasTop),
                                   mean(top0, !hasLowerLeft, left1, hasLowerLeft),
                                   mean(top1, hasTop, left1, hasLowerLeft)};
    const uint64_t upper = quadrants[0] | quadrants[1] << 32;
    const uint64_t lower = quadrants[2] | quadrants[3] << 32;
    for (int y = 0; y < N; ++y) std::memcpy(block + y * stride, y < N / 2 ? &upper : &lower, N);
}

using Predictor = void (*)(uint8_t* block, ptrdiff_t stride, unsigned available);

constexpr std::array<Predictor, kIntra16x16Modes> kLumaModes = {Vertical<kMbSize>, Horizontal<kMbSize>, LumaDc,
                                                                Plane<kMbSize>};
constexpr std::array<Predictor, kIntraChromaModes> kChromaModes = {ChromaDc, Horizontal<kChromaMbSize>,
                                                                   Vertical<kChromaMbSize>, Plane<kChromaMbSize>};
constexpr std::array<Predictor, kIntraChromaModes> kVectorChromaModes = {VectorChromaDc, Horizontal<kChromaMbSize>,
                                                                         Vertical<kChromaMbSize>, VectorChromaPlane};

}  // namespace

void IntraPredict16x16(uint8_t* block, ptrdiff_t stride, int mode, unsigned available) {
    kLumaModes[mode](block, stride, available);
}

void IntraPredictChroma(uint8_t* block, ptrdiff_t stride, int mode, unsigned available) {
    kVectorChromaModes[mode](block, stride, available);
}

void PlainIntraPredictChroma(uint8_t* block, ptrdiff_t stride, int mode, unsigned available) {
    kChromaModes[mode](block, stride, available);
}

}  // namespace decoder
