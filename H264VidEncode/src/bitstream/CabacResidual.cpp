#include "H264VidEncode/src/bitstream/CabacResidual.h"

#include <algorithm>
#include <cstdlib>

namespace encoder {
namespace {

// ctxIdxOffset + ctxBlockCatOffset (H.264 Tables 9-34 and 9-40), by [field coded][category].
constexpr int SIG_CTX_BASE[2][6] = {{105, 120, 134, 149, 152, 402}, {277, 292, 306, 321, 324, 436}};
constexpr int LAST_CTX_BASE[2][6] = {{166, 181, 195, 210, 213, 417}, {338, 353, 367, 382, 385, 451}};
constexpr int LEVEL_CTX_BASE[6] = {227, 237, 247, 257, 266, 426};

// The contexts of a level follow from the levels written before it. States 0 to 3 count the ones while there has been
// nothing larger; states 4 to 7 count the larger levels. Chroma DC has a lower cap, which its four levels never reach.
constexpr uint8_t LEVEL_CTX_INC_FIRST[8] = {1, 2, 3, 4, 0, 0, 0, 0};
constexpr uint8_t LEVEL_CTX_INC_REST[8] = {5, 5, 5, 5, 6, 7, 8, 9};
constexpr uint8_t LEVEL_CTX_TRANSITION[2][8] = {{1, 2, 3, 3, 4, 5, 6, 7}, {4, 4, 4, 4, 5, 6, 7, 7}};

constexpr int kLevelPrefixLimit = 14;

// The last position needs no flags: it is only reached when it holds the last level.
void write_significance_map(CABAC_ENCODER& cabac, const ResidualBlock& block, int last, bool field_coded) {
    const int significant_base = SIG_CTX_BASE[field_coded][block.category];
    const int last_base = LAST_CTX_BASE[field_coded][block.category];
    const bool is_8x8 = block.category == kCatLuma8x8;
    const auto& increments_8x8 = field_coded ? h264::kSignificantInc8x8Field : h264::kSignificantInc8x8Frame;

    const int end = std::min(last + 1, static_cast<int>(block.levels.size()) - 1);
    for (int i = 0; i < end; ++i) {
        const bool significant = block.levels[i] != 0;
        cabac_encode_decision(cabac, significant_base + (is_8x8 ? increments_8x8[i] : i), significant);
        if (significant)
            cabac_encode_decision(cabac, last_base + (is_8x8 ? h264::kLastSignificantInc8x8[i] : i), i == last);
    }
}

void write_levels(CABAC_ENCODER& cabac, const ResidualBlock& block, int last) {
    const int base = LEVEL_CTX_BASE[block.category];
    int state = 0;
    for (int i = last; i >= 0; --i) {
        const int level = block.levels[i];
        if (level == 0) continue;
        const int minus1 = std::abs(level) - 1;
        cabac_encode_decision(cabac, base + LEVEL_CTX_INC_FIRST[state], minus1 > 0);
        if (minus1 > 0) {
            const int ctxIdx = base + LEVEL_CTX_INC_REST[state];
            cabac_encode_ones(cabac, ctxIdx, std::min(minus1, kLevelPrefixLimit) - 1);
            if (minus1 < kLevelPrefixLimit) {
                cabac_encode_decision(cabac, ctxIdx, false);
            } else {
                cabac_encode_eg_bypass(cabac, 0, minus1 - kLevelPrefixLimit);
            }
        }
        cabac_encode_bypass(cabac, level < 0);
        state = LEVEL_CTX_TRANSITION[minus1 > 0][state];
    }
}

}  // namespace

void cabac_write_residual_block(CABAC_ENCODER& cabac, const ResidualBlock& block, bool field_coded) {
    int last = static_cast<int>(block.levels.size()) - 1;
    while (block.levels[last] == 0) --last;
    write_significance_map(cabac, block, last, field_coded);
    write_levels(cabac, block, last);
}

}  // namespace encoder
