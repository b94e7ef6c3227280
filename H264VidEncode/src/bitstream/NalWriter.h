// Wraps a payload into a NAL unit (H.264 7.3.1, B.1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace encoder {

// nal_unit_type (H.264 Table 7-1).
enum class NalType : uint8_t {
    Slice = 1,
    IdrSlice = 5,
    Sei = 6,
    SequenceParameterSet = 7,
    PictureParameterSet = 8,
    AccessUnitDelimiter = 9,
    FillerData = 12,
};

// The value is the length in bytes.
enum class StartCode : uint8_t { None = 0, Short = 3, Long = 4 };

struct NalHeader {
    NalType type = NalType::Slice;
    int nal_ref_idc = 0;
    StartCode start_code = StartCode::None;
};

// Both replace the contents of `unit`, and may throw std::bad_alloc.
void write_nal_unit(const NalHeader& header, std::span<const uint8_t> rbsp, std::vector<uint8_t>& unit);
void write_filler_unit(StartCode start_code, size_t filler_bytes, std::vector<uint8_t>& unit);

}  // namespace encoder
