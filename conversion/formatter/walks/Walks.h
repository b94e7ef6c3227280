// The ways through a picture. Each takes the arguments of one formatter operation, refuses what it cannot serve before
// it writes anything, and hands the pixels to the row functions of a variant.
#pragma once

#include <array>
#include <cstdint>

#include "conversion/formatter/Variants.h"

namespace conversion {

struct LineInputCall {
    const uint8_t* source;
    void* planes;
    uint32_t first;
    uint32_t end;
    const InputPictureInfo_t& picture;
};
FormatResult ReadLines(const InputVariant& variant, const FormatterInfo_t& info, const LineInputCall& call);

struct BlockInputCall {
    const uint8_t* source;
    int16_t* blocks;
    uint32_t count;
    const InputPictureInfo_t& picture;
};
FormatResult ReadBlocks(const InputVariant& variant, const FormatterInfo_t& info, const BlockInputCall& call);
FormatResult ReadBlocks(const RgbCodecInputVariant& variant, const FormatterInfo_t& info, const BlockInputCall& call);

template <typename Sample>
struct LineOutputCall {
    PlanarRow<const Sample> planes;
    int chromaStep;  // 2 where Cb and Cr share a plane
    uint8_t* destination;
    uint32_t firstLine;
    uint32_t lineCount;
    const LineFormatRecord& record;
    const LineBuffers& buffers;
};
// Writes a field, or consecutive lines, as the path and the chroma format say. For uint8_t and uint16_t.
template <typename Sample>
FormatResult WritePlanes(RasterShape shape, const LineOutputPath<Sample>& path, const FormatterInfo_t& info,
                         const LineOutputCall<Sample>& call);
// Two calls of the same line count, for the two fields of a frame: where they take fields, a line of each in turn.
template <typename Sample>
FormatResult WriteBothFields(RasterShape shape, const LineOutputPath<Sample>& path, const FormatterInfo_t& info,
                             const std::array<LineOutputCall<Sample>, 2>& calls);

struct BlockOutputCall {
    uint16_t* blocks;
    uint8_t* destination;
    uint32_t count;
    MacroblockFormatRecord& record;
};
FormatResult WriteBlocks(const OutputVariant& variant, const FormatterInfo_t& info, const BlockOutputCall& call);
FormatResult WriteBlocks(const RgbCodecOutputVariant& variant, const FormatterInfo_t& info,
                         const BlockOutputCall& call);

}  // namespace conversion
