/*
 * Stores the picture's description in a formatter, marks it ready for conversion, and writes a
 * frame's two fields one after the other.
 */
#include "conversion/formatter/Formatter.h"

namespace conversion {

FormatResult CDCTInputFormatter::SetInputFormatterInfo(const FormatterInfo_t& info) {
    SetFormatterInfo(info);
    ready_ = true;
    return kFormatOk;
}

bool LineBuffers::Resize(int width) {
    constexpr size_t kCacheLine = 64;
    // For 1920 pixels, 7680 bytes are 120 cache lines; two more make 7808 bytes. Whole cache lines
    // keep every row aligned like the first.
    const size_t lineBytes = (2 * sizeof(uint16_t) * width / kCacheLine + 2) * kCacheLine;
    return memory_.size() == kCount * lineBytes || memory_.Allocate(kCount * lineBytes);
}

FormatResult CDCTOutputFormatter::Init(const FormatterInfo_t& info) {
    SetFormatterInfo(info);
    ready_ = lineBuffers_.Resize(info.width);
    return ready_ ? kFormatOk : kFormatOutOfMemory;
}

FormatResult CDCTOutputFormatter::FormatBothFields(const std::array<FieldLines, 2>& fields, uint32_t lineCount) {
    // The first error ends the loop, so the second field is not attempted.
    for (const FieldLines& field : fields)
        if (FormatResult error =
                FormatLines(field.luma, field.cb, field.cr, field.destination, 0, lineCount, field.record))
            return error;
    return kFormatOk;
}

}  // namespace conversion
