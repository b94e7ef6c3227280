/*
 * Applies a colour matrix to a line of planar YCbCr, sixteen pixels a step, in 8-bit or 10-bit
 * samples. Both methods widen or mask the samples into signed 16-bit lanes, let VectorMatrix add
 * to each component a correction weighted from the pair's Cb and Cr, then limit and store the
 * sums. Pixels that do not fill a step go to ConvertBytes or ConvertLine601709_10bit.
 */
#include "conversion/formatter/ColorConversion.h"
#include "conversion/formatter/Sse2.h"

namespace conversion {
namespace {

using namespace sse2;

constexpr int kStep = 16;

// Sixteen pixels in 16-bit lanes.
struct Pixels {
    __m128i y0, y1, cb, cr;
};

// One component's correction: weighted Cb plus weighted Cr plus rounding, shifted right. The
// weights alternate Cb, Cr like the pairs, so that _mm_madd_epi16 leaves one 32-bit sum for each
// pair.
class VectorCorrection {
public:
    explicit VectorCorrection(const BaseColorConversion::Correction& correction)
        : weights_(_mm_unpacklo_epi16(_mm_set1_epi16(correction.cb), _mm_set1_epi16(correction.cr))),
          rounding_(_mm_set1_epi32(correction.rounding)),
          shift_(_mm_cvtsi32_si128(correction.shift)) {}

    // Of eight (Cb, Cr) pairs.
    __m128i Of(__m128i firstFour, __m128i lastFour) const { return _mm_packs_epi32(Of(firstFour), Of(lastFour)); }

private:
    __m128i Of(__m128i pairs) const {
        return _mm_sra_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, weights_), rounding_), shift_);
    }

    __m128i weights_, rounding_, shift_;
};

class VectorMatrix {
public:
    VectorMatrix(const BaseColorConversion::Matrix& matrix, int16_t neutral)
        : y_(matrix.y), cb_(matrix.cb), cr_(matrix.cr), neutral_(_mm_set1_epi16(neutral)) {}

    // The results are not yet held to their range.
    Pixels Convert(const Pixels& in) const {
        const __m128i blue = _mm_sub_epi16(in.cb, neutral_);
        const __m128i red = _mm_sub_epi16(in.cr, neutral_);
        const __m128i low = _mm_unpacklo_epi16(blue, red);
        const __m128i high = _mm_unpackhi_epi16(blue, red);
        const __m128i luma = y_.Of(low, high);
        // A correction serves both pixels of its pair, so each is doubled: lanes 0 and 1 of y0
        // both take correction 0.
        return {_mm_add_epi16(in.y0, _mm_unpacklo_epi16(luma, luma)),
                _mm_add_epi16(in.y1, _mm_unpackhi_epi16(luma, luma)), _mm_add_epi16(in.cb, cb_.Of(low, high)),
                _mm_add_epi16(in.cr, cr_.Of(low, high))};
    }

private:
    VectorCorrection y_, cb_, cr_;
    __m128i neutral_;
};

}  // namespace

void OptColorConversion::OptConvertLine601709_8bit(PlanarRow<const uint8_t> in, int pixels,
                                                   PlanarRow<uint8_t> out) const {
    const VectorMatrix matrix(matrix_, 128);
    const auto load = [](const uint8_t* bytes) { return _mm_unpacklo_epi8(LoadLow(bytes), _mm_setzero_si128()); };
    // A step reads sixteen luma bytes and eight of each chroma, no more. Of 40 pixels, two steps
    // take 32 and leave 8.
    for (; pixels >= kStep; pixels -= kStep, in = in.Right(kStep), out = out.Right(kStep)) {
        const Pixels result = matrix.Convert({load(in.y), load(in.y + kStep / 2), load(in.cb), load(in.cr)});
        // Packing saturates to 0..255: -3 becomes 0 and 260 becomes 255. Cb lands in the low half,
        // Cr in the high half.
        const __m128i chroma = _mm_packus_epi16(result.cb, result.cr);
        Store(out.y, _mm_packus_epi16(result.y0, result.y1));
        StoreLow(out.cb, chroma);
        StoreHigh(out.cr, chroma);
    }
    ConvertBytes(in, pixels, out);
}

void OptColorConversion::OptConvertLine601709_10bit(PlanarRow<const uint16_t> in, int pixels,
                                                    PlanarRow<uint16_t> out) const {
    const VectorMatrix matrix(matrix_, 512);
    const auto load = [](const uint16_t* words) { return _mm_and_si128(Load(words), _mm_set1_epi16(kWordMask)); };
    const auto store = [](uint16_t* words, __m128i value) {
        // No pack limits these words, so the range is applied here. The comparison is signed,
        // which turns a negative sum into 0.
        Store(words, _mm_min_epi16(_mm_max_epi16(value, _mm_setzero_si128()), _mm_set1_epi16(1023)));
    };
    for (; pixels >= kStep; pixels -= kStep, in = in.Right(kStep), out = out.Right(kStep)) {
        const Pixels result = matrix.Convert({load(in.y), load(in.y + kStep / 2), load(in.cb), load(in.cr)});
        store(out.y, result.y0);
        store(out.y + kStep / 2, result.y1);
        store(out.cb, result.cb);
        store(out.cr, result.cr);
    }
    ConvertLine601709_10bit(in, pixels, out);
}

}  // namespace conversion
