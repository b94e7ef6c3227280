// The co-located blocks of direct prediction (H.264 8.4.1.2.1), across all pairings of frames, fields and MBAFF.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "Decoder/macroblock/CurrentMb.h"

namespace decoder {

// vertMvScale.
enum class VerticalScale : uint8_t { OneToOne, FieldToFrame, FrameToField };

// One quadrant's counterpart, in the list that it predicted from: list 0 if it used that.
struct ColocatedQuadrant {
    // A picture id, not an index: indices mean nothing outside the slice that used them.
    int32_t ref_pic_id;  // `NoRefPicId` when it is intra; its vectors are then zero.
    bool uses_index_0;
    const MotionVector* mv;  // All 16 of its macroblock.
    MotionVector corner_mv;  // The one that stands for the quadrant under direct_8x8_inference_flag.
};

// Finds the co-located macroblock or pair once, in the constructor, and reduces each case to two
// records, two block rows and a scale, so that `At` needs no cases of its own. It keeps pointers
// into the co-located picture's motion, which must outlive it.
class ColocatedMb {
public:
    ColocatedMb(const SliceParameters& slice, const MbPosition& position) {
        if (slice.picture.IsField())
            LocateForField(slice, position);
        else
            LocateForFrame(slice, position);
    }

    VerticalScale Scale() const { return scale_; }

    // Quadrants 0 and 1 read the first record and row, 2 and 3 the second. Corner vectors come
    // from the outer columns, 0 and 3.
    ColocatedQuadrant At(int quadrant) const {
        const DECODER_MB_MOTION_STRUCTURE& record = *records_[quadrant >> 1];
        const int x = 3 * (quadrant & 1);
        const int y = rows_[quadrant >> 1];
        const int source = QuadrantAt(x, y);
        const int list = record.ref_pic_id[0][source] == NoRefPicId ? 1 : 0;
        // `ref0_mask` has four bits per list: list 1 and source quadrant 2 give bit 6.
        return {record.ref_pic_id[list][source], (record.ref0_mask >> (4 * list + source) & 1) != 0, record.mv[list],
                record.mv[list][RasterBlock(x, y)]};
    }

private:
    using Record = const DECODER_MB_MOTION_STRUCTURE*;

    void LocateForField(const SliceParameters& slice, const MbPosition& position) {
        const int width = slice.picture.PicWidthInMbs;
        const Record column = slice.colocated.frame_motion + position.mb_x;
        // The records of the two fields are stored one after the other, and `MbCount` of a field
        // picture is the size of one.
        if (slice.colocated.coded_as_fields)
            return UseSameKind(column + position.mb_y * width +
                               (slice.colocated.entry_is_bottom_field ? slice.picture.MbCount() : 0));
        // A field macroblock covers two macroblock rows of the frame: row 3 of the field meets
        // rows 6 and 7.
        const Record top = column + 2 * position.mb_y * width;
        if (top->field_flag) return UseSameKind(position.structure == kBottomFieldMb ? top + width : top);
        UseFramePair(top, top + width);
    }

    void LocateForFrame(const SliceParameters& slice, const MbPosition& position) {
        const int width = slice.picture.PicWidthInMbs;
        const int bottom = position.mb_y & 1;
        const Record column = slice.colocated.frame_motion + position.mb_x;
        const bool asFields = slice.colocated.coded_as_fields;
        const Record top = column + (asFields ? position.mb_y / 2 : position.mb_y - bottom) * width;
        // Here `MbCount` is that of a frame, so half of it leads from a top field's record to the
        // bottom field's.
        const int toBottom = asFields ? slice.picture.MbCount() / 2 : width;

        const bool isField = asFields || top->field_flag != 0;
        if (isField == position.IsField()) return UseSameKind(top + bottom * toBottom);
        if (position.IsField()) return UseFramePair(top, top + toBottom);
        // A frame macroblock covers half of a field macroblock's height: the upper one of a pair
        // takes block rows 0 and 1, the lower one rows 2 and 3.
        UseHalfOfField(BottomFieldIsNearer(slice) ? top + toBottom : top, bottom);
    }

    static bool BottomFieldIsNearer(const SliceParameters& slice) {
        const int64_t current = slice.PicOrderCnt[kFrameMb];
        const auto& fields = slice.colocated.field_order_cnt;
        // A tie goes to the bottom field: at order 4 between fields 0 and 8, both distances are 4.
        return std::abs(fields[1] - current) <= std::abs(fields[0] - current);
    }

    void UseSameKind(Record record) { Use({record, record}, {0, 3}, VerticalScale::OneToOne); }
    void UseFramePair(Record top, Record bottom) { Use({top, bottom}, {0, 2}, VerticalScale::FrameToField); }
    void UseHalfOfField(Record record, int half) {
        Use({record, record}, {2 * half, 2 * half + 1}, VerticalScale::FieldToFrame);
    }
    void Use(std::array<Record, 2> records, std::array<int, 2> rows, VerticalScale scale) {
        records_ = records;
        rows_ = rows;
        scale_ = scale;
    }

    // For the upper and for the lower quadrants.
    std::array<Record, 2> records_{};
    std::array<int, 2> rows_{};
    VerticalScale scale_{};
};

}  // namespace decoder
