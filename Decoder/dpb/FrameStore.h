// The frames that a decoder keeps: their samples, their motion, and their standing as references and as output.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "Decoder/OutputPictureInfo.h"
#include "Decoder/macroblock/Records.h"
#include "Decoder/syntax/FrameGeometry.h"
#include "common/Memory.h"

namespace decoder {

inline constexpr int kMaxFrameStores = 33;

// A set of a frame's fields: bit 0 top, bit 1 bottom.
using FieldMask = uint8_t;
inline constexpr FieldMask kBothFields = 3;

constexpr FieldMask FieldsOf(MbStructure structure) {
    return structure == kFrameMb ? kBothFields : static_cast<FieldMask>(1 << Parity(structure));
}

// TopFieldOrderCnt and BottomFieldOrderCnt. While only one field is known, both hold its count.
struct OrderCounts {
    std::array<int32_t, 2> field{};

    int32_t PicOrderCnt(MbStructure structure = kFrameMb) const {
        return structure == kFrameMb ? std::min(field[0], field[1]) : field[Parity(structure)];
    }
};

// What reference lists and marking know of a frame.
struct ReferenceState {
    uint32_t decode_index = 0;  // Identifies the frame; below kDecodeIndexLimit.
    uint32_t FrameNum = 0;
    uint32_t LongTermFrameIdx = 0;
    OrderCounts order;
    bool has_order_count = true;  // Not so for a frame that fills a gap under pic_order_cnt_type 0.
    FieldMask short_term_marks = 0;
    FieldMask long_term_marks = 0;

    bool IsReferenced() const { return (short_term_marks | long_term_marks) != 0; }
};
inline constexpr uint32_t kDecodeIndexLimit = 1 << 30;   // So that the ids of both fields are positive.
inline constexpr uint32_t kNoFrame = kDecodeIndexLimit;  // A decode_index that no frame has.

enum class OutputState : uint8_t {
    Done,      // Handed out, or never to be.
    Decoding,  // The frame of the current picture.
    Waiting,
    Queued,  // Has its place in the output order, ahead of all that wait.
};

struct DECODER_FRAME_STORE : ReferenceState {
    int index = 0;
    Buffer<uint8_t> samples;  // Y, Cb, Cr.
    Buffer<DECODER_MB_MOTION_STRUCTURE> motion;
    uint32_t motion_of = kNoFrame;  // The decode_index of the frame whose vectors `motion` holds.
    // The decode_index of the frame whose lines `samples` hold. A restored snapshot may name another frame here.
    uint32_t samples_of = kNoFrame;
    bool coded_as_fields = false;
    CropWindow crop;
    OutputState output = OutputState::Done;
    bool blank = false;  // Not yet grey: no frame has been claimed into it, and nothing may read it.

    bool IsFree() const { return !IsReferenced() && output == OutputState::Done; }
};

// Up to kMaxFrameStores frames of one size. Stores are only ever added, and never move.
class FrameStores {
public:
    enum class Contents { SamplesAndMotion, SamplesOnly, MotionOnly };

    FrameStores(const Allocator& allocator, const FrameGeometry& geometry, Contents contents)
        : allocator_(allocator), geometry_(geometry), contents_(contents) {}

    // The new store holds a grey intra picture, which is what a stream predicts from if it lacks a reference.
    // Throws std::bad_alloc.
    DECODER_FRAME_STORE& AddAuxFrame();

    // The same, but blank until `FillBlank` makes it so, for a store that may never be used. Throws std::bad_alloc.
    DECODER_FRAME_STORE& AddBlankFrame();

    // Gives a blank store the grey picture and intra motion of a new one; leaves any other alone.
    void FillBlank(DECODER_FRAME_STORE& store) const;

    // Greys one field of a frame.
    void ClearField(DECODER_FRAME_STORE& store, MbStructure field) const;

    // Hands `store` out through `info`. A store without samples sets no planes.
    void GetCroppedFramePlanes(const DECODER_FRAME_STORE& store, H264_OUTPUT_PICTURE_INFO& info) const;

    const FrameGeometry& geometry() const { return geometry_; }
    int size() const { return count_; }
    DECODER_FRAME_STORE& operator[](int index) { return stores_[index]; }
    const DECODER_FRAME_STORE& operator[](int index) const { return stores_[index]; }
    DECODER_FRAME_STORE* begin() { return stores_.data(); }
    DECODER_FRAME_STORE* end() { return begin() + count_; }
    const DECODER_FRAME_STORE* begin() const { return stores_.data(); }
    const DECODER_FRAME_STORE* end() const { return begin() + count_; }

private:
    Allocator allocator_;
    FrameGeometry geometry_;
    Contents contents_;
    std::array<DECODER_FRAME_STORE, kMaxFrameStores> stores_;
    int count_ = 0;
};

// Reports the uncropped size and the pitches.
void DescribeGeometry(const FrameGeometry& geometry, H264_OUTPUT_PICTURE_INFO& info);

}  // namespace decoder
