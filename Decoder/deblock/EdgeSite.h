// Which macroblocks lie across the left and the top edge of a macroblock, as far as those edges are filtered
// (H.264 8.7).
#pragma once

#include "Decoder/macroblock/MbPosition.h"

namespace decoder {

// Macroblocks are named by the index of their records.
struct EdgeSite {
    static constexpr int kNone = -1;

    MbPosition position;
    int current;
    int left = kNone;
    int above = kNone;
    // The pair on the left is of the other frame/field kind. `left` is its top macroblock, and half of the edge's lines
    // face the bottom one.
    bool mixed_left = false;
    // A frame macroblock below a field pair. `above` is the top field macroblock, and the edge is filtered per field.
    bool two_pass_top = false;

    EdgeSite(const CodedPicture& picture, int x, int y) : current(y * picture.PicWidthInMbs + x) {
        const DeblockRecord* records = picture.deblock_records;
        const DeblockRecord& record = records[current];
        position = MbPosition(picture, x, y, record.mb_field_decoding_flag);
        if (x > 0) left = current - 1;
        if (position.own_row > 0) above = current - picture.PicWidthInMbs;
        if (picture.MbaffFrameFlag) AdjustForPairs(records, picture.PicWidthInMbs);
        if (record.settings.mode != DeblockMode::WithinSlice) return;
        if (left != kNone && records[left].slice_num != record.slice_num) left = kNone;
        if (above != kNone && records[above].slice_num != record.slice_num) above = kNone;
    }

private:
    void AdjustForPairs(const DeblockRecord* records, int width) {
        const bool bottom = position.mb_y % 2 == 1;
        mixed_left = left != kNone && records[left].mb_field_decoding_flag != position.IsField();
        if (mixed_left && bottom) left -= width;
        if (above == kNone) return;
        // So far `above` is one row up. That is wrong for the two field macroblocks that follow their own parity.
        const bool skipsRow = bottom ? position.IsField() : records[above].mb_field_decoding_flag;
        if (skipsRow) above -= width;
        two_pass_top = skipsRow && !position.IsField();
    }
};

}  // namespace decoder
