#include "Decoder/syntax/NalUnit.h"

#include <algorithm>
#include <array>

#include "common/ZeroPairs.h"

namespace decoder {
namespace {

constexpr uint8_t kEmulationPreventionByte = 3;

size_t StartCodeLength(std::span<const uint8_t> bytes) {
    static constexpr std::array<uint8_t, 4> kStartCode = {0, 0, 0, 1};
    for (size_t length : {4, 3})
        if (bytes.size() >= length && std::equal(kStartCode.end() - length, kStartCode.end(), bytes.begin()))
            return length;
    return 0;
}

// The position of the first emulation prevention byte from `from` on, or the size of the payload. Such a byte follows
// exactly two zeros.
size_t FindEscape(std::span<const uint8_t> payload, size_t from) {
    const auto escapes = [&](size_t zeros) {
        return payload[zeros + 2] == kEmulationPreventionByte && (zeros == 0 || payload[zeros - 1] != 0);
    };
    for (size_t zeros = h264::FindZeroPair(payload, from < 2 ? 0 : from - 2); zeros + 2 < payload.size();
         zeros = h264::FindZeroPair(payload, zeros + 1))
        if (escapes(zeros)) return zeros + 2;
    return payload.size();
}

}  // namespace

NalUnit ReadNALUnit(std::span<const uint8_t> bytes) {
    bytes = bytes.subspan(StartCodeLength(bytes));
    if (bytes.empty()) return {};
    return {static_cast<NalUnitType>(bytes[0] & 0x1F), (bytes[0] >> 5) & 3, bytes.subspan(1)};
}

BITSTREAM_READER NALU_PACKET::convertEBSPtoRBSP(std::span<const uint8_t> payload, const Allocator& allocator) {
    const size_t needed = payload.size() + kRbspPadding;
    if (nalu_packet_data_.size() < needed) {
        nalu_packet_data_ = {};
        // The headroom saves a new buffer for each slice that is a little larger than the last.
        nalu_packet_data_ = allocator.NewArrayForOverwrite<uint8_t>(needed + needed / 4, "nalu_packet_data");
    }

    uint8_t* out = nalu_packet_data_.data();
    for (size_t from = 0; from < payload.size();) {
        const size_t escape = FindEscape(payload, from);
        out = std::copy_n(&payload[from], escape - from, out);
        from = escape + 1;
    }
    std::fill_n(out, kRbspPadding, 0);
    return BITSTREAM_READER({nalu_packet_data_.data(), out});
}

}  // namespace decoder
