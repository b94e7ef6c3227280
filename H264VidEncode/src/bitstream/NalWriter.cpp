/*
 * Builds a NAL unit in the caller's vector: start code and header byte first, then the payload.
 * The payload is copied in runs that end wherever two zero bytes are followed by a byte of 3 or
 * less, and an escape byte goes between runs, so that no start code can appear inside the unit.
 * Filler needs no such scan and is appended directly.
 */
#include "H264VidEncode/src/bitstream/NalWriter.h"

#include <cstring>

namespace encoder {
namespace {

constexpr uint8_t kEmulationPrevention = 3;
constexpr uint8_t kTrailingBits = 0x80;

void begin_unit(const NalHeader& header, std::vector<uint8_t>& unit) {
    unit.assign(static_cast<size_t>(header.start_code), 0);
    if (!unit.empty()) unit.back() = 1;
    // An IDR slice of priority 3 gives 3 << 5 | 5 = 0x65.
    unit.push_back(static_cast<uint8_t>(header.nal_ref_idc << 5 | static_cast<int>(header.type)));
}

// How many bytes can be copied before one needs an escape: a byte of 3 or less that follows two zeros.
size_t harmless_length(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i + 2 < bytes.size(); ++i) {
        const void* zero = std::memchr(&bytes[i], 0, bytes.size() - 2 - i);
        if (!zero) break;
        i = static_cast<const uint8_t*>(zero) - bytes.data();
        if (bytes[i + 1] == 0 && bytes[i + 2] <= kEmulationPrevention) return i + 2;
    }
    return bytes.size();
}

}  // namespace

void write_nal_unit(const NalHeader& header, std::span<const uint8_t> rbsp, std::vector<uint8_t>& unit) {
    begin_unit(header, unit);
    while (!rbsp.empty()) {
        const std::span run = rbsp.first(harmless_length(rbsp));
        unit.insert(unit.end(), run.begin(), run.end());
        rbsp = rbsp.subspan(run.size());
        // The next scan starts afresh after the escape, so 00 00 00 00 becomes 00 00 03 00 00.
        if (!rbsp.empty()) unit.push_back(kEmulationPrevention);
    }
}

void write_filler_unit(StartCode start_code, size_t filler_bytes, std::vector<uint8_t>& unit) {
    begin_unit({NalType::FillerData, 0, start_code}, unit);
    unit.insert(unit.end(), filler_bytes, 0xFF);
    unit.push_back(kTrailingBits);
}

}  // namespace encoder
