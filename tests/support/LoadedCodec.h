// The built module in a stand-in host, with whole clips going in and out.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/Clip.h"
#include "host/Drivers.h"

namespace support {

using host::Bytes;
using host::ByteSpan;

// One coded picture, cut out of the encoder's output by its description.
struct Sample {
    Bytes bytes;
    host::PictureDescription description;
};

void AppendSamples(const host::EncodedData& data, std::vector<Sample>& samples);
Bytes Concatenate(const std::vector<Sample>& samples);

// Cuts any stream of frames or field pairs, in which a picture's first slice starts at macroblock 0, into samples.
std::vector<Sample> SplitIntoSamples(ByteSpan stream, int picturesPerSample = 1);

// The raw frame of a given number.
using FrameSource = std::function<Bytes(int)>;

// The generated clip in 8-bit YCbCr.
FrameSource MovingClip(host::FrameSize size, int noise = 2);

// Every failure throws.
struct LoadedCodec {
    host::Format Format(uint32_t id) const { return host::FindFormat(plugin, id); }
    host::RawFormat Raw(const host::Format& format, const host::PixelLayout& layout = host::kYuv8) {
        return host::MakeRawFormat(host, format, layout);
    }
    host::RawFormat CodedRaw(const host::Format& format) {
        return host::MakeRawFormat(host, format, host::kYuv8, DF_RasterGeometryType_t::Coded);
    }

    // Each uses a new instance unless it is given one.
    std::vector<Sample> Encode(const host::Format& format, const host::RawFormat& raw, const FrameSource& source,
                               int frames, const Ref<ICodec>& codec = {});
    std::vector<Bytes> Play(const host::Format& format, const host::RawFormat& raw, const std::vector<Sample>& samples,
                            const Ref<ICodec>& codec = {});

    host::Host host;
    host::Plugin plugin{host};
};

}  // namespace support
