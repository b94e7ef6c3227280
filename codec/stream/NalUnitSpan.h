// Cuts an Annex B byte stream into NAL units (H.264 B.1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace codec {

using ByteSpan = std::span<const uint8_t>;

// H.264 Table 7-1.
enum class NalType : uint8_t {
    Slice = 1,
    PartitionA = 2,
    PartitionB = 3,
    PartitionC = 4,
    IdrSlice = 5,
    Sei = 6,
    Sps = 7,
    Pps = 8,
    AccessUnitDelimiter = 9,
    EndOfSequence = 10,
    EndOfStream = 11,
    Filler = 12,
};

struct NalUnitSpan {
    ByteSpan bytes;        // from the unit's start code up to the next; the header byte is always there
    size_t startCodeSize;  // 3 or 4

    NalType Type() const { return NalType(bytes[startCodeSize] & 0x1F); }
    int RefIdc() const { return bytes[startCodeSize] >> 5 & 3; }
    ByteSpan Payload() const { return bytes.subspan(startCodeSize + 1); }
    bool IsSliceData() const { return Type() >= NalType::Slice && Type() <= NalType::IdrSlice; }
    size_t OffsetIn(ByteSpan stream) const { return static_cast<size_t>(bytes.data() - stream.data()); }
};

// The position of the first 00 00 01 from `from` on that a header byte follows, or the size of `stream`.
size_t FindStartCode(ByteSpan stream, size_t from);

// The first unit from `offset` on; bytes before it belong to no unit. `offset` moves to where the unit ends, which for
// the last unit, and when there is none, is the end of `stream`.
std::optional<NalUnitSpan> FindNextNalUnit(ByteSpan stream, size_t& offset);

// A four-byte start code counts twice: for itself, and for the three-byte code inside it.
bool HasThreeStartCodes(ByteSpan stream);

}  // namespace codec
