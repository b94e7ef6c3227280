// The buffer in which a host keeps one decoded picture for random access. The host may hand back anything in it.
//
//   0      the decoder's snapshot; the rest is zero
//   6112   the picture's header
//   6128   Y, Cb and Cr, in whole macroblocks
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
};

// `pictureBytes` are those of the three planes.
constexpr size_t PictureStateSize(size_t pictureBytes) {
    return PictureState::kReservedBytes + sizeof(decoder::CALLER_FRAME_BUFFER) + pictureBytes;
}

// The planes that a format's pictures have when they are coded as frames.
constexpr PictureSize StoredSizeOf(const CompInfo_t& row) {
    const PictureSize coded = CodedSizeOf(row);
    return {coded.width, (coded.lines + 15) / 16 * 16};
}

}  // namespace codec
