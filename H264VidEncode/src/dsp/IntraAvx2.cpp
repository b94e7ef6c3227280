// The eight directional predictions of a 4x4 block are shuffles of its filtered edge, and side by side a row of all
// eight fills one vector.
#include <cstring>

#include "H264VidEncode/src/dsp/IntraTaps.h"
#include "H264VidEncode/src/dsp/WideLanes.h"

namespace encoder {
namespace {

using namespace wide;

constexpr int kFilters = 3;
constexpr IntraMode kModeOfLane[8] = {kIntraVertical,          kIntraHorizontal,    kIntraDiagonalDownLeft,
                                      kIntraDiagonalDownRight, kIntraVerticalRight, kIntraHorizontalDown,
                                      kIntraVerticalLeft,      kIntraHorizontalUp};

// By row and filter: the shuffle that takes what the row needs from the edge so filtered, and clears the rest.
struct Shuffles {
    constexpr Shuffles() {
        for (int y = 0; y < 4; ++y) {
            for (int i = 0; i < 32; ++i) {
                const IntraTap tap = intra_tap(4, kModeOfLane[i / 4], i % 4, y);
                for (int filter = 0; filter < kFilters; ++filter)
                    bytes[y][filter][i] = filter == tap.filter ? IntraEdge<4>::kCorner + tap.index : 0x80;
            }
        }
    }
    uint8_t bytes[4][kFilters][32]{};
};
constexpr Shuffles kShuffles;

struct DirectionalRows {
    explicit DirectionalRows(__m256i edge) {
        const __m256i previous = _mm256_slli_si256(edge, 1), next = _mm256_srli_si256(edge, 1);
        const __m256i odd = _mm256_and_si256(_mm256_xor_si256(previous, next), _mm256_set1_epi8(1));
        filtered[IntraTap::kCopy] = edge;
        filtered[IntraTap::kBetween] = _mm256_avg_epu8(edge, next);
        filtered[IntraTap::kAround] = _mm256_avg_epu8(_mm256_sub_epi8(_mm256_avg_epu8(previous, next), odd), edge);
    }

    __m256i operator[](int y) const {
        __m256i row = _mm256_setzero_si256();
        for (int filter = 0; filter < kFilters; ++filter)
            row = _mm256_or_si256(row, _mm256_shuffle_epi8(filtered[filter], load(kShuffles.bytes[y][filter])));
        return row;
    }

    __m256i filtered[kFilters];
};

struct DcRows {
    explicit DcRows(__m256i edge) {
        const __m256i sides = _mm256_shuffle_epi8(edge, _mm256_set1_epi64x(0x0908070604030201));
        const Words mean = (words(_mm256_sad_epu8(sides, _mm256_setzero_si256())) + 4) >> 3;
        row = _mm256_shuffle_epi8(bits(mean), _mm256_setzero_si256());
    }

    __m256i operator[](int /*y*/) const { return row; }

    __m256i row;
};

struct SourceRows {
    __m256i operator[](int y) const {
        int32_t row = 0;
        std::memcpy(&row, first + y * stride, sizeof row);
        return _mm256_set1_epi32(row);
    }

    const uint8_t* first;
    ptrdiff_t stride;
};

void satd_of_4x4_modes_avx2(const IntraEdge<4>& edge, const uint8_t* source, ptrdiff_t source_stride, int* costs) {
    const __m256i samples = _mm256_broadcastsi128_si256(load_half(&edge));
    const SourceRows original = {source, source_stride};
    const __m256i directional = satd_of_band(original, DirectionalRows(samples), 0);
    // The lanes from the third on are in place behind DC.
    store(costs + 1, directional);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(costs), _mm256_castsi256_si128(directional));
    costs[kIntraDc] = _mm256_cvtsi256_si32(satd_of_band(original, DcRows(samples), 0));
}

}  // namespace

void install_intra_avx2(INTRA_DSP_TABLE& table) { table.satd_of_4x4_modes = satd_of_4x4_modes_avx2; }

}  // namespace encoder
