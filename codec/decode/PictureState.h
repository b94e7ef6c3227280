// The buffer in which a host keeps one decoded picture for random access. The host may hand back anything in it.
//
//   0      the decoder's snapshot; the rest is zero
//   6112   the picture's header
//   6128   Y, Cb and Cr, in whole macroblocks
//          the motion of a reference frame, which direct prediction of a later B picture reads
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "Decoder/H264VidDecode.h"
#include "codec/scale/PlanarPicture.h"

namespace codec {

struct PictureState {
    static constexpr size_t kReservedBytes = 6112;
    static_assert(decoder::kDecoderStateBytes <= kReservedBytes);

    uint8_t* memory = nullptr;  // null when the host has none
    size_t size = 0;

    explicit operator bool() const { return memory != nullptr; }

    std::span<uint8_t> Reserved() const { return {memory, kReservedBytes}; }
    auto Snapshot() const { return Reserved().first<decoder::kDecoderStateBytes>(); }
    decoder::CALLER_FRAME_BUFFER* Frame() const {
        return memory ? reinterpret_cast<decoder::CALLER_FRAME_BUFFER*>(memory + kReservedBytes) : nullptr;
    }

    // These need a buffer of at least the size that `PictureStateSize` gives for planes of the `stored` size.
    std::span<uint8_t> Motion(PictureSize stored) const;
    decoder::SavedPictureState Saved(PictureSize stored) const { return {Snapshot(), Motion(stored)}; }
};

inline size_t MotionBytesOf(PictureSize stored) {
    return decoder::SavedMotionBytes(size_t(stored.width / 16) * size_t(stored.lines / 16));
}

// `pictureBytes` are those of the three planes of the `stored` size; the motion of its macroblocks follows them.
inline size_t PictureStateSize(size_t pictureBytes, PictureSize stored) {
    return PictureState::kReservedBytes + sizeof(decoder::CALLER_FRAME_BUFFER) + pictureBytes + MotionBytesOf(stored);
}
inline size_t PictureStateSize(PictureSize stored) { return PictureStateSize(stored.PictureBytes(), stored); }

inline std::span<uint8_t> PictureState::Motion(PictureSize stored) const {
    return {memory + PictureStateSize(stored) - MotionBytesOf(stored), MotionBytesOf(stored)};
}

// The planes that a format's pictures have when they are coded as frames.
constexpr PictureSize StoredSizeOf(const CompInfo_t& row) {
    const PictureSize coded = CodedSizeOf(row);
    return {coded.width, (coded.lines + 15) / 16 * 16};
}

}  // namespace codec
