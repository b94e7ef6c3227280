// Turns the bytes of a NAL unit into its header and RBSP (H.264 7.3.1).
#pragma once

#include <cstdint>
#include <span>

#include "Decoder/syntax/BitstrmReader.h"
#include "common/Memory.h"

namespace decoder {

enum class NalUnitType : uint8_t { Unspecified = 0, Slice = 1, IdrSlice = 5, Sei = 6, Sps = 7, Pps = 8 };

struct NalUnit {
    NalUnitType nal_unit_type = NalUnitType::Unspecified;
    int nal_ref_idc = 0;
    std::span<const uint8_t> payload;  // What follows the header byte, still escaped.
};

// `bytes` may begin with a start code of three or four bytes. Without a header byte the type is Unspecified.
NalUnit ReadNALUnit(std::span<const uint8_t> bytes);

// Holds the RBSP of one NAL unit at a time. Its buffer only grows.
class NALU_PACKET {
public:
    // Copies `payload` without its emulation prevention bytes. The reader is valid until the next conversion.
    // Throws std::bad_alloc.
    BITSTREAM_READER convertEBSPtoRBSP(std::span<const uint8_t> payload, const Allocator& allocator = {});

private:
    Buffer<uint8_t> nalu_packet_data_;
};

}  // namespace decoder
