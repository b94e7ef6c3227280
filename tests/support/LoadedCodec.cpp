/*
 * Runs clips through a codec plugin by way of the host's encoder and decoder, and joins or splits
 * the resulting H.264 samples. Without a given codec, `Encode` and `Play` each create a new one.
 */
#include "tests/support/LoadedCodec.h"

#include <memory>

#include "tests/support/StreamDecoder.h"

namespace support {

void AppendSamples(const host::EncodedData& data, std::vector<Sample>& samples) {
    for (size_t i = 0; i < data.pictures.size(); ++i)
        samples.push_back({{data.Sample(i).begin(), data.Sample(i).end()}, data.pictures[i]});
}

Bytes Concatenate(const std::vector<Sample>& samples) {
    Bytes stream;
    for (const Sample& sample : samples) stream.insert(stream.end(), sample.bytes.begin(), sample.bytes.end());
    return stream;
}

// The result has at least one sample, which is empty for an empty stream. The last may hold fewer
// pictures than asked.
std::vector<Sample> SplitIntoSamples(ByteSpan stream, int picturesPerSample) {
    std::vector<Sample> samples(1);
    int pictures = 0;
    for (const ByteSpan unit : SplitNalUnits(stream)) {
        // The header byte follows a three-byte start code.
        const int type = unit.size() > 4 ? unit[3] & 31 : 0;
        // A slice starts with its first macroblock number, and 0 is coded as a single 1 bit.
        const bool startsPicture = (type == 1 || type == 5) && (unit[4] & 0x80) != 0;
        // Parameter sets, SEI and delimiters belong to the picture after them, so the cut comes
        // before them.
        const bool precedesPicture = type >= 6 && type <= 9;
        if (pictures == picturesPerSample && (startsPicture || precedesPicture)) {
            samples.emplace_back();
            pictures = 0;
        }
        pictures += startsPicture;
        samples.back().bytes.insert(samples.back().bytes.end(), unit.begin(), unit.end());
    }
    return samples;
}

FrameSource MovingClip(host::FrameSize size, int noise) {
    // Copies of the returned function share one clip.
    return [clip = std::make_shared<host::Clip>(size.width, size.height, noise)](int frame) {
        return clip->Interleaved422(frame);
    };
}

std::vector<Sample> LoadedCodec::Encode(const host::Format& format, const host::RawFormat& raw,
                                        const FrameSource& source, int frames, const Ref<ICodec>& codec) {
    host::Encoder encoder(host, codec ? codec : plugin.CreateCodec(), format, raw);
    std::vector<Sample> samples;
    for (int frame = 0; frame < frames; ++frame) AppendSamples(encoder.Encode(source(frame)), samples);
    // Collects samples that the encoder still holds back.
    AppendSamples(encoder.Flush(), samples);
    return samples;
}

std::vector<Bytes> LoadedCodec::Play(const host::Format& format, const host::RawFormat& raw,
                                     const std::vector<Sample>& samples, const Ref<ICodec>& codec) {
    std::vector<Bytes> frames;
    host::StreamDecoder decoder(host, codec ? codec : plugin.CreateCodec(), format, raw,
                                [&](ByteSpan frame) { frames.emplace_back(frame.begin(), frame.end()); });
    for (const Sample& sample : samples) decoder.DecodeSample(sample.bytes);
    // Must precede the return, since it can still deliver frames.
    decoder.Finish();
    return frames;
}

}  // namespace support
