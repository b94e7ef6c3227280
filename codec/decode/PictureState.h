// The buffer in which a host keeps one decoded picture for random access. The host may hand back anything in it.
//
//   0      the decoder's snapshot
//   1024   how the planes lie; the rest is zero
//   6112   the picture's header
//   6128   Y, Cb and Cr, in whole macroblocks
//          the motion of a reference frame, which direct prediction of a later B picture reads
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "Decoder/H264VidDecode.h"
#include "codec/scale/PlanarPicture.h"

namespace codec {

// How the planes of a buffer's picture lie, which a later sequence of the same format may change: the lines stored,
// and the lines cropped above the picture. A buffer that the decoder did not write holds zeros, or anything at all.
struct StoredLayout {
    int32_t lines = 0;
    int32_t croppedAtTop = 0;
};

struct PictureState {
    static constexpr size_t kReservedBytes = 6112;
    static_assert(decoder::kDecoderStateBytes + sizeof(StoredLayout) <= kReservedBytes);

    uint8_t* memory = nullptr;  // null when the host has none
    size_t size = 0;

    explicit operator bool() const { return memory != nullptr; }

    std::span<uint8_t> Reserved() const { return {memory, kReservedBytes}; }
    auto Snapshot() const { return Reserved().first<decoder::kDecoderStateBytes>(); }
    StoredLayout Layout() const {
        StoredLayout layout;
        std::memcpy(&layout, memory + decoder::kDecoderStateBytes, sizeof layout);
        return layout;
    }
    void SetLayout(StoredLayout layout) const {
        std::memcpy(memory + decoder::kDecoderStateBytes, &layout, sizeof layout);
    }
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
