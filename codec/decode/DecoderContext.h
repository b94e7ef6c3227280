// The decoder side: the byte stream of one compression format in, host pictures out.
#pragma once

#include <cstdint>
#include <memory>

#include "codec/CodecSide.h"
#include "codec/decode/RandomAccess.h"
#include "common/FormatRecords.h"

namespace codec {

struct StreamStatus {
    BD_BufferStatus_t input;   // in and out
    BD_BufferStatus_t output;  // out
};

// Every operation may throw std::bad_alloc. `raster` is where the picture goes, in the layout given at `Open`.
class H264LGXDecoderContext : public CodecSide {
public:
    H264LGXDecoderContext();
    ~H264LGXDecoderContext();

    // Nothing of an earlier stream remains. After a failure the side is closed.
    int Open(const UncompressedFormatParams_t& host, const CompInfo_t& row);
    void Close();

    void SetFrameParams(const FrameParams& params) { frameParams_ = params; }
    void SetOption(uint32_t option) { option_ = option; }

    int Preset(ByteSpan sample, PresetGeometry& geometry);
    int DecodeFrame(const FrameRequest& request, uint8_t* raster);
    int DecodeStream(ByteSpan input, uint8_t* raster, StreamStatus& status);

    // Discards the decoder with every picture that it holds.
    void FlushDecoderBuffers();

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

}  // namespace codec
