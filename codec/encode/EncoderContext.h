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
    // The host stores samples in whole words.
    static constexpr size_t kSampleAlignment = 4;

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

    // Takes `picture`, or ends the stream when that is null, and writes the pictures that are ready into the whole
    // words of `output`; the rest of them is zeroed. Without `deliver` they wait for the next call instead.
    // kErrorInsufficientCompressedBuffer loses nothing: the picture was taken, and what did not fit comes with the
    // next call. After any other failure, ending the stream still delivers the pictures that were finished before it.
    // A picture after a stream that was ended and delivered whole begins a new stream, as an open does.
    //
    // The pictures written stay waiting until `CommitDelivery` lets go of the first `bytes` of them, so that a call
    // which fails after this one, as when the host cannot describe them, loses none of them: the next call writes
    // them again.
    int EncodeFrame(const uint8_t* picture, std::span<uint8_t> output, bool deliver, size_t& produced);
    void CommitDelivery(size_t bytes);
    bool HasWaitingOutput() const;

    // Describes the output of the last call.
    std::span<const FrameInfo_t> GetFrameInfo() const;

private:
    int OpenStream(const UncompressedFormatParams_t& host, const CompInfo_t& row, uint32_t idrPicIdBase);
    // The idr_pic_id base of the stream that follows the one begun last.
    uint32_t NextIdrPicIdBase() const;

    // The stream was ended, and everything in it delivered.
    bool Ended() const { return ending_ && !HasWaitingOutput(); }

    class Stream;
    std::unique_ptr<Stream> stream_;
    UncompressedFormatParams_t host_{};
    CompInfo_t row_{};
    bool ending_ = false;         // The last call ended the stream.
    uint32_t picturesTaken_ = 0;  // by the stream begun last
    uint32_t idrPicIdBase_ = 0;   // of the stream begun last
};

}  // namespace codec
