// Intra_4x4 and Intra_8x8 prediction (H.264 8.3.1.2, 8.3.2.2). The two sizes share their nine modes, and differ only in
// that 8x8 blocks smooth their border first.
#include <algorithm>
#include <array>
#include <cstring>

#include "Decoder/dsp/Transpose.h"
#include "Decoder/dsp/Vectors.h"
#include "Decoder/macroblock/CodedPicture.h"
#include "Decoder/recon/IntraPrediction.h"

namespace decoder {
namespace {

constexpr uint8_t Mean(int a, int b) { return static_cast<uint8_t>((a + b + 1) >> 1); }
constexpr uint8_t Smooth(int before, int centre, int after) {
    return static_cast<uint8_t>((before + 2 * centre + after + 2) >> 2);
}

// The samples around a block as one line, which runs up the left side, through the corner and along the top, and
// repeats its first and last sample. Every directional mode filters a stretch of this line and slides it over the rows.
template <int N>
class Border {
public:
    static constexpr int Left(int y) { return kCorner - 1 - y; }
    static constexpr int Top(int x) { return kCorner + 1 + x; }
    static constexpr int kCorner = N + 1;

    // `sides` is a constant of each mode, so what a mode does not use is never fetched.
    [[gnu::always_inline]] Border(const uint8_t* block, ptrdiff_t stride, unsigned available, unsigned sides) {
        line_[kCorner] = (available & kIntraTopLeft) ? block[-stride - 1] : kMidGrey;
        if (sides & kIntraLeft) FetchLeft(block, stride, available);
        if (sides & kIntraTop) FetchTop(block, stride, available);
        if constexpr (N == 8) FilterReferenceSamples(available, sides);
    }

    uint8_t operator[](int i) const { return line_[i]; }
    const uint8_t* Line() const { return line_.data(); }
    const uint8_t* TopRow() const { return &line_[Top(0)]; }
    uint8_t Tap2(int first) const { return Mean(line_[first], line_[first + 1]); }
    uint8_t Tap3(int centre) const { return Smooth(line_[centre - 1], line_[centre], line_[centre + 1]); }

private:
    [[gnu::always_inline]] void FetchLeft(const uint8_t* block, ptrdiff_t stride, unsigned available) {
        for (int y = 0; y < N; ++y) line_[Left(y)] = (available & kIntraLeft) ? block[y * stride - 1] : kMidGrey;
        line_[Left(N)] = line_[Left(N - 1)];
    }

    [[gnu::always_inline]] void FetchTop(const uint8_t* block, ptrdiff_t stride, unsigned available) {
        for (int x = 0; x < N; ++x) line_[Top(x)] = (available & kIntraTop) ? block[x - stride] : kMidGrey;
        for (int x = N; x < 2 * N; ++x)
            line_[Top(x)] = (available & kIntraTopRight) ? block[x - stride] : line_[Top(N - 1)];
        line_[Top(2 * N)] = line_[Top(2 * N - 1)];
    }

    // 8.3.2.2.1. The corner is used only by modes that need all three parts.
    [[gnu::always_inline]] void FilterReferenceSamples(unsigned available, unsigned sides) {
        const Border raw = *this;
        const bool hasCorner = (available & kIntraTopLeft) != 0;
        if (sides & kIntraLeft) {
            line_[Left(0)] = Smooth(raw[hasCorner ? kCorner : Left(0)], raw[Left(0)], raw[Left(1)]);
            for (int y = 1; y < N; ++y) line_[Left(y)] = raw.Tap3(Left(y));
            line_[Left(N)] = line_[Left(N - 1)];
        }
        if (sides & kIntraTop) {
            line_[Top(0)] = Smooth(raw[hasCorner ? kCorner : Top(0)], raw[Top(0)], raw[Top(1)]);
            for (int x = 1; x < 2 * N; ++x) line_[Top(x)] = raw.Tap3(Top(x));
            line_[Top(2 * N)] = line_[Top(2 * N - 1)];
        }
        if (sides & kIntraTopLeft) line_[kCorner] = raw.Tap3(kCorner);
    }

    // At least a vector long, so that the whole line loads at once.
    std::array<uint8_t, std::max(3 * N + 3, 16)> line_{};
};

constexpr unsigned kAllSides = kIntraLeft | kIntraTop | kIntraTopLeft;

// Writes `rows` rows, each `shift` samples further along `line` than the one before.
template <int N>
void Slide(uint8_t* block, ptrdiff_t stride, const uint8_t* line, int shift, int rows = N) {
    for (int y = 0; y < rows; ++y) std::memcpy(block + y * stride, line + y * shift, N);
}

template <int N>
void Vertical(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Border<N> border(block, stride, available, kIntraTop);
    Slide<N>(block, stride, border.TopRow(), 0);
}

template <int N>
void Horizontal(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Border<N> border(block, stride, available, kIntraLeft);
    for (int y = 0; y < N; ++y) std::memset(block + y * stride, border[border.Left(y)], N);
}

template <int N>
void Dc(uint8_t* block, ptrdiff_t stride, unsigned available) {
    // Constrained intra prediction can leave only the corner, which must not be smoothed into the mid-grey.
    if (!(available & (kIntraLeft | kIntraTop))) available = 0;
    const Border<N> border(block, stride, available, kIntraLeft | kIntraTop);
    unsigned left = 0;
    unsigned top = 0;
    for (int i = 0; i < N; ++i) {
        left += border[border.Left(i)];
        top += border[border.Top(i)];
    }
    if (!(available & kIntraLeft)) left = top;
    if (!(available & kIntraTop)) top = left;
    for (int y = 0; y < N; ++y) std::memset(block + y * stride, static_cast<int>((left + top + N) / (2 * N)), N);
}

template <int N>
void DiagonalDownLeft(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Border<N> border(block, stride, available, kIntraTop);
    uint8_t line[2 * N - 1];
    for (int i = 0; i < 2 * N - 1; ++i) line[i] = border.Tap3(border.Top(i + 1));
    Slide<N>(block, stride, line, 1);
}

template <int N>
void DiagonalDownRight(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Border<N> border(block, stride, available, kAllSides);
    uint8_t line[2 * N - 1];
    for (int i = 0; i < 2 * N - 1; ++i) line[i] = border.Tap3(border.Left(N - 2) + i);
    Slide<N>(block, stride, line + N - 1, -1);
}

template <int N>
void VerticalRight(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Border<N> border(block, stride, available, kAllSides);
    constexpr int kLead = N / 2 - 1;  // Samples that enter from the left side in the lower rows.
    uint8_t even[kLead + N];
    uint8_t odd[kLead + N];
    for (int i = 0; i < kLead; ++i) {
        even[kLead - 1 - i] = border.Tap3(border.Left(2 * i));
        odd[kLead - 1 - i] = border.Tap3(border.Left(2 * i + 1));
    }
    for (int x = 0; x < N; ++x) {
        even[kLead + x] = border.Tap2(border.Top(x - 1));
        odd[kLead + x] = border.Tap3(border.Top(x - 1));
    }
    Slide<N>(block, 2 * stride, even + kLead, -1, N / 2);
    Slide<N>(block + stride, 2 * stride, odd + kLead, -1, N / 2);
}

template <int N>
void HorizontalDown(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Border<N> border(block, stride, available, kAllSides);
    uint8_t line[3 * N - 2];
    for (int i = 0; i < N; ++i) {
        line[2 * i] = border.Tap2(border.Left(N - 1) + i);
        line[2 * i + 1] = border.Tap3(border.Left(N - 2) + i);
    }
    for (int x = 0; x < N - 2; ++x) line[2 * N + x] = border.Tap3(border.Top(x));
    Slide<N>(block, stride, line + 2 * (N - 1), -2);
}

template <int N>
void VerticalLeft(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Border<N> border(block, stride, available, kIntraTop);
    constexpr int kLength = N + N / 2 - 1;
    uint8_t even[kLength];
    uint8_t odd[kLength];
    for (int x = 0; x < kLength; ++x) {
        even[x] = border.Tap2(border.Top(x));
        odd[x] = border.Tap3(border.Top(x + 1));
    }
    Slide<N>(block, 2 * stride, even, 1, N / 2);
    Slide<N>(block + stride, 2 * stride, odd, 1, N / 2);
}

template <int N>
void HorizontalUp(uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Border<N> border(block, stride, available, kIntraLeft);
    uint8_t line[3 * N - 2];
    for (int y = 0; y < N - 1; ++y) {
        line[2 * y] = border.Tap2(border.Left(y + 1));
        line[2 * y + 1] = border.Tap3(border.Left(y + 1));
    }
    std::fill_n(line + 2 * (N - 1), N, border[border.Left(N - 1)]);
    Slide<N>(block, stride, line, 2);
}

template <int N>
constexpr std::array<void (*)(uint8_t*, ptrdiff_t, unsigned), kIntraNxNModes> kModes = {
    Vertical<N>,      Horizontal<N>,     Dc<N>,           DiagonalDownLeft<N>, DiagonalDownRight<N>,
    VerticalRight<N>, HorizontalDown<N>, VerticalLeft<N>, HorizontalUp<N>};

// The directional 4x4 modes, a vector at a time. Every sample they predict is the mean of two neighbours on the border
// line or the smoothing of three, so both filters run once along the whole line, and each row is a stretch of one of
// the two results.
using Line4 = Border<4>;

// The line of Border<4> in a vector, byte for byte. It is put together in registers: a line stored a byte at a time and
// loaded whole would wait for its stores.
template <unsigned Sides>
[[gnu::always_inline]] inline Bytes LoadLine4(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    constexpr uint64_t kGrey = kMidGrey * uint64_t{0x0101'0101'0101'0101};
    const auto sample = [](const uint8_t* at) { return uint64_t{*at}; };
    uint64_t low = ((available & kIntraTopLeft) ? sample(block - stride - 1) : kMidGrey) << 8 * Line4::kCorner;
    uint64_t high = 0;
    if constexpr ((Sides & kIntraLeft) != 0) {
        // From the line's start: the lowest left sample twice, then the others upwards.
        uint64_t left = kGrey >> 8 * (8 - Line4::kCorner);
        if (available & kIntraLeft) {
            left = 0;
            for (int y = 0; y < 4; ++y) left |= sample(block + y * stride - 1) << 8 * Line4::Left(y);
            left |= left >> 8 & 0xff;
        }
        low |= left;
    }
    if constexpr ((Sides & kIntraTop) != 0) {
        const auto four = [](const uint8_t* at) {
            uint32_t samples;
            std::memcpy(&samples, at, sizeof samples);
            return uint64_t{samples};
        };
        const uint64_t top = (available & kIntraTop) ? four(block - stride) : kGrey >> 32;
        const uint64_t right = (available & kIntraTopRight) ? four(block - stride + 4) : (top >> 24) * 0x0101'0101;
        // Top(0) and Top(1) end the low half; the rest, with the last sample repeated, fills the high half.
        low |= top << 8 * Line4::Top(0);
        high = top >> 16 | right << 16 | (right >> 24) << 48;
    }
    return {_mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<int64_t>(low)),
                               _mm_cvtsi64_si128(static_cast<int64_t>(high)))};
}

class LineTaps {
public:
    [[gnu::always_inline]] explicit LineTaps(Bytes line) {
        const Bytes next = line.Skip<1>();
        const Bytes afterNext = line.Skip<2>();
        means_ = Mean(line, next);
        // (a + 2b + c + 2) >> 2 is the rounded mean of b and the mean of a and c rounded down.
        const Bytes outer = {_mm_sub_epi8(Mean(line, afterNext).v, ((line ^ afterNext) & Bytes::Splat(1)).v)};
        smoothed_ = Mean(outer, next);
    }

    // Lane i holds border.Tap2(First + i).
    template <int First>
    Bytes Means() const {
        return means_.Skip<First>();
    }

    // Lane i holds border.Tap3(Centre + i).
    template <int Centre>
    Bytes Smoothed() const {
        return smoothed_.Skip<Centre - 1>();
    }

private:
    Bytes means_;
    Bytes smoothed_;
};

// Lane 0 of `head`, then the other lanes of `tail`.
Bytes Splice(Bytes head, Bytes tail) {
    const __m128i lane0 = _mm_cvtsi32_si128(0xff);
    return {_mm_or_si128(_mm_and_si128(lane0, head.v), _mm_andnot_si128(lane0, tail.v))};
}

// The four rows of a 4x4 prediction, each in the first lanes of a vector. A mode hands them back instead of storing
// them, so that a residual joins them on the way and each row is stored once.
using Rows4 = std::array<Bytes, 4>;

[[gnu::always_inline]] inline Rows4 VectorVertical(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Bytes top = (available & kIntraTop) ? Bytes::Load<4>(block - stride) : Bytes::Splat(kMidGrey);
    return {top, top, top, top};
}

[[gnu::always_inline]] inline Rows4 VectorHorizontal(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    return Generate<4>(
        [&](int y) { return Bytes::Splat((available & kIntraLeft) ? block[y * stride - 1] : kMidGrey); });
}

// The sides are summed where they lie, without the border line.
[[gnu::always_inline]] inline Rows4 VectorDc(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    const bool hasLeft = available & kIntraLeft;
    const bool hasTop = available & kIntraTop;
    const __m128i zero = _mm_setzero_si128();
    unsigned top = hasTop ? _mm_cvtsi128_si32(_mm_sad_epu8(Bytes::Load<4>(block - stride).v, zero)) : 0;
    unsigned left = 0;
    if (hasLeft)
        for (int y = 0; y < 4; ++y) left += block[y * stride - 1];
    if (!hasLeft) left = top;
    if (!hasTop) top = left;
    const Bytes mean = Bytes::Splat(hasLeft || hasTop ? static_cast<int>((left + top + 4) / 8) : kMidGrey);
    return {mean, mean, mean, mean};
}

[[gnu::always_inline]] inline Rows4 VectorDiagonalDownLeft(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    const LineTaps taps(LoadLine4<kIntraTop>(block, stride, available));
    constexpr int kStart = Line4::Top(1);
    return {taps.Smoothed<kStart>(), taps.Smoothed<kStart + 1>(), taps.Smoothed<kStart + 2>(),
            taps.Smoothed<kStart + 3>()};
}

[[gnu::always_inline]] inline Rows4 VectorDiagonalDownRight(const uint8_t* block, ptrdiff_t stride,
                                                            unsigned available) {
    const LineTaps taps(LoadLine4<kAllSides>(block, stride, available));
    constexpr int kStart = Line4::kCorner;
    return {taps.Smoothed<kStart>(), taps.Smoothed<kStart - 1>(), taps.Smoothed<kStart - 2>(),
            taps.Smoothed<kStart - 3>()};
}

[[gnu::always_inline]] inline Rows4 VectorVerticalRight(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    const LineTaps taps(LoadLine4<kAllSides>(block, stride, available));
    constexpr int kStart = Line4::kCorner;
    return {taps.Means<kStart>(), taps.Smoothed<kStart>(),
            Splice(taps.Smoothed<Line4::Left(0)>(), taps.Means<kStart - 1>()),
            Splice(taps.Smoothed<Line4::Left(1)>(), taps.Smoothed<kStart - 1>())};
}

[[gnu::always_inline]] inline Rows4 VectorHorizontalDown(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    const LineTaps taps(LoadLine4<kAllSides>(block, stride, available));
    // Means and smoothings alternate up the left side; the top row turns the corner onto the top side.
    const Bytes left = Bytes::Interleave<1>(taps.Means<Line4::Left(3)>(), taps.Smoothed<Line4::Left(2)>());
    return {Splice(taps.Means<Line4::Left(0)>(), taps.Smoothed<Line4::kCorner - 1>()), left.Skip<4>(), left.Skip<2>(),
            left};
}

[[gnu::always_inline]] inline Rows4 VectorVerticalLeft(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    const LineTaps taps(LoadLine4<kIntraTop>(block, stride, available));
    return {taps.Means<Line4::Top(0)>(), taps.Smoothed<Line4::Top(1)>(), taps.Means<Line4::Top(1)>(),
            taps.Smoothed<Line4::Top(2)>()};
}

// The rows follow the left side downwards, against the order of the line, so its filtered stretch is reversed; the
// lowest sample fills what the side does not reach.
[[gnu::always_inline]] inline Rows4 VectorHorizontalUp(const uint8_t* block, ptrdiff_t stride, unsigned available) {
    const Bytes border = LoadLine4<kIntraLeft>(block, stride, available);
    const LineTaps taps(border);
    const Bytes upwards = Bytes::Interleave<1>(taps.Smoothed<Line4::Left(3)>(), taps.Means<Line4::Left(3)>());
    const auto rising = static_cast<uint64_t>(_mm_cvtsi128_si64(upwards.v));
    const uint64_t last = (_mm_cvtsi128_si32(border.v) & 0xff) * uint64_t{0x0101'0101'0101'0101};
    const Bytes line{_mm_cvtsi64_si128(static_cast<int64_t>(__builtin_bswap64(rising << 16) | (last << 48)))};
    return {line, line.Skip<2>(), line.Skip<4>(), Bytes{_mm_cvtsi64_si128(static_cast<int64_t>(last))}};
}

// The residual rows lie kMbResidualStride values apart.
[[gnu::always_inline]] inline Rows4 AddResidual(const Rows4& rows, const int16_t* residual) {
    const auto sums = [&](int y) {
        const Words prediction = Words::Widen(Bytes::Interleave<4>(rows[y], rows[y + 1]));
        return prediction + Words{Bytes::Interleave<8>(Bytes::Load<8>(residual + y * kMbResidualStride),
                                                       Bytes::Load<8>(residual + (y + 1) * kMbResidualStride))
                                      .v};
    };
    const Bytes samples = Clip1(sums(0), sums(2));
    return {samples, samples.Skip<4>(), samples.Skip<8>(), samples.Skip<12>()};
}

template <auto kMode, bool kAddsResidual>
void Reconstruct4x4(uint8_t* block, ptrdiff_t stride, unsigned available, const int16_t* residual) {
    Rows4 rows = kMode(block, stride, available);
    if constexpr (kAddsResidual) rows = AddResidual(rows, residual);
    for (int y = 0; y < 4; ++y) rows[y].Store<4>(block + y * stride);
}

template <bool kAddsResidual>
constexpr std::array<void (*)(uint8_t*, ptrdiff_t, unsigned, const int16_t*), kIntraNxNModes> kVectorModes4x4 = {
    Reconstruct4x4<VectorVertical, kAddsResidual>,
    Reconstruct4x4<VectorHorizontal, kAddsResidual>,
    Reconstruct4x4<VectorDc, kAddsResidual>,
    Reconstruct4x4<VectorDiagonalDownLeft, kAddsResidual>,
    Reconstruct4x4<VectorDiagonalDownRight, kAddsResidual>,
    Reconstruct4x4<VectorVerticalRight, kAddsResidual>,
    Reconstruct4x4<VectorHorizontalDown, kAddsResidual>,
    Reconstruct4x4<VectorVerticalLeft, kAddsResidual>,
    Reconstruct4x4<VectorHorizontalUp, kAddsResidual>};

}  // namespace

void IntraPredict4x4(uint8_t* block, ptrdiff_t stride, int mode, unsigned available) {
    kVectorModes4x4<false>[mode](block, stride, available, nullptr);
}

void IntraPredict4x4AndAdd(uint8_t* block, ptrdiff_t stride, int mode, unsigned available, const int16_t* residual) {
    kVectorModes4x4<true>[mode](block, stride, available, residual);
}

void PlainIntraPredict4x4(uint8_t* block, ptrdiff_t stride, int mode, unsigned available) {
    kModes<4>[mode](block, stride, available);
}

void IntraPredict8x8(uint8_t* block, ptrdiff_t stride, int mode, unsigned available) {
    kModes<8>[mode](block, stride, available);
}

}  // namespace decoder
