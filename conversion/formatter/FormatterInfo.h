// What a formatter is told about the pictures it converts, what it is told per call, and what it answers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interfaces/Vocabulary.h"

namespace conversion {

// Nothing has been written when a call fails, except where kFormatOddCount says so.
enum FormatResult : int32_t {
    kFormatOk = 0,  // also when there was nothing to do
    kFormatNotReady = -1,
    kFormatNullPointer = -2,
    kFormatBadStructure = -3,
    kFormatOutOfMemory = -4,
    kFormatOddCount = -5,  // an odd width; or an odd number of input lines, after the whole groups of four
    kFormatBadSampleSize = -6,
    kFormatBadPixelForm = -8,  // an RGB codec's `chromaFormat` names neither three nor four samples a pixel
    kFormatUnsupported = 3,    // the operation, component order, resolution or block layout
    kFormatBadChroma = 12,     // the chroma format, or its combination with the sample size
};

enum class SampleSize : uint32_t { Byte = 1, Word = 2, Long = 3 };

// The order of the 8x8 blocks in a macroblock. A code without a name is Default.
enum class BlockLayout : uint32_t {
    Default = 0,           // four luma blocks, Cb upper and lower, Cr upper and lower
    HalfCrFirstAlias = 1,  // as HalfCrFirst
    HalfCrFirst = 2,       // eight rows only: two luma blocks, Cr, Cb
    CrFirst = 3,           // four luma blocks, Cr upper and lower, Cb upper and lower
    Alternating = 5,       // four luma blocks, Cb and Cr upper, Cb and Cr lower
    Rgb = 7,               // as Default; for an RGB codec, the upper pairs of R, G and B blocks, then the lower pairs
    HalfCbFirst = 8,       // eight rows only: two luma blocks, Cb, Cr
};

struct FormatterInfo_t {
    // The picture.
    uint16_t width = 0;
    uint16_t lines = 0;
    uint16_t padLines = 0;  // lines that the planes, or the last row of macroblocks, hold below it

    // The host's raster.
    DF_BufferFieldOrder_t pictureStructure{};
    DF_ColorComponentOrder_t componentOrder{};
    DF_ColorSpace_t colorSpace{};
    DF_Resolution_t resolution{};
    uint32_t linePitch = 0;      // bytes from line to line on input; 0 for the layout's own pitch
    uint32_t linePitch2 = 0;     // the same on output
    uint32_t fieldOffset = 0;    // bytes between two fields that are stored one after the other
    bool frameLayout = true;     // false: the picture is a single field of the raster
    bool streamsOutput = false;  // output passes by the caches: the raster would not stay in them

    // The codec's samples.
    DF_ChromaSubSampling_t chromaFormat{};
    SampleSize sampleSize = SampleSize::Word;  // of the planes that an input formatter fills
    uint8_t bitDepth = 0;                      // 8 or 10
    bool halfHeightPlanes = false;             // input keeps the even lines only
    bool halfSourceRowStep = false;            // FormatLines420 at a reduced size: the 4:2:2 planes hold one field
    BlockLayout blockLayout = BlockLayout::Default;

    // Input is held to these before the level shift.
    uint16_t lumaMin = 0;
    uint16_t lumaMax = 0;
    uint16_t chromaMin = 0;
    uint16_t chromaMax = 0;

    // Colour.
    bool convert601709 = false;  // YCbCr output is converted into the matrix of `colorSpace`
    bool rec601 = false;         // the codec's matrix is Rec. 601 rather than Rec. 709
    uint16_t matrixIndex = 0;    // the same for RGB output from FormatLines420: 1 Rec. 709, 8 Rec. 601
    bool tentFilter = false;     // RGB input filters chroma with (1, 2, 1) / 4 before it subsamples
};

// The two planes of a 10Bit_2_8 raster, where a caller names them itself.
template <typename Byte>
struct SplitPlanes {
    Byte* lowBits = nullptr;
    Byte* highBits = nullptr;
};

// One call of an input formatter.
struct InputPictureInfo_t {
    bool unsignedSamples = false;  // no level shift
    // Required by FormatMacroblock, and by FormatLines without `frameLayout`.
    SplitPlanes<const uint8_t> planes;

    // FormatMacroblock only.
    bool lastMacroblockRow = false;
    bool macroblockShape = false;  // a 4:1:1 macroblock is 16 x 16 pixels rather than 32 x 8
    uint32_t startPhase = 0;       // V210, a single macroblock: the bit (0, 10 or 20) at which it starts in its word
};

// One call of an output formatter's FormatLines or FormatLines420: a field, or a strip of one.
struct LineFormatRecord {
    // 4:2:0 chroma rows are sited on the odd lines of the field, not the even ones. Such a field starts one row into
    // the planes, except where the even lines are stored first: there it is the field at their first row.
    bool secondField = false;
    bool progressiveChroma = false;  // 4:2:0 chroma rows belong to the frame, not in turn to its fields
    uint8_t rasterLineStep = 1;      // raster lines from one written line to the next
    // Where these are false, the chroma row above or below the lines handed in is read.
    bool firstStrip = false;
    bool lastStrip = false;

    // 10Bit_2_8 only, and required there: the low bits that go with the call's destination.
    uint8_t* lowBits = nullptr;

    // Samples from one row of a plane to the next; 0 where the rows have no gaps between them.
    ptrdiff_t lumaStride = 0;
    ptrdiff_t chromaStride = 0;
};

// One call of an output formatter's FormatMacroblock.
struct MacroblockFormatRecord {
    bool lastRow = false;          // the rows below the picture are not written
    bool fieldMacroblock = false;  // the upper blocks hold one field and the lower blocks the other
    bool chromaRebuild = false;    // 4:1:1: the halves of a chroma row are not neighbours
    bool sideBySide = false;       // the macroblock is 32 x 8 pixels
    // V210, a single macroblock: the bit (0, 10 or 20) at which it starts in its word.
    uint32_t outputStartPhase = 0;
    // 10Bit_2_8 only, and required there. The plain classes move both pointers past the macroblocks written.
    SplitPlanes<uint8_t> planes;
};

}  // namespace conversion
