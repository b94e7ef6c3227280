// Changes the picture size in a sequence parameter set.
#pragma once

#include <cstdint>

namespace codec {

enum class RewriteResult : int32_t {
    Ok = 0,
    NoInput = -1,
    NoOutput = -2,
    NoOutputLength = -3,
    BadWidth = -4,
    BadHeight = -5,
    BadLength = -6,
    BrokenSps = -7,  // cut short, or with a count beyond the standard's limit
    OutputTooSmall = -8,
    OutOfMemory = -9,
    NoStartCode = -10,
};

// `input` begins with the set, start code included; whatever follows it is copied unchanged. The new size is rounded up
// to whole macroblocks (pairs, if the stream may hold fields) and the excess is cropped at the right and the bottom.
// Every other element keeps its very bits. After a failure `*outputLength` is 0 and `output` is untouched.
RewriteResult RewriteSpsPictureSize(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputCapacity,
                                    int32_t* outputLength, int32_t width, int32_t height);

}  // namespace codec
