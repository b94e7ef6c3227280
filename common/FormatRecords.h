// The two records that describe what a codec instance converts between.
#pragma once

#include <cstdint>
#include <string_view>

#include "interfaces/Vocabulary.h"

// One compression format. Each field is published under the attribute of the same name. Heights count the lines of one
// field.
struct CompInfo_t {
    uint32_t compressionId = 0;
    std::string_view compressionName;
    std::string_view familyName;

    DF_SignalStandard_t signalStandard = DF_SignalStandard_t::None;
    DF_FrameLayout_t frameLayout = DF_FrameLayout_t::FullFrame;
    uint32_t fieldCount = 1;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rasterWidth = 0;  // the picture that is displayed
    uint32_t rasterHeight = 0;
    uint32_t codedWidth = 0;  // the picture in the bitstream
    uint32_t codedHeight = 0;
    DF_AspectRatio_t aspectRatio = DF_AspectRatio_t::Ratio16x9;

    // Where the coded lines lie in the signal standard's line numbering.
    uint32_t firstActiveLine = 0;
    uint32_t secondFieldFirstLine = 0;
    uint32_t lineOffset = 0;
    uint32_t field2LineOffset = 0;

    DF_ColorSpace_t colorSpace = DF_ColorSpace_t::YCbCr709;
    DF_ChromaSubSampling_t chromaSubSampling = DF_ChromaSubSampling_t::Chroma420;
    DF_ComponentType_t componentType = DF_ComponentType_t::Byte;
    uint32_t auxFlag = 1;

    DF_Profile_t profile{};
    DF_Level_t level{};
    uint32_t gopLength = 0;
    double frameRate = 0;
    DF_BitRateType_t bitRateType{};
    uint32_t bitRate = 0;
    uint32_t secondBitRate = 0;  // stands in for a bit rate of 0
    uint32_t peakBitRate = 0;    // 0 leaves it to the encoder
    uint32_t maxFrameSize = 0;   // bytes
    uint32_t pictureStateSize = 0;
    uint32_t opaque1744 = 0;

    constexpr uint32_t CodedFrameLines() const { return codedHeight * fieldCount; }
    constexpr uint32_t RasterFrameLines() const { return rasterHeight * fieldCount; }
};

// The layout of the host's uncompressed frames.
struct UncompressedFormatParams_t {
    DF_ColorSpace_t colorSpace{};
    DF_ColorComponentOrder_t componentOrder{};
    DF_ChromaSubSampling_t chromaSubSampling{};
    DF_Resolution_t resolution{};
    DF_SignalStandard_t signalStandard{};
    DF_ComponentType_t componentType{};
    DF_ComponentRangeType_t componentRange{};
    DF_BufferFieldOrder_t fieldOrder{};
    DF_BufferLineOrientation_t lineOrientation{};
    DF_RasterGeometryType_t rasterGeometry{};
    _tqsBool opaque6572{};
    uint32_t opaque57D0 = 0;
    _tqsBool opaque53CF{};
};
