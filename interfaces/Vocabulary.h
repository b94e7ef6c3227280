// The host's enumerations. All are 32 bits wide and may hold any value; only the values that matter here have names.
// Most are single bits, so that a capability can list several in one word.
#pragma once

#include <cstdint>

// The host's number for an enumerator.
template <typename Enum>
constexpr uint32_t CodeOf(Enum value) {
    return static_cast<uint32_t>(value);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier): the host's name
enum class _tqsBool : uint32_t { False = 0, True = 1, Unset = 0x7FFFFFFF };

enum class CodecOperation_t : uint32_t {
    None = 0,
    Encode = 1,
    Decode = 2,
    // Only ever asked about: the host has a second code for each direction.
    EncodeAlternate = 4,
    DecodeAlternate = 8,
};

enum class BD_BufferStatus_t : uint32_t {
    None = 0,
    // Set by the host on compressed input.
    WholeSample = 1,
    EndOfStream = 256,
    // Set by the decoder on compressed input.
    InputTaken = 1,
    NeedsInput = 2,
    InputRefused = 4,  // no room: take pictures out first, then offer it again
    // Set by the decoder on uncompressed output.
    PictureReady = 8,
    NoPicture = 64,
};

enum class DF_ColorSpace_t : uint32_t { Luma = 1, Rgb = 2, YCbCr601 = 4, YCbCr709 = 8 };

// The samples of a pixel (or pair) in memory order.
enum class DF_ColorComponentOrder_t : uint32_t {
    YCbYCr = 1,
    CbYCrY = 2,
    Argb = 4,
    Bgra = 8,
    Rgb = 64,
    Bgr = 128,
    // Of these only the number of samples is known.
    ThreeSampleYCbCrA = 16,
    ThreeSampleYCbCrB = 32,
    FourSampleYCbCrA = 256,
    FourSampleYCbCrB = 512,
    FourSampleRgbA = 2048,
    FourSampleRgbB = 4096,
};

enum class DF_ChromaSubSampling_t : uint32_t {
    Chroma422 = 1,
    Chroma444 = 2,
    Chroma4444 = 4,
    Chroma420LineAlternate = 8,
    Chroma411 = 32,
    Chroma420 = 256,
    Chroma420Variant = 512,
};

enum class DF_ComponentType_t : uint32_t {
    Byte = 1,
    Word = 2,       // small values in the low bits of 16-bit words; as a codec's sample type, 10 bits
    Word10_6 = 4,   // 10 bits at the top of a word
    Fixed2_14 = 8,  // signed fixed point
    Word16 = 16,    // all 16 bits
    Float = 32,     // single precision
    Split2_8 = 64,  // 10 bits: a plane of the low 2 bits, then a plane of the high 8
    V210 = 1024,    // three 10-bit samples to a 32-bit word
};

// The divisor of both width and height.
enum class DF_Resolution_t : uint32_t { Full = 1, Half = 2, Quarter = 4 };

enum class DF_SignalStandard_t : uint32_t {
    None = 0,
    Sd525 = 2,
    Sd625 = 8,
    Hd1080Interlaced = 32,
    Hd1080Progressive = 64,
    Hd720Progressive = 128,
    Custom = 1024,  // the size is that of the coded picture
};

// Which lines a buffer holds, and where. A progressive picture's even and odd lines stand in for fields.
enum class DF_BufferFieldOrder_t : uint32_t {
    InterleavedField1Top = 1,
    InterleavedField2Top = 2,
    Field1ThenField2 = 4,
    Field2ThenField1 = 8,
    Field1Only = 16,
    Field2Only = 32,
    Progressive = 64,
    EvenThenOddLines = 128,
    OddThenEvenLines = 256,
    EvenLinesOnly = 512,
    OddLinesOnly = 1024,
};

enum class DF_RasterGeometryType_t : uint32_t {
    Active = 1,        // the active picture of the signal standard
    WithBlanking = 2,  // the same below some blanking lines
    Coded = 4,         // the size of the coded picture
};

enum class DF_BufferLineOrientation_t : uint32_t { TopDown = 1, BottomUp = 2 };
enum class DF_ComponentRangeType_t : uint32_t { Video = 1 };
enum class DF_FrameLayout_t : uint32_t { FullFrame = 1, TwoFields = 2, SingleField = 4 };
enum class DF_AspectRatio_t : uint32_t { Ratio4x3 = 1, Ratio16x9 = 2 };
enum class DF_Profile_t : uint32_t { High = 8192, Baseline = 16384, Main = 32768 };
enum class DF_Level_t : uint32_t { Level4 = 16384, Level2 = 65536, Level3 = 131072, Level3_1 = 262144 };

// Published to the host, which alone knows what the values mean.
enum class DF_BitRateType_t : uint32_t {};
enum class DF_ColorSiting_t : uint32_t {};
enum class DF_CompressedFrameType_t : uint32_t {};
enum class DF_CompressionFactorLabelType_t : uint32_t {};
enum class DF_CompressionFamilyEnum_t : uint32_t {};
enum class DF_CompressionType_t : uint32_t {};

// These only give parameter slots their types.
enum class AudioChannelMode_t : uint32_t {};
enum class AudioChannelType_t : uint32_t {};
enum class AudioCompressionFamily_t : uint32_t {};
enum class AudioCompressionType_t : uint32_t {};
enum class DF_SampleType_t : uint32_t {};
enum class IDataFormatType_t : uint32_t {};
enum class MediaStreamType_t : uint32_t {};
