// Here a horizontal six-tap sum is three multiply-adds, each on pairs of neighbouring samples that a shuffle lines up.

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

}  // namespace

void UseLumaAvx2(LumaKernelSet& set) {
    set.kernels = {AllLumaPositions<LumaInterp<Row<4>>>(), AllLumaPositions<LumaInterp<Row<8>>>(),
                   AllLumaPositions<LumaInterp<WideRow>>()};
}

}  // namespace decoder
