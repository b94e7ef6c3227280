// Decodes a variable-length code by table look-up.
//
// The frequent codes are found by their first byte. The others are long only by their leading zeros, and are found by
// the number of those and the few bits behind the first one.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "common/CavlcTables.h"

namespace decoder {

struct VlcEntry {
    static constexpr uint8_t kNoCode = 0xFF;  // Too large for any syntax element, so range checks catch it too.

    uint8_t length;
    uint8_t value;
};

// For codes of up to 16 bits. One of more than 8 has at most three bits behind its first one.
// The alignment makes its size a power of two, which takes a multiplication out of the path from one code to the next.
class alignas(1024) VlcTable {
public:
    constexpr VlcTable() {
        byFirstByte_.fill({0, VlcEntry::kNoCode});
        byZeros_.fill({0, VlcEntry::kNoCode});
    }

    // A code of no bits matches everything.
    constexpr void Add(const h264::VlcCode& code, int value) {
        const VlcEntry entry{code.length, static_cast<uint8_t>(value)};
        if (code.length <= 8) return Fill(byFirstByte_.data(), code.bits, 8 - code.length, entry);
        const int tailBits = static_cast<int>(std::bit_width(unsigned{code.bits})) - 1;
        const int zeros = code.length - tailBits - 1;
        Fill(byZeros_.data(), zeros << tailBits | (code.bits ^ 1 << tailBits), kTailBits - tailBits, entry);
    }

    // `bits` holds the stream from its top bit down.
    [[gnu::always_inline]] const VlcEntry& Find(uint64_t bits) const {
        const VlcEntry& entry = byFirstByte_[bits >> 56];
        if (entry.value != VlcEntry::kNoCode) [[likely]]
            return entry;
        const int zeros = std::countl_zero(bits | uint64_t{1} << (63 - kMaxZeros));
        return byZeros_[zeros << kTailBits | bits << zeros << 1 >> (64 - kTailBits)];
    }

private:
    static constexpr int kMaxZeros = 15;  // No code has as many.
    static constexpr int kTailBits = 3;

    // Sets the entries whose index is `prefix` followed by any `freeBits` bits.
    static constexpr void Fill(VlcEntry* entries, int prefix, int freeBits, VlcEntry entry) {
        for (int index = prefix << freeBits; index < (prefix + 1) << freeBits; ++index) entries[index] = entry;
    }

    std::array<VlcEntry, 256> byFirstByte_{};
    std::array<VlcEntry, (kMaxZeros + 1) << kTailBits> byZeros_{};
};

}  // namespace decoder
