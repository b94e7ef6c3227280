/*
 * Drives a codec through host buffers and passes the results of its calls to Check. Encoder reuses
 * one output memory, so the data it returns is a view that lasts until the next Encode, Flush or
 * change of capacity. StreamDecoder pushes samples or chunks in, hands each finished picture to
 * its sink, and needs Finish after the last input to get those still waiting. FrameDecoder instead
 * decodes one picture per call, with the reference pictures supplied by its caller.
 */
#include "host/Drivers.h"

#include <utility>

#include "interfaces/Attributes.h"

namespace host {
namespace {

// The encoder holds back at most this many pictures.
constexpr size_t kPicturesInFlush = 5;
constexpr size_t kDescriptionWords = 1024;

// The input format comes first, so the compressed one leads here, while the encoder passes the raw
// one first.
void ConfigureDecoder(ICodec& codec, const Format& format, const RawFormat& raw) {
    Check(codec, codec.SetInputOutputDataFormats(format.object.get(), raw.object.get()), "setting up the decoder");
}

}  // namespace

// A picture runs to the start of the next, and the last one to the end of the data. With offsets 0
// and 700 in 1000 bytes, the second is 300 bytes long. The index must be below the number of
// pictures.
ByteSpan EncodedData::Sample(size_t index) const {
    const size_t end = index + 1 < pictures.size() ? pictures[index + 1].offset : bytes.size();
    return bytes.first(end).subspan(pictures[index].offset);
}

Encoder::Encoder(Host& host, Ref<ICodec> codec, const Format& format, const RawFormat& raw)
    : codec_(std::move(codec)),
      inputBuffer_(host.NewBuffer()),
      outputBuffer_(host.NewBuffer()),
      maxFrameBytes_(GetOr(*format.object, DFA_MaxFrameSize)),
      output_(maxFrameBytes_),
      descriptions_(kDescriptionWords),
      descriptionBytes_(kDescriptionWords * sizeof(uint32_t)) {
    Check(*codec_, codec_->SetInputOutputDataFormats(raw.object.get(), format.object.get()), "setting up the encoder");
}

// A capacity chosen here is final: Flush then no longer enlarges the memory, so a caller can offer
// too little on purpose.
void Encoder::SetOutputCapacity(size_t bytes) {
    output_ = Bytes(bytes);
    capacityChosen_ = true;
}

void Encoder::SetDescriptionCapacity(size_t bytes, bool withMemory) {
    // The memory is rounded up to whole words, but the codec is told the exact size: 10 bytes take
    // 3 words and are stated as 10.
    descriptions_.resize((bytes + sizeof(uint32_t) - 1) / sizeof(uint32_t));
    descriptionBytes_ = bytes;
    descriptionMemory_ = withMemory;
}

// Describes the output afresh before each call, because the last one left its results in the
// descriptor and a resize may have moved the memory.
BufferDescriptor& Encoder::PrepareOutput() {
    Describe(*outputBuffer_, output_.data(), output_.size());
    Set(*outputBuffer_, BDA_SampleDescMemory, descriptionMemory_ ? descriptions_.data() : nullptr);
    Set(*outputBuffer_, BDA_SampleDescSize, static_cast<uint32_t>(descriptionBytes_));
    Set(*outputBuffer_, BDA_SampleCount, 0);
    return *outputBuffer_;
}

EncodedData Encoder::ReadOutput() {
    return {ByteSpan(output_).first(GetOr(*outputBuffer_, BDA_FirstSize)),
            ReadSampleDescriptions(descriptions_, GetOr(*outputBuffer_, BDA_SampleCount))};
}

// The result may hold no picture, as the encoder can keep some back until later calls or Flush.
EncodedData Encoder::Encode(ByteSpan frame) {
    Describe(*inputBuffer_, frame.data(), frame.size());
    Check(*codec_, codec_->ProcessBuffers(inputBuffer_.get(), &PrepareOutput()), "encoding");
    return ReadOutput();
}

EncodedData Encoder::Flush() {
    // The pictures held back may all come out in this one call, so there must be room for five of
    // the largest. This has to precede PrepareOutput, which records the address and size.
    if (!capacityChosen_) output_.resize(maxFrameBytes_ * kPicturesInFlush);
    Check(*codec_, codec_->FlushBuffers(&PrepareOutput()), "flushing the encoder");
    return ReadOutput();
}

StreamDecoder::StreamDecoder(Host& host, Ref<ICodec> codec, const Format& format, const RawFormat& raw, FrameSink sink)
    : codec_(std::move(codec)),
      frame_(raw.frameBytes),
      inputBuffer_(host.NewBuffer()),
      outputBuffer_(host.NewBuffer(frame_.data(), frame_.size())),
      sink_(std::move(sink)) {
    ConfigureDecoder(*codec_, format, raw);
}

StreamDecoder::Outcome StreamDecoder::Process(const uint8_t* data, size_t size, BD_BufferStatus_t status) {
    Describe(*inputBuffer_, data, size);
    // The status goes both ways: it tells the codec what the input is, and is read after the call
    // to see whether the input was refused.
    Set(*inputBuffer_, BDA_Status, status);
    Check(*codec_, codec_->ProcessBuffers(inputBuffer_.get(), outputBuffer_.get()), "decoding");
    const bool picture = GetOr(*outputBuffer_, BDA_Status) == BD_BufferStatus_t::PictureReady;
    // The output buffer describes `frame_`, so the picture is handed on before another call can
    // write over it.
    if (picture) sink_(frame_);
    return {GetOr(*inputBuffer_, BDA_Status), picture};
}

void StreamDecoder::DecodeSample(ByteSpan sample) {
    // A call that refuses its sample works on those that wait, so there will be room.
    using enum BD_BufferStatus_t;
    while (Process(sample.data(), sample.size(), WholeSample).input == InputRefused) continue;
}

void StreamDecoder::DecodeChunk(ByteSpan chunk) {
    // A call without bytes serves to fetch waiting pictures, so an empty chunk has nothing to
    // offer.
    if (chunk.empty()) return;
    // A call that refuses its chunk works on what waits, so that there is room when it is offered again. Twice
    // refused with no picture in between, it finds nothing waiting: it is larger than the codec's stream buffer.
    for (bool progressed = true;;) {
        Outcome outcome = Process(chunk.data(), chunk.size(), BD_BufferStatus_t::None);
        // Both are saved here because the loop that fetches pictures overwrites `outcome`.
        const bool refused = outcome.input == BD_BufferStatus_t::InputRefused, picture = outcome.picture;
        // A call hands out one picture at most. Calls that bring no bytes fetch the others.
        while (outcome.picture) outcome = Process(chunk.data(), 0, BD_BufferStatus_t::None);
        if (!refused) return;
        if (!picture && !progressed)
            throw CodecError("decoding failed: a chunk is larger than the codec's stream buffer", kCmBufferTooSmall);
        // Starting from true, the first refusal without a picture only clears this, and a second
        // in a row throws. A picture in between allows another try.
        progressed = picture;
    }
}

void StreamDecoder::Finish() {
    while (Process(nullptr, 0, BD_BufferStatus_t::EndOfStream).picture) continue;
    // No output buffer is given here, so the loop above must have fetched the last pictures
    // already.
    Check(*codec_, codec_->FlushBuffers(nullptr), "flushing the decoder");
}

FrameDecoder::FrameDecoder(Host& host, Ref<ICodec> codec, const Format& format, const RawFormat& raw,
                           ByteSpan firstSample)
    : host_(host), codec_(std::move(codec)), frame_(raw.frameBytes) {
    ConfigureDecoder(*codec_, format, raw);
    // Preset works on a duplicate, from which the picture-state size is then read, so the caller's
    // format stays as it was.
    const auto published = Ref<CDF>::Adopt(format.object->Duplicate());
    const Ref<BufferDescriptor> sample = host.NewBuffer(firstSample.data(), firstSample.size());
    Check(*codec_, codec_->Preset(sample.get(), published.get(), nullptr), "presetting the decoder");
    stateBytes_ = GetOr(*published, DFA_PictureStateSize);
}

ByteSpan FrameDecoder::Decode(ByteSpan sample, ByteSpan firstReference, ByteSpan secondReference,
                              std::span<uint8_t> current, uint32_t cachedPicture) {
    // Empty memory becomes a null pointer of size 0, which is how an absent reference is passed.
    // The buffers made within the call below live until it has returned.
    const auto buffer = [&](ByteSpan memory) {
        return host_.NewBuffer(memory.empty() ? nullptr : memory.data(), memory.size());
    };
    Check(
        *codec_,
        codec_->DecodeFrame(buffer(sample).get(), buffer({}).get(), buffer(firstReference).get(),
                            buffer(secondReference).get(), buffer(current).get(), buffer(frame_).get(), cachedPicture),
        "decoding a frame");
    // A view of the decoder's own frame, which the next Decode overwrites.
    return frame_;
}

}  // namespace host
