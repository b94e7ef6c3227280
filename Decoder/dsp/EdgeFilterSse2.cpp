// The edge filters on sixteen lines at once: a luma edge, or the same edge of Cb and of Cr. Each vector holds one
// sample position of all lines, and conditions are masks.

#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/Transpose.h"
#include "common/H264Tables.h"

namespace decoder {
namespace {

// p3 ... p0, q0 ... q3, and p1, p0, q0, q1.
using LumaLines = std::array<Bytes, 8>;
using ChromaLines = std::array<Bytes, 4>;

// Unsigned bytes that stop at 255 instead of wrapping; the subtraction below likewise stops at 0.
Bytes AddSaturated(Bytes a, Bytes b) { return {_mm_adds_epu8(a.v, b.v)}; }
Bytes SubtractSaturated(Bytes a, Bytes b) { return {_mm_subs_epu8(a.v, b.v)}; }
// Wraps modulo 256, so subtracting a set mask byte, 0xFF, adds 1.
Bytes Subtract(Bytes a, Bytes b) { return {_mm_sub_epi8(a.v, b.v)}; }
Bytes Min(Bytes a, Bytes b) { return {_mm_min_epu8(a.v, b.v)}; }
Bytes Max(Bytes a, Bytes b) { return {_mm_max_epu8(a.v, b.v)}; }
Bytes Not(Bytes a) { return a ^ Bytes::Splat(0xFF); }
// Inverting inputs and result turns a mean that rounds up into one that rounds down: 3 and 4
// become 252 and 251, their mean is 252, and inverted that is 3.
Bytes FloorMean(Bytes a, Bytes b) { return Not(Mean(Not(a), Not(b))); }
// Works bit by bit, so each mask byte has to be 0x00 or 0xFF to pick whole samples.
Bytes Select(Bytes mask, Bytes ifSet, Bytes otherwise) { return otherwise ^ ((ifSet ^ otherwise) & mask); }
// One of the two differences is always 0, so the OR is the absolute difference: 10 and 14 give 0 |
// 4.
Bytes Distance(Bytes a, Bytes b) { return SubtractSaturated(a, b) | SubtractSaturated(b, a); }
// SSE2 has no unsigned "less than" for bytes. The maximum equals a exactly when a >= limit, and
// the inverse of that is wanted; a limit of 0 therefore lets nothing pass.
Bytes IsBelow(Bytes a, Bytes limit) { return Not({_mm_cmpeq_epi8(Max(a, limit).v, a.v)}); }
bool IsNone(Bytes mask) { return _mm_movemask_epi8(mask.v) == 0; }

// One lane for each of the sixteen lines. Chroma keeps Cb's limits in the low eight lanes and Cr's
// in the high eight.
struct Thresholds {
    Bytes alpha;
    Bytes beta;
    Bytes tC0;  // -1 where bS is 0.

    // filterSamplesFlag of 8.7.2.2.
    Bytes Passes(Bytes p1, Bytes p0, Bytes q0, Bytes q1) const {
        // The comparison is signed, so the 0xFF of an unfiltered quarter reads as -1 and fails,
        // while a tC0 of 0 passes.
        return IsBelow(Distance(p0, q0), alpha) & IsBelow(Max(Distance(p1, p0), Distance(q1, q0)), beta) &
               Bytes{_mm_cmpgt_epi8(tC0.v, Bytes::Splat(-1).v)};
    }
};

// By [indexA][bS]. A strong edge needs no more than a value that is not -1.
constexpr auto kTc0 = [] {
    std::array<std::array<uint8_t, 5>, h264::kMaxQp + 1> table{};
    for (size_t index = 0; index < table.size(); ++index) {
        const auto& tC0 = h264::kDeblockTc0[index];
        table[index] = {0xFF, tC0[0], tC0[1], tC0[2], 0};
    }
    return table;
}();

// Each quarter's tC0 in two neighbouring lanes.
Bytes Tc0OfEightLines(uint32_t strengths, EdgeIndex index) {
    uint32_t word = 0;
#pragma GCC unroll 4
    // Each strength byte indexes a row of five entries, so it must lie in 0 to 4. Byte k of the
    // word becomes the tC0 of quarter k.
    for (int shift = 0; shift < 32; shift += 8) word |= uint32_t{kTc0[index.a][(strengths >> shift) & 0xFF]} << shift;
    const Bytes quarters = Bytes::Load<4>(&word);
    return Bytes::Interleave<1>(quarters, quarters);
}

// Doubling the lanes once more gives every quarter four lines of the sixteen.
Thresholds LumaThresholds(uint32_t strengths, EdgeIndex index) {
    const Bytes tC0 = Tc0OfEightLines(strengths, index);
    return {Bytes::Splat(h264::kDeblockAlpha[index.a]), Bytes::Splat(h264::kDeblockBeta[index.b]),
            Bytes::Interleave<1>(tC0, tC0)};
}

Thresholds ChromaThresholds(uint32_t strengths, EdgeIndex cb, EdgeIndex cr) {
    const auto halves = [](int first, int second) {
        // Joins the low eight bytes of both vectors, first below second, which matches how the
        // chroma lines are loaded.
        return Bytes::Interleave<8>(Bytes::Splat(first), Bytes::Splat(second));
    };
    return {halves(h264::kDeblockAlpha[cb.a], h264::kDeblockAlpha[cr.a]),
            halves(h264::kDeblockBeta[cb.b], h264::kDeblockBeta[cr.b]),
            Bytes::Interleave<8>(Tc0OfEightLines(strengths, cb), Tc0OfEightLines(strengths, cr))};
}

// Moves p0 and q0 towards each other by at most tC. The standard's (4 * (q0 - p0) + (p1 - q1) + 4) >> 3 is taken as
// ((q0 - p0) + ((p1 - q1) >> 2) + 1) >> 1 in signed bytes, which saturate only where the result exceeds every tC.
void CloseStep(Bytes p1, Bytes& p0, Bytes& q0, Bytes q1, Bytes tC) {
    const Bytes bias = Bytes::Splat(128);
    // Equals 128 + ((p1 - q1) >> 1), which always fits an unsigned byte.
    const Bytes biasedHalf = Mean(p1, Not(q1));
    // The shift works on 16-bit units, so the mask removes the bit that comes in from the
    // neighbouring byte. Taking away 64 leaves (p1 - q1) >> 2 as a signed byte.
    const Bytes quarter = Subtract(Bytes{_mm_srli_epi16(biasedHalf.v, 1)} & Bytes::Splat(127), Bytes::Splat(64));
    // Flipping the top bit maps 0..255 to -128..127, so the signed difference is q0 - p0.
    const Bytes sum{_mm_adds_epi8(_mm_subs_epi8((q0 ^ bias).v, (p0 ^ bias).v), quarter.v)};
    // Equals 128 + ((sum + 1) >> 1). With p at 10 and q at 20, quarter is -3, sum is 7 and this is
    // 132, a delta of 4.
    const Bytes biasedDelta = Mean(sum ^ bias, bias);
    // At most one of up and down is not 0, which splits the signed delta into two unsigned moves.
    // Where tC is 0 both vanish and the samples stay as they were.
    const Bytes up = Min(SubtractSaturated(biasedDelta, bias), tC);
    const Bytes down = Min(SubtractSaturated(bias, biasedDelta), tC);
    p0 = SubtractSaturated(AddSaturated(p0, up), down);
    q0 = SubtractSaturated(AddSaturated(q0, down), up);
}

// Clamps the mean into p1 - tC0 .. p1 + tC0. For p2 = 20, edgeMean = 30, p1 = 10 and tC0 = 4, the
// mean 25 becomes 14. A tC0 of 0 returns p1, so masked lanes need no Select.
Bytes FilterSecondSample(Bytes p2, Bytes p1, Bytes edgeMean, Bytes tC0) {
    return Min(Max(FloorMean(p2, edgeMean), SubtractSaturated(p1, tC0)), AddSaturated(p1, tC0));
}

// (2 * p1 + p0 + q1 + 2) >> 2.
Bytes ShortStrongSample(Bytes p1, Bytes p0, Bytes q1) { return Mean(p1, FloorMean(p0, q1)); }

// The new p2, p1, p0 of eight lines.
std::array<Words, 3> LongStrongSamples(Words p3, Words p2, Words p1, Words p0, Words q0, Words q1) {
    // Carries the rounding 2 along, so that middle + inner already holds the 4 that p0 needs. With
    // p all 10 and q all 20, inner is 42 and middle 52, giving 11, 13 and 14. The sums stay below
    // 2048 and fit 16 bits.
    const Words inner = p1 + p0 + q0 + Words::Splat(2);
    const Words middle = inner + p2;
    return {(((p3 + p2) << 1) + middle + Words::Splat(2)) >> 3, middle >> 2, (middle + inner + q1) >> 3};
}

// Filters the p side, given q0 and q1 as they were. The q side is its mirror image.
void FilterStrongSide(Bytes p3, Bytes& p2, Bytes& p1, Bytes& p0, Bytes q0, Bytes q1, Bytes filtered, Bytes smooth) {
    // Sixteen bytes widen to two vectors of words, so the same formulas run on the low and on the
    // high eight lines.
    const auto of = [&](auto widen) {
        return LongStrongSamples(widen(p3), widen(p2), widen(p1), widen(p0), widen(q0), widen(q1));
    };
    const std::array<Words, 3> low = of([](Bytes bytes) { return Words::Widen(bytes); });
    const std::array<Words, 3> high = of([](Bytes bytes) { return Words::WidenHigh(bytes); });
    // p0 is replaced first because its short form still reads the old p1. A set smooth lane wins
    // over filtered, so the caller must pass a smooth mask that lies within filtered.
    p0 = Select(smooth, Clip1(low[2], high[2]), Select(filtered, ShortStrongSample(p1, p0, q1), p0));
    p1 = Select(smooth, Clip1(low[1], high[1]), p1);
    p2 = Select(smooth, Clip1(low[0], high[0]), p2);
}

// Each returns whether any line is filtered.
template <bool Strong>
bool FilterLines(LumaLines& lines, const Thresholds& limits) {
    // The names are references into the array, so assigning to them updates what the caller
    // stores.
    auto& [p3, p2, p1, p0, q0, q1, q2, q3] = lines;
    const Bytes filtered = limits.Passes(p1, p0, q0, q1);
    if (IsNone(filtered)) return false;
    // Restricting ap and aq to filtered lanes here lets the steps below use them without testing
    // filtered again.
    const Bytes ap = IsBelow(Distance(p2, p0), limits.beta) & filtered;
    const Bytes aq = IsBelow(Distance(q2, q0), limits.beta) & filtered;

    if constexpr (Strong) {
        // The mask drops the two bits shifted in from the neighbouring byte.
        const Bytes quarterAlpha = Bytes{_mm_srli_epi16(limits.alpha.v, 2)} & Bytes::Splat(63);
        const Bytes smallStep = IsBelow(Distance(p0, q0), AddSaturated(quarterAlpha, Bytes::Splat(2)));
        // The q side needs p0 and p1 from before the p side is filtered.
        const Bytes oldP0 = p0, oldP1 = p1;
        FilterStrongSide(p3, p2, p1, p0, q0, q1, filtered, ap & smallStep);
        FilterStrongSide(q3, q2, q1, q0, oldP0, oldP1, filtered, aq & smallStep);
    } else {
        // Has to precede CloseStep, which changes p0 and q0. CloseStep in turn has to precede the
        // two second samples, as it reads the old p1 and q1.
        const Bytes edgeMean = Mean(p0, q0);
        CloseStep(p1, p0, q0, q1, Subtract(Subtract(limits.tC0 & filtered, ap), aq));  // A mask is -1.
        p1 = FilterSecondSample(p2, p1, edgeMean, limits.tC0 & ap);
        q1 = FilterSecondSample(q2, q1, edgeMean, limits.tC0 & aq);
    }
    return true;
}

// Sixteen lanes hold eight lines of Cb and eight of Cr. No copies are saved in the strong case:
// the new q0 reads p1, which chroma filtering leaves alone, and not p0.
bool FilterLines(ChromaLines& lines, const Thresholds& limits, bool strong) {
    auto& [p1, p0, q0, q1] = lines;
    const Bytes filtered = limits.Passes(p1, p0, q0, q1);
    if (IsNone(filtered)) return false;
    if (strong) {
        p0 = Select(filtered, ShortStrongSample(p1, p0, q1), p0);
        q0 = Select(filtered, ShortStrongSample(q1, q0, p1), q0);
    } else {
        // Gives tC0 + 1 in filtered lanes and 0 elsewhere, so the others do not move.
        CloseStep(p1, p0, q0, q1, Subtract(limits.tC0 & filtered, filtered));
    }
    return true;
}

template <bool Strong>
void FilterLumaRows(uint8_t* edge, ptrdiff_t stride, const Thresholds& limits) {
    // Rows 0 to 3 are p3 to p0, and row 4, at the edge pointer itself, is q0.
    const auto row = [=](int i) { return edge + (i - 4) * stride; };
    LumaLines lines = Generate<8>([=](int i) { return Bytes::Load<16>(row(i)); });
    if (!FilterLines<Strong>(lines, limits)) return;
    // Rows changed on each side: the strong form reaches p2 and q2, the other stops at p1 and q1.
    // Thus rows 1 to 6 or 2 to 5 are written back.
    constexpr int kChanged = Strong ? 3 : 2;
#pragma GCC unroll 6
    for (int i = 4 - kChanged; i < 4 + kChanged; ++i) lines[i].template Store<16>(row(i));
}

// Writes p1, p0, q0, q1 of sixteen lines; `line(i)` is where those of line i go.
template <typename Line>
void StoreFourColumns(const ChromaLines& columns, Line line) {
    const ChromaLines rows = Transpose<1, 2>(columns);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        rows[i].StorePair<4>(line(4 * i), line(4 * i + 1));
        rows[i].Skip<8>().StorePair<4>(line(4 * i + 2), line(4 * i + 3));
    }
}

// Loading lines i and i + 8 interleaved does the first round of the transposition.
template <size_t Columns, typename Line>
std::array<Bytes, Columns> LoadColumns(Line line) {
    const auto twoLines = [=](int i) {
        return Bytes::Interleave<1>(Bytes::Load<Columns>(line(i)), Bytes::Load<Columns>(line(i + 8)));
    };
    return Transpose<1, 3>(Generate<Columns>([=](int i) {
        // Eight columns fill a vector with two lines. Four columns fill just half of one, so two
        // such pairs are joined first.
        return Columns == 8 ? twoLines(i) : Bytes::Interleave<8>(twoLines(2 * i), twoLines(2 * i + 1));
    }));
}

template <bool Strong>
void FilterLumaColumns(uint8_t* edge, ptrdiff_t stride, const Thresholds& limits) {
    const auto line = [=](int i) { return edge + i * stride - 4; };
    LumaLines lines = LoadColumns<8>(line);
    if (!FilterLines<Strong>(lines, limits)) return;
    if constexpr (Strong) {
        const LumaLines rows = Transpose<1, 3>(lines);
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) rows[i].StorePair<8>(line(2 * i), line(2 * i + 1));
    } else {
        // Columns 2 to 5 are p1 to q1, hence the start two bytes into the line.
        StoreFourColumns({lines[2], lines[3], lines[4], lines[5]}, [=](int i) { return line(i) + 2; });
    }
}

[[gnu::flatten]] void FilterLumaHorzEdge(uint8_t* edge, ptrdiff_t stride, uint32_t strengths, EdgeIndex index) {
    // The strong form covers the whole edge, so bS 4 has to come in all four quarters together;
    // the other form would read it as a tC0 of 0.
    if (strengths == kStrongEdge) return FilterLumaRows<true>(edge, stride, LumaThresholds(kStrongEdge, index));
    FilterLumaRows<false>(edge, stride, LumaThresholds(strengths, index));
}

[[gnu::flatten]] void FilterLumaVertEdge(uint8_t* edge, ptrdiff_t stride, uint32_t strengths, EdgeIndex index) {
    if (strengths == kStrongEdge) return FilterLumaColumns<true>(edge, stride, LumaThresholds(kStrongEdge, index));
    FilterLumaColumns<false>(edge, stride, LumaThresholds(strengths, index));
}

[[gnu::flatten]] void FilterChromaHorzEdge(uint8_t* cb, uint8_t* cr, ptrdiff_t stride, uint32_t strengths,
                                           EdgeIndex cbIndex, EdgeIndex crIndex) {
    ChromaLines lines =
        Generate<4>([=](int i) { return Bytes::LoadPair<8>(cb + (i - 2) * stride, cr + (i - 2) * stride); });
    if (!FilterLines(lines, ChromaThresholds(strengths, cbIndex, crIndex), strengths == kStrongEdge)) return;
    // Chroma filtering changes p0 and q0 alone, so the rows of p1 and q1 need no store.
    lines[1].StorePair<8>(cb - stride, cr - stride);
    lines[2].StorePair<8>(cb, cr);
}

[[gnu::flatten]] void FilterChromaVertEdge(uint8_t* cb, uint8_t* cr, ptrdiff_t stride, uint32_t strengths,
                                           EdgeIndex cbIndex, EdgeIndex crIndex) {
    const auto line = [=](int i) { return (i < 8 ? cb : cr) + i % 8 * stride - 2; };
    ChromaLines lines = LoadColumns<4>(line);
    if (FilterLines(lines, ChromaThresholds(strengths, cbIndex, crIndex), strengths == kStrongEdge))
        StoreFourColumns(lines, line);
}

}  // namespace

// Replaces four entries and leaves the rest of the table as it was, so the table must be filled
// beforehand.
void UseEdgesSse2(EdgeKernels& kernels) {
    kernels.FilterLumaHorzEdge = FilterLumaHorzEdge;
    kernels.FilterLumaVertEdge = FilterLumaVertEdge;
    kernels.FilterChromaHorzEdge = FilterChromaHorzEdge;
    kernels.FilterChromaVertEdge = FilterChromaVertEdge;
}

}  // namespace decoder
