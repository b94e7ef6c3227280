// The NAL units of one frame or field pair, and the elements in which they and the reconstruction leave the encoder.
// Everything here may throw std::bad_alloc.
#pragma once

#include <span>
#include <vector>

#include "H264VidEncode/src/core/NalUnit.h"
#include "H264VidEncode/src/object/BufferElem.h"

namespace encoder {

// In stream order. The units' memory serves picture after picture.
class AccessUnit {
public:
    void Clear() { count_ = 0; }
    // The reference holds until the next call.
    NAL_UNIT_BUFFER& Append();

    std::span<const NAL_UNIT_BUFFER> units() const { return std::span(buffers_).first(count_); }
    size_t ByteCount() const;
    MacroblockCounts CountMacroblocks() const;

private:
    std::vector<NAL_UNIT_BUFFER> buffers_;
    size_t count_ = 0;
};

// Both begin with `reserve` zero bytes.
BufferElemPtr MakeUnitElement(const NAL_UNIT_BUFFER& unit, size_t reserve);
BufferElemPtr MakeLengthPrefixedElement(const AccessUnit& access_unit, size_t reserve);

// Y, Cb and Cr without gaps.
BufferElemPtr MakePictureElement(const FramePlanes<const uint8_t>& picture);

// The AVCDecoderConfigurationRecord of ISO/IEC 14496-15, from two units without start codes.
std::vector<uint8_t> MakeAvcConfigRecord(std::span<const uint8_t> sps, std::span<const uint8_t> pps);

}  // namespace encoder
