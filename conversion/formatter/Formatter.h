// A formatter converts between one pixel layout of the host's rasters and the codec's planes or 8x8 blocks.
//
// Rasters and planes need no alignment, any even width is converted, and no byte outside the picture is touched, except
// that V210 output clears each line up to its pitch. One object serves one call at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/AlignedBuffer.h"
#include "conversion/formatter/FormatterInfo.h"

namespace conversion {

class Formatter {
public:
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;
    virtual ~Formatter() = default;

protected:
    Formatter() = default;

    // Takes any values: a bad one shows when a conversion runs.
    void SetFormatterInfo(const FormatterInfo_t& info) { info_ = info; }

    // What every conversion tests first.
    template <typename... Pointees>
    FormatResult CheckCall(const Pointees*... required) const {
        if (!ready_) return kFormatNotReady;
        return (required && ...) ? kFormatOk : kFormatNullPointer;
    }

    FormatterInfo_t info_;
    bool ready_ = false;
};

// From the host's raster to the codec.
class CDCTInputFormatter : public Formatter {
public:
    // Before the first conversion, and whenever the record changes. Always succeeds.
    FormatResult SetInputFormatterInfo(const FormatterInfo_t& info);

    // Cuts `count` macroblocks that lie side by side, from `source` on, into blocks in the order of `blockLayout`.
    virtual FormatResult FormatMacroblock(const uint8_t* source, int16_t* blocks, uint32_t count,
                                          const InputPictureInfo_t& picture) = 0;

    // Converts the picture's lines from `first` (a multiple of 4) up to `end`. `planes` holds the luma, Cb and Cr
    // planes one after the other, without gaps. The luma plane has `lines` (or half as many, with `halfHeightPlanes`)
    // plus `padLines` rows; a chroma plane is half as wide and, for 4:2:0, half as high. Word samples must be 4:2:2.
    virtual FormatResult FormatLines(const uint8_t* source, void* planes, uint32_t first, uint32_t end,
                                     const InputPictureInfo_t& picture) = 0;
};

// Scratch rows for the output kernels. Each is aligned, and has room for two words a pixel and a vector more.
class LineBuffers {
public:
    static constexpr int kCount = 6;

    [[nodiscard]] bool Resize(int width);

    template <typename Sample>
    Sample* Line(int index) const {
        return reinterpret_cast<Sample*>(memory_.data() + memory_.size() / kCount * index);
    }

private:
    AlignedBuffer memory_;
};

// One field of a frame, as FormatLines takes it from line 0.
struct FieldLines {
    const void* luma;
    const void* cb;
    const void* cr;
    uint8_t* destination;
    LineFormatRecord record;
};

// From the codec to the host's raster.
class CDCTOutputFormatter : public Formatter {
public:
    // Before the first conversion, and whenever the record changes. After kFormatOutOfMemory the formatter is not
    // ready.
    FormatResult Init(const FormatterInfo_t& info);

    void SetLinePitch(uint32_t pitch) { info_.linePitch = info_.linePitch2 = pitch; }
    void SetLineOffset(uint32_t offset) { info_.fieldOffset = offset; }

    // Writes `count` macroblocks side by side, from `destination` on. A block holds levels: 8-bit codes times 64. The
    // blocks may be rewritten on the way.
    virtual FormatResult FormatMacroblock(uint16_t* blocks, uint8_t* destination, uint32_t count,
                                          MacroblockFormatRecord& record) = 0;

    virtual FormatResult ReservedOperation3() { return kFormatOk; }

    // Writes `lineCount` lines from planes of bytes or, in the _10BitIn classes, of 16-bit words.
    //
    // A call converts one field: every other row of the planes from the pointers on, with `destination` as the field's
    // first line. The exception is 4:2:2 in a plain or a _10BitIn class, where a call takes consecutive rows, and a
    // _10BitIn class places them by `pictureStructure` itself.
    virtual FormatResult FormatLines(const void* luma, const void* cb, const void* cr, uint8_t* destination,
                                     uint32_t firstLine, uint32_t lineCount, const LineFormatRecord& record) = 0;

    // Writes the two fields of a frame, `lineCount` lines each, as FormatLines would one after the other. Where a call
    // would take a field, a line of each is written in turn, so that a raster that interleaves them is written from
    // top to bottom. The fields' lines must not overlap.
    virtual FormatResult FormatBothFields(const std::array<FieldLines, 2>& fields, uint32_t lineCount);

    // Writes one field from planes of bytes whose chroma is interleaved, Cb first.
    virtual FormatResult FormatLines420(const uint8_t* luma, const uint8_t* chroma, uint8_t* destination,
                                        uint32_t lineCount, const LineFormatRecord& record) = 0;

protected:
    LineBuffers lineBuffers_;
};

}  // namespace conversion
