/*
 * Measures how much luma rows differ from the next row and from the row two below, and calls the
 * content field-like when the first sum is larger. The block, picture and pair tests share one
 * row-comparing helper, and the picture test adds up the block results.
 */
#include "H264VidEncode/src/core/FieldFrameTest.h"

#include <cstdlib>

namespace encoder {
namespace {

// Compares each of `rows` rows, 16 samples wide, with the one `distance` bytes below it.
uint64_t rows_sad(const uint8_t* row, ptrdiff_t stride, ptrdiff_t distance, int rows) {
    int sum = 0;
    for (int y = 0; y < rows; ++y, row += stride) {
        for (int x = 0; x < kMbSize; ++x) sum += std::abs(row[x] - row[x + distance]);
    }
    return sum;
}

}  // namespace

VerticalActivity FieldFrameSadBlock(const uint8_t* block, ptrdiff_t stride) {
    // Sixteen rows hold 15 adjacent pairs but only 14 pairs two apart; counting more would read
    // below the block.
    return {rows_sad(block, stride, stride, kMbSize - 1), rows_sad(block, stride, 2 * stride, kMbSize - 2)};
}

bool FieldFrameSadTest(const SOURCE_PICTURE& picture) {
    VerticalActivity total;
    uint64_t blocks = 0;
    for (int y = 0; y + kMbSize <= picture.luma_height; y += kMbSize) {
        for (int x = 0; x + kMbSize <= picture.luma_width; x += kMbSize, ++blocks) {
            const VerticalActivity block =
                FieldFrameSadBlock(picture.y + y * picture.luma_stride + x, picture.luma_stride);
            total.frame_sad += block.frame_sad;
            total.field_sad += block.field_sad;
        }
    }
    // The averages are whole numbers, so a small lead vanishes: totals of 101 and 100 over 2
    // blocks both become 50, a tie.
    return blocks > 0 && VerticalActivity{total.frame_sad / blocks, total.field_sad / blocks}.favours_fields();
}

bool pair_favours_fields(const uint8_t* pair, ptrdiff_t stride) {
    // Both sums cover 30 row pairs. The step from row 15 to row 16 is left out, as it crosses two
    // frame macroblocks.
    constexpr int kRowPairs = kMbSize - 1;  // inside one macroblock, of either kind
    const uint8_t* lower = pair + kMbSize * stride;
    return VerticalActivity{rows_sad(pair, stride, stride, kRowPairs) + rows_sad(lower, stride, stride, kRowPairs),
                            rows_sad(pair, stride, 2 * stride, 2 * kRowPairs)}
        .favours_fields();
}

}  // namespace encoder
