// The encoder side: host pictures in, the byte stream of one compression format out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "codec/CodecSide.h"
#include "codec/encode/FrameInfo.h"
#include "common/FormatRecords.h"

namespace codec {

class H264LGXEncoderContext : public CodecSide {
public:
    H264LGXEncoderContext();
    ~H264LGXEncoderContext();

    // Starts a new stream; nothing of an earlier one remains. After a failure the side is closed. Throws
    // std::bad_alloc.
    int Open(const UncompressedFormatParams_t& host, const CompInfo_t& row);
    void Close();

    void SetFrameParams(const FrameParams& params) {
        frameParams_ = params;
        lastError_ = kSuccessful;
    }
    void SetOption(uint32_t option) {
        option_ = std::min(option, 1u);
        lastError_ = kSuccessful;
    }

    // Takes `picture`, or ends the stream when that is null, and writes the pictures that are ready; the rest of
    // `output` is zeroed. kErrorInsufficientCompressedBuffer loses nothing: the picture was taken, and what did not fit
    // comes with the next call. After any other failure, ending the stream still delivers the pictures that were
    // finished before it.
    int EncodeFrame(const uint8_t* picture, std::span<uint8_t> output, size_t& produced);

    // Describes the output of the last call.
    std::span<const FrameInfo_t> GetFrameInfo() const;

private:
    class Stream;
    std::unique_ptr<Stream> stream_;
};

}  // namespace codec
