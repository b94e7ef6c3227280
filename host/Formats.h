// The two ends of a codec as a host sees them: the compressed formats on offer, and raw frames in a pixel layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/Plugin.h"

namespace host {

struct FrameSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

struct Format {
    Ref<CDF> object;
    uint32_t id = 0;
    std::string name;
    FrameSize frame;  // the whole active frame of the signal standard
    FrameSize coded;
    double frameRate = 0;
    uint32_t bitRate = 0;
};

// Walks the codec's capabilities.
std::vector<Format> ListFormats(ICodec& codec);
// Throws std::runtime_error for an id that the codec does not offer.
Format FindFormat(const Plugin& plugin, uint32_t id);

// YCbCr layouts are 4:2:2 in the order Cb Y Cr Y; RGB layouts are B G R A.
struct PixelLayout {
    std::string_view name;
    bool rgb;
    DF_ComponentType_t componentType;
};

inline constexpr PixelLayout kPixelLayouts[] = {
    {"yuv8", false, DF_ComponentType_t::Byte},         {"yuv10_6", false, DF_ComponentType_t::Word10_6},
    {"yuv2_14", false, DF_ComponentType_t::Fixed2_14}, {"yuv2_8", false, DF_ComponentType_t::Split2_8},
    {"yuvfloat", false, DF_ComponentType_t::Float},    {"v210", false, DF_ComponentType_t::V210},
    {"rgb8", true, DF_ComponentType_t::Byte},          {"rgb16", true, DF_ComponentType_t::Word16},
    {"rgb10_6", true, DF_ComponentType_t::Word10_6},   {"rgb2_14", true, DF_ComponentType_t::Fixed2_14},
};
inline constexpr const PixelLayout& kYuv8 = kPixelLayouts[0];

// Throws std::runtime_error for an unknown name.
const PixelLayout& FindPixelLayout(std::string_view name);

// The bytes of one frame with packed rows.
size_t FrameBytes(const PixelLayout& layout, FrameSize size);

struct RawFormat {
    Ref<UDF> object;
    FrameSize size;
    size_t frameBytes = 0;
};

// Frames of `format`'s active picture (or of its coded one), fields interleaved, top line first, rows packed.
RawFormat MakeRawFormat(Host& host, const Format& format, const PixelLayout& layout = kYuv8,
                        DF_RasterGeometryType_t geometry = DF_RasterGeometryType_t::Active);

}  // namespace host
