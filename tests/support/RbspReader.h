// Reads the fields of a NAL unit's RBSP plainly, bit by bit, as a check on what the module writes and reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace support {

class RbspReader {
public:
    // `payload` follows the NAL unit header; the emulation prevention bytes are taken out (H.264 7.3.1, 7.4.1).
    explicit RbspReader(std::span<const uint8_t> payload) {
        int zeros = 0;
        for (const uint8_t byte : payload) {
            if (zeros >= 2 && byte == 3) {
                zeros = 0;
                continue;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            bytes_.push_back(byte);
        }
    }

    // u(n); zeros past the end.
    uint32_t U(int bits) {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++position_)
            value = value << 1 | (position_ / 8 < bytes_.size() ? bytes_[position_ / 8] >> (7 - position_ % 8) & 1 : 0);
        return value;
    }
    uint32_t Ue() {
        int zeros = 0;
        while (zeros < 32 && U(1) == 0) ++zeros;
        return (1u << zeros) - 1 + U(zeros);
    }
    int32_t Se() {
        const uint32_t code = Ue();
        return code % 2 ? int32_t((code + 1) / 2) : -int32_t(code / 2);
    }

    // Bits read so far.
    size_t Position() const { return position_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

}  // namespace support
