// The motion test of H.264 8.7.2.1, for the four blocks along an edge at once.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "Decoder/macroblock/Macroblock.h"

namespace decoder {

// A row or column of blocks: per list, a lane for each.
struct MotionEdge {
    __m128i mv[2];
    __m128i ref_pic_id[2];

    static MotionEdge Row(const DECODER_MB_MOTION_STRUCTURE& motion, int y) {
        MotionEdge edge;
        for (int list = 0; list < 2; ++list) {
            edge.mv[list] = Load(&motion.mv[list][RasterBlock(0, y)]);
            const __m128i quadrants = Load(motion.ref_pic_id[list]);
            edge.ref_pic_id[list] =
                y < 2 ? _mm_unpacklo_epi32(quadrants, quadrants) : _mm_unpackhi_epi32(quadrants, quadrants);
        }
        return edge;
    }

    static MotionEdge Column(const DECODER_MB_MOTION_STRUCTURE& motion, int x) {
        MotionEdge edge;
        for (int list = 0; list < 2; ++list) {
            const auto at = [&](int y) { return std::bit_cast<int32_t>(motion.mv[list][RasterBlock(x, y)]); };
            edge.mv[list] = _mm_setr_epi32(at(0), at(1), at(2), at(3));
            const __m128i quadrants = Load(motion.ref_pic_id[list]);
            edge.ref_pic_id[list] = x < 2 ? _mm_shuffle_epi32(quadrants, _MM_SHUFFLE(2, 2, 0, 0))
                                          : _mm_shuffle_epi32(quadrants, _MM_SHUFFLE(3, 3, 1, 1));
        }
        return edge;
    }

private:
    static __m128i Load(const void* from) { return _mm_loadu_si128(static_cast<const __m128i*>(from)); }
};

// Two blocks move together if their predictions can be paired off, list by list or crosswise, so that each pair has the
// same picture and vectors less than a frame sample apart. An unused list is a picture of its own with a zero vector.
class MotionTest {
public:
    explicit MotionTest(bool field) : tolerance_(_mm_set1_epi32((field ? 1 : 3) << 16 | 3)) {}

    // A byte of 1 or 0 per block.
    uint32_t MovesApart(const MotionEdge& p, const MotionEdge& q) const {
        const __m128i together = _mm_or_si128(PairOff(p, q, 0), PairOff(p, q, 1));
        const __m128i words = _mm_packs_epi32(together, together);
        return ~static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packs_epi16(words, words))) & 0x01010101;
    }

private:
    __m128i PairOff(const MotionEdge& p, const MotionEdge& q, int crosswise) const {
        __m128i mismatch = _mm_setzero_si128();
        for (int list = 0; list < 2; ++list) {
            const __m128i a = p.mv[list];
            const __m128i b = q.mv[list ^ crosswise];
            const __m128i distance = _mm_sub_epi16(_mm_max_epi16(a, b), _mm_min_epi16(a, b));
            mismatch = _mm_or_si128(mismatch, _mm_subs_epu16(distance, tolerance_));
            mismatch = _mm_or_si128(mismatch, _mm_xor_si128(p.ref_pic_id[list], q.ref_pic_id[list ^ crosswise]));
        }
        return _mm_cmpeq_epi32(mismatch, _mm_setzero_si128());
    }

    __m128i tolerance_;
};

}  // namespace decoder
