// What the encoder side and the decoder side of the implementation have in common.
#pragma once

#include <cstdint>

#include "common/ErrorCodes.h"

namespace codec {

// How the host's next frame lies in its buffer, in bytes.
struct FrameParams {
    uint32_t linePitch = 0;
    uint32_t fieldGap = 0;
};

class CodecSide {
public:
    // The code of the last failure.
    int GetLastError() const { return lastError_; }

    uint32_t GetOption() const { return option_; }

    // Whether RGB input has its chroma filtered before it is subsampled.
    uint32_t GetTentFilter() const { return tentFilter_; }
    int SetTentFilter(uint32_t flag) {
        if (flag <= 1) tentFilter_ = flag == 1;
        return lastError_ = flag <= 1 ? kSuccessful : kErrorInvalidTentFilterFlag;
    }

protected:
    // Passes `result` on, and remembers it if it is a failure.
    int Record(int result) {
        if (result != kSuccessful) lastError_ = result;
        return result;
    }

    int lastError_ = kSuccessful;
    uint32_t option_ = 1;  // kept for the host; nothing depends on it
    bool tentFilter_ = false;
    FrameParams frameParams_;
};

}  // namespace codec
