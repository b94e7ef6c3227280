// What the 8x8 transforms answer.
#pragma once

#include <cstdint>

namespace conversion {

// Nothing has been written when a call fails.
enum DctResult : uint32_t {
    kDctOk = 0,  // also when there was nothing to do
    kDctNotImplemented = 1,
    kDctBadArgument = 0xFFFFFFFE,  // a pointer that the call needs is null, or the settings name no output
    kDctNotEnabled = 0xFFFFFFFF,   // tested first
};

}  // namespace conversion
