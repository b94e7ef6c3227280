// The call sequences by which a host encodes, plays and scrubs. Every refusal throws a `CodecError`.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "host/Formats.h"
#include "host/SampleWriter.h"

namespace host {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;

// The output of one call, valid until the next.
struct EncodedData {
    ByteSpan bytes;
    std::vector<PictureDescription> pictures;

    // The sample of one picture.
    ByteSpan Sample(size_t index) const;
};

class Encoder {
public:
    // Configures `codec`, which may have served another purpose before.
    Encoder(Host& host, Ref<ICodec> codec, const Format& format, const RawFormat& raw);

    EncodedData Encode(ByteSpan frame);
    EncodedData Flush();

    // By default the output buffer holds the format's largest picture, and for a flush as many as that can bring.
    void SetOutputCapacity(size_t bytes);
    // By default the descriptions of the samples have room for any call.
    void SetDescriptionCapacity(size_t bytes, bool withMemory = true);

private:
    BufferDescriptor& PrepareOutput();
    EncodedData ReadOutput();

    Ref<ICodec> codec_;
    Ref<BufferDescriptor> inputBuffer_;
    Ref<BufferDescriptor> outputBuffer_;
    size_t maxFrameBytes_;
    bool capacityChosen_ = false;
    Bytes output_;
    std::vector<uint32_t> descriptions_;
    size_t descriptionBytes_;
    bool descriptionMemory_ = true;
};

// Playback: a stream goes in, frames come out in display order.
class StreamDecoder {
public:
    // The frame is valid during the call.
    using FrameSink = std::function<void(ByteSpan frame)>;

    StreamDecoder(Host& host, Ref<ICodec> codec, const Format& format, const RawFormat& raw, FrameSink sink);

    // A stream is fed in one way throughout: picture by picture, or in chunks that may end anywhere.
    void DecodeSample(ByteSpan sample);
    void DecodeChunk(ByteSpan chunk);
    // Takes out what the codec still holds, and readies it for another stream.
    void Finish();

private:
    struct Outcome {
        BD_BufferStatus_t input;
        bool picture;
    };
    Outcome Process(const uint8_t* data, size_t size, BD_BufferStatus_t status);

    Ref<ICodec> codec_;
    Bytes frame_;
    Ref<BufferDescriptor> inputBuffer_;
    Ref<BufferDescriptor> outputBuffer_;
    FrameSink sink_;
};

// Scrubbing: the host keeps each decoded picture in a state buffer, and names the references of the next.
class FrameDecoder {
public:
    // `firstSample` holds the sequence parameter set.
    FrameDecoder(Host& host, Ref<ICodec> codec, const Format& format, const RawFormat& raw, ByteSpan firstSample);

    Bytes NewState() const { return Bytes(stateBytes_); }

    // Each returns the frame, valid until the next call. An empty span stands for no reference.
    ByteSpan Decode(ByteSpan sample, ByteSpan firstReference, ByteSpan secondReference, std::span<uint8_t> current,
                    uint32_t cachedPicture = 0);
    ByteSpan Show(std::span<uint8_t> state) { return Decode({}, state, {}, state, kShowFirstReference); }

private:
    Host& host_;
    Ref<ICodec> codec_;
    Bytes frame_;
    size_t stateBytes_ = 0;
};

}  // namespace host
