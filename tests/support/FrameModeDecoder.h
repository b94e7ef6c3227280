// Drives the decoder's frame mode as a host does: one sample at a time, with a buffer for each picture.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Decoder/H264VidDecode.h"
#include "tests/support/StreamDecoder.h"

namespace support {

// What the caller keeps of a picture. The frame buffer has exactly the size that the stream needs.
struct KeptPicture {
    std::vector<uint8_t> buffer;
    std::array<uint8_t, decoder::kDecoderStateBytes> state{};
    std::vector<uint8_t> motion;
    DecodedStream output;

    const decoder::CALLER_FRAME_BUFFER* Frame() const {
        return reinterpret_cast<const decoder::CALLER_FRAME_BUFFER*>(buffer.data());
    }
};

class FrameModeDecoder {
public:
    explicit FrameModeDecoder(const decoder::DecoderOptions& options = {}) : options_(options) {}

    // Each sequence parameter set restarts the decoder. A reference of another size than the stream's is left out.
    KeptPicture Decode(std::span<const uint8_t> sample, const KeptPicture* past = nullptr,
                       const KeptPicture* future = nullptr);

    // The motion of the reference frames comes from `picture` and `other`.
    bool Restore(const KeptPicture& picture, const KeptPicture* other = nullptr) const;

private:
    int Restart(decoder::NalUnitBytes sps);

    decoder::DecoderOptions options_;
    decoder::H264_OUTPUT_PICTURE_INFO info_;
    decoder::DecoderHandle handle_;
    size_t bufferSize_ = sizeof(decoder::CALLER_FRAME_BUFFER);
    size_t motionSize_ = 0;
};

}  // namespace support
