// Here a horizontal six-tap sum is three multiply-adds, each on pairs of neighbouring samples that a shuffle lines up.
//
// The blocks are predicted in loops that are not unrolled. Each width and store has a kernel for each of the 16
// positions, and one macroblock may call several of them: unrolled, they fell out of the instruction cache between
// calls, and refetching them cost more than the register moves that the unrolled rows saved.

#include <algorithm>
#include <array>

#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/LumaInterp.h"
#include "Decoder/dsp/WideVectors.h"

namespace decoder {
namespace {

constexpr int16_t TapPair(int8_t first, int8_t second) {
    return static_cast<int16_t>(static_cast<uint8_t>(first) | static_cast<uint8_t>(second) << 8);
}
constexpr int16_t kTapPairs[3] = {TapPair(1, -5), TapPair(20, 20), TapPair(-5, 1)};

// For each pair of taps, the bytes that it meets for each output sample in turn.
struct Shuffles {
    uint8_t pair[3][32];
};

// `laneOf(x, i)` is the lane that holds sample i of the window of output x. Sample 0 lies 2 before the row.
template <typename LaneOf>
constexpr Shuffles MakeShuffles(int width, LaneOf laneOf) {
    Shuffles shuffles{};
    for (int tap = 0; tap < 6; ++tap)
        for (int x = 0; x < width; ++x) shuffles.pair[tap / 2][2 * x + tap % 2] = laneOf(x, x + tap);
    return shuffles;
}

// The window of Width + 5 samples is loaded as its first eight and its last eight, so as to read nothing else.
template <int Width>
struct Row {
    static constexpr int kWidth = Width;
    using Sums = Words;

    static Words HorizontalSums(const uint8_t* src) {
        constexpr int kTail = Width + 5 - 8;
        static constexpr Shuffles kShuffles = MakeShuffles(Width, [](int, int i) { return i < 8 ? i : 8 + i - kTail; });
        const Bytes window = Bytes::LoadPair<8>(src - 2, src - 2 + kTail);
        const auto term = [window](int pair) {
            const __m128i samples = _mm_shuffle_epi8(window.v, Bytes::Load<16>(kShuffles.pair[pair]).v);
            return Words{_mm_maddubs_epi16(samples, Words::Splat(kTapPairs[pair]).v)};
        };
        return term(0) + term(1) + term(2);
    }
};

// The first sixteen samples of the window serve the left half of the row, the last sixteen the right half.
struct WideRow {
    static constexpr int kWidth = 16;
    using Sums = WideWords;

    static WideWords HorizontalSums(const uint8_t* src) {
        constexpr int kTail = 5;
        static constexpr Shuffles kShuffles = MakeShuffles(kWidth, [](int x, int i) { return x < 8 ? i : i - kTail; });
        const __m256i window = Join(Bytes::Load<16>(src - 2), Bytes::Load<16>(src - 2 + kTail));
        const auto term = [window](int pair) {
            const __m256i order = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kShuffles.pair[pair]));
            return WideWords{
                _mm256_maddubs_epi16(_mm256_shuffle_epi8(window, order), WideWords::Splat(kTapPairs[pair]).v)};
        };
        return term(0) + term(1) + term(2);
    }
};

// An 8-wide block is predicted two rows at a time, one in each half of a vector, the upper row in the low half.
//
// The rows under the vertical filter as it moves down by two. Only the pairs that begin two rows apart are computed;
// those between are made from the halves of their neighbours.
class SlidingPairs {
public:
    void Push(WideWords pair) { pairs_ = {pairs_[1], pairs_[2], pairs_[3], pair}; }

    // The pair whose upper row lies `offset` rows from the upper output row, -2 to 3.
    WideWords At(int offset) const {
        const int at = 1 + (offset >> 1);
        if (offset % 2 == 0) return pairs_[at];
        return {_mm256_permute2x128_si256(pairs_[at].v, pairs_[at + 1].v, 0x21)};
    }

private:
    std::array<WideWords, 4> pairs_{};
};

// The horizontal six-tap sums of two rows, each window of 13 samples loaded as its first eight and its last eight.
WideWords PairHorizontalSums(const uint8_t* upper, const uint8_t* lower) {
    constexpr int kTail = 8 + 5 - 8;
    static constexpr Shuffles kShuffles = MakeShuffles(16, [](int x, int i) {
        const int inRow = i - x / 8 * 8;
        return inRow < 8 ? inRow : 8 + inRow - kTail;
    });
    const __m256i window =
        Join(Bytes::LoadPair<8>(upper - 2, upper - 2 + kTail), Bytes::LoadPair<8>(lower - 2, lower - 2 + kTail));
    const auto term = [window](int pair) {
        const __m256i order = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kShuffles.pair[pair]));
        return WideWords{_mm256_maddubs_epi16(_mm256_shuffle_epi8(window, order), WideWords::Splat(kTapPairs[pair]).v)};
    };
    return term(0) + term(1) + term(2);
}

// Yields the rows of an 8-wide block two at a time, from the top down.
template <int XFrac, int YFrac>
class RowPairInterpolator {
public:
    RowPairInterpolator(const uint8_t* src, ptrdiff_t stride, int height)
        : src_(src), stride_(stride), lastRow_(src + (height + 2) * stride) {
        for (int y = -2; y < 3; y += 2) Slide(src + y * stride);
    }

    Bytes Next() {
        Slide(src_ + 4 * stride_);
        const Bytes samples = SamplesAt<XFrac, YFrac>(*this);
        src_ += 2 * stride_;
        return samples;
    }

    // Of the two rows at hand.
    Bytes Full() const { return Load(src_ + kNearRow * stride_ + kNearColumn); }
    Bytes Vertical() const { return HalfSamples(SixTapSums(samples_)); }
    Bytes Centre() const { return CentreSamples(horizontalSums_); }
    Bytes Horizontal() const {
        if constexpr (kUsesCentre) return HalfSamples(horizontalSums_.At(kNearRow));
        const uint8_t* upper = src_ + kNearRow * stride_;
        return HalfSamples(PairHorizontalSums(upper, upper + stride_));
    }

private:
    static constexpr bool kUsesCentre = UsesCentre(XFrac, YFrac);
    static constexpr bool kUsesVertical = UsesVertical(XFrac, YFrac);
    static constexpr int kNearColumn = NearFull(XFrac);
    static constexpr int kNearRow = NearFull(YFrac);

    Bytes Load(const uint8_t* upper) const { return Bytes::LoadPair<8>(upper, upper + stride_); }

    // The lower row of the last pair lies below the window, and that half is never used: the upper row stands in.
    void Slide(const uint8_t* upper) {
        const uint8_t* lower = std::min(upper + stride_, lastRow_);
        if constexpr (kUsesCentre) horizontalSums_.Push(PairHorizontalSums(upper, lower));
        if constexpr (kUsesVertical)
            samples_.Push(WideWords::Widen(Bytes::LoadPair<8>(upper + kNearColumn, lower + kNearColumn)));
    }

    const uint8_t* src_;
    ptrdiff_t stride_;
    const uint8_t* lastRow_;  // of the window
    SlidingPairs samples_;
    SlidingPairs horizontalSums_;
};

// Pairs pay where the rows need horizontal sums, which two rows then share a vector for. Without them a row at a time
// is cheaper, as no halves need exchanging.
template <Store kStore>
struct EightWideLumaInterp {
    template <int XFrac, int YFrac>
    [[gnu::flatten]] static void Predict(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride,
                                         int height) {
        if constexpr (XFrac == 0)
            return LumaInterp<Row<8>, kStore>::template Predict<XFrac, YFrac>(dst, dstStride, src, srcStride, height);
        RowPairInterpolator<XFrac, YFrac> rows(src, srcStride, height);
#pragma GCC unroll 1
        for (; height > 0; height -= 2, dst += 2 * dstStride) PutPair<kStore, 8>(rows.Next(), dst, dst + dstStride);
    }
};

// Two rows of a 16-wide block in the order that packing their words gives: the left halves of the upper and the lower
// row, then their right halves. Two rows are thus clipped and averaged in one instruction each, and put in order once,
// as they are stored.
struct PackedRows {
    __m256i v;

    static PackedRows Load(const uint8_t* upper, const uint8_t* lower) {
        return {_mm256_permute4x64_epi64(Join(Bytes::Load<16>(upper), Bytes::Load<16>(lower)), kExchangeMiddle)};
    }

    // With Store::Averaged, the rows are stored as their mean with those already there.
    template <Store kStore>
    void Put(uint8_t* upper, uint8_t* lower) const {
        __m256i rows = _mm256_permute4x64_epi64(v, kExchangeMiddle);
        if constexpr (kStore == Store::Averaged)
            rows = _mm256_avg_epu8(rows, Join(Bytes::Load<16>(upper), Bytes::Load<16>(lower)));
        Bytes{_mm256_castsi256_si128(rows)}.Store<16>(upper);
        Bytes{_mm256_extracti128_si256(rows, 1)}.Store<16>(lower);
    }

private:
    // Swaps the second and third eight bytes, which takes either order to the other.
    static constexpr int kExchangeMiddle = 0xD8;
};

PackedRows Clip1(WideWords upper, WideWords lower) { return {_mm256_packus_epi16(upper.v, lower.v)}; }
PackedRows Mean(PackedRows a, PackedRows b) { return {_mm256_avg_epu8(a.v, b.v)}; }

// Yields the rows of a 16-wide block two at a time, from the top down. Each row is filtered on its own, as
// RowInterpolator does; only the steps from sums to samples serve two rows at once.
template <int XFrac, int YFrac>
class WideRowPairInterpolator {
public:
    WideRowPairInterpolator(const uint8_t* src, ptrdiff_t stride) : rows_(src, stride) {}

    PackedRows Next() {
        upper_ = NextRow();
        lower_ = NextRow();
        return SamplesAt<XFrac, YFrac>(*this);
    }

    PackedRows Full() const { return PackedRows::Load(upper_.full, lower_.full); }
    PackedRows Horizontal() const { return Clip1(upper_.horizontal, lower_.horizontal); }
    PackedRows Vertical() const { return Clip1(upper_.vertical, lower_.vertical); }
    PackedRows Centre() const { return Clip1(upper_.centre, lower_.centre); }

private:
    // What the samples of one row are made of, as far as the position needs it.
    struct Parts {
        const uint8_t* full;
        WideWords horizontal;
        WideWords vertical;
        WideWords centre;
    };

    Parts NextRow() {
        rows_.Enter();
        Parts parts{rows_.FullRow(), {}, {}, {}};
        if constexpr (UsesHorizontal(XFrac, YFrac)) parts.horizontal = rows_.UnclippedHorizontal();
        if constexpr (UsesVertical(XFrac, YFrac)) parts.vertical = rows_.UnclippedVertical();
        if constexpr (UsesCentre(XFrac, YFrac)) parts.centre = rows_.UnclippedCentre();
        rows_.Leave();
        return parts;
    }

    RowInterpolator<WideRow, XFrac, YFrac> rows_;
    Parts upper_{};
    Parts lower_{};
};

template <Store kStore>
struct WideLumaInterp {
    template <int XFrac, int YFrac>
    [[gnu::flatten]] static void Predict(uint8_t* dst, ptrdiff_t dstStride, const uint8_t* src, ptrdiff_t srcStride,
                                         int height) {
        if constexpr (XFrac == 0 && YFrac == 0)
            return LumaInterp<WideRow, kStore>::template Predict<XFrac, YFrac>(dst, dstStride, src, srcStride, height);
        WideRowPairInterpolator<XFrac, YFrac> rows(src, srcStride);
#pragma GCC unroll 1
        for (; height > 0; height -= 2, dst += 2 * dstStride) rows.Next().template Put<kStore>(dst, dst + dstStride);
    }
};

template <Store kStore>
LumaKernels Kernels() {
    return {AllLumaPositions<LumaInterp<Row<4>, kStore>>(), AllLumaPositions<EightWideLumaInterp<kStore>>(),
            AllLumaPositions<WideLumaInterp<kStore>>()};
}

}  // namespace

void UseLumaAvx2(LumaKernelSet& set) { set = {Kernels<Store::Plain>(), Kernels<Store::Averaged>()}; }

}  // namespace decoder
