// Decodes a variable-length code with one look-up. The codes of CAVLC are long only by their leading zeros, so a table
// is indexed by the number of those and by the few bits that follow the first one.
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

// Every code either is all zeros or has fewer than `kMaxZeros` leading zeros and at most `kTailBits` behind its first one.
template <int kMaxZeros, int kTailBits>
class VlcTable {
public:
    constexpr VlcTable() { Fill(0, kSize, {0, VlcEntry::kNoCode}); }

    // A code of no bits matches everything.
    constexpr void Add(const h264::VlcCode& code, int value) {
        const VlcEntry entry{code.length, static_cast<uint8_t>(value)};
        const int significant = static_cast<int>(std::bit_width(unsigned{code.bits}));
        const int zeros = code.length - significant;
        if (significant == 0) return Fill(zeros << kTailBits, kSize, entry);
        const int freeBits = kTailBits - (significant - 1);
        const int first = zeros << kTailBits | (code.bits << freeBits & kTailMask);
        Fill(first, first + (1 << freeBits), entry);
    }

    // `bits` holds the stream from its top bit down.
    VlcEntry Find(uint64_t bits) const {
        const int zeros = std::countl_zero(bits | uint64_t{1} << (63 - kMaxZeros));
        return entries_[zeros << kTailBits | (bits << zeros >> (63 - kTailBits) & kTailMask)];
    }

private:
    static constexpr int kTailMask = (1 << kTailBits) - 1;
    static constexpr int kSize = (kMaxZeros + 1) << kTailBits;

    constexpr void Fill(int first, int end, VlcEntry entry) {
        for (int index = first; index < end; ++index) entries_[index] = entry;
    }

    std::array<VlcEntry, kSize> entries_{};
};

}  // namespace decoder
