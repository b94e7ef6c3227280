// The RBSP of a NAL unit as bits, read plainly and written back, to check and to edit what the module writes and reads.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace support {

// The bits of the RBSP of a unit that begins with a three-byte start code, after its header byte; and back.
struct RbspBits {
    explicit RbspBits(std::span<const uint8_t> unit) : head(unit.begin(), unit.begin() + 4) {
        for (size_t i = 4, zeros = 0; i < unit.size(); ++i) {
            if (zeros < 2 || unit[i] != 3)
                for (int bit = 7; bit >= 0; --bit) bits.push_back((unit[i] >> bit & 1) != 0);
            zeros = unit[i] == 0 ? zeros + 1 : 0;
        }
    }

    uint32_t Read(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = value << 1 | (bits.at(at++) ? 1 : 0);
        return value;
    }
    uint32_t ReadUe() {
        int zeros = 0;
        while (!bits.at(at)) ++zeros, ++at;
        ++at;
        return (1U << zeros) - 1 + Read(zeros);
    }
    int32_t ReadSe() {
        const uint32_t code = ReadUe();
        return code % 2 ? static_cast<int32_t>((code + 1) / 2) : -static_cast<int32_t>(code / 2);
    }
    static void PutUe(std::vector<bool>& out, uint32_t value) {
        const int length = std::bit_width(value + 1);
        out.insert(out.end(), length - 1, false);
        for (int bit = length - 1; bit >= 0; --bit) out.push_back(((value + 1) >> bit & 1) != 0);
    }

    // `rbsp` ends with its stop bit.
    std::vector<uint8_t> Unit(std::vector<bool> rbsp) const {
        rbsp.resize((rbsp.size() + 7) / 8 * 8);
        std::vector<uint8_t> unit = head;
        for (size_t i = 0, zeros = 0; i < rbsp.size(); i += 8) {
            uint8_t byte = 0;
            for (size_t bit = i; bit < i + 8; ++bit) byte = static_cast<uint8_t>(byte << 1 | (rbsp[bit] ? 1 : 0));
            if (zeros >= 2 && byte <= 3) {
                unit.push_back(3);
                zeros = 0;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            unit.push_back(byte);
        }
        return unit;
    }

    std::vector<uint8_t> head;  // The start code and the header byte.
    std::vector<bool> bits;
    size_t at = 0;
};

}  // namespace support
