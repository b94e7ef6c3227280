// How the current picture names the reference pictures (H.264 8.2.4.1).
#pragma once

#include <cstdint>

#include "Decoder/dpb/FrameStore.h"

namespace decoder {

// A stored frame, or one of its fields.
struct StoredPicture {
    static constexpr int kNone = -1;

    int store = kNone;
    MbStructure structure = kFrameMb;

    explicit operator bool() const { return store != kNone; }
    bool operator==(const StoredPicture&) const = default;
};

struct PictureNumbers {
    MbStructure structure = kFrameMb;  // Of the current picture, and so is frame_num.
    uint32_t frame_num = 0;
    uint32_t MaxFrameNum = 0;

    int64_t CurrPicNum() const { return structure == kFrameMb ? frame_num : 2 * frame_num + 1; }
    int64_t MaxPicNum() const { return structure == kFrameMb ? MaxFrameNum : 2 * MaxFrameNum; }

    int64_t FrameNumWrap(const ReferenceState& frame) const {
        return int64_t{frame.FrameNum} - (frame.FrameNum > frame_num ? MaxFrameNum : 0);
    }

    StoredPicture FindShortTerm(const FrameStores& stores, int64_t PicNum) const {
        return Find(stores, PicNum, [this](const ReferenceState& frame, int64_t frameNumber, FieldMask fields) {
            return (frame.short_term_marks & fields) != 0 && FrameNumWrap(frame) == frameNumber;
        });
    }

    StoredPicture FindLongTerm(const FrameStores& stores, int64_t LongTermPicNum) const {
        return Find(stores, LongTermPicNum, [](const ReferenceState& frame, int64_t frameNumber, FieldMask fields) {
            return (frame.long_term_marks & fields) != 0 && frame.LongTermFrameIdx == frameNumber;
        });
    }

private:
    // A field's number is twice that of its frame, plus 1 if it has the parity of the current field.
    template <typename Predicate>
    StoredPicture Find(const FrameStores& stores, int64_t number, Predicate matches) const {
        MbStructure wanted = structure;
        if (structure != kFrameMb) {
            if (number % 2 == 0) wanted = OppositeField(structure);
            number >>= 1;
        }
        for (const DECODER_FRAME_STORE& store : stores)
            if (matches(store, number, FieldsOf(wanted))) return {store.index, wanted};
        return {};
    }
};

}  // namespace decoder
