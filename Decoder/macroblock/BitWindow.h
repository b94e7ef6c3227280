// Holds the next bits of a stream in a register, for a run of short codes: reading one waits for no load.
#pragma once

#include <cstdint>

#include "Decoder/macroblock/VlcTable.h"
#include "Decoder/syntax/BitstrmReader.h"

namespace decoder {

class BitWindow {
public:
    static constexpr int kCapacity = 57;

    // Until `Return`, `stream` stands behind the valid bits. It stays in memory, so that the few refills, and not the
    // many codes between them, pay for its place.
    explicit BitWindow(BITSTREAM_READER& stream) : ahead_(stream) { Refill(); }

    // Afterwards `kCapacity` bits may be consumed. Bits below the valid ones are zero or already right.
    [[gnu::always_inline]] void Refill() {
        bits_ |= ahead_.Peek64() >> valid_;
        ahead_.SkipBits(kCapacity - valid_);
        valid_ = kCapacity;
    }

    // Refills unless `count` bits may be consumed already. A run of short codes then shares one refill.
    [[gnu::always_inline]] void Ensure(unsigned count) {
        if (valid_ < count) Refill();
    }

    // First bit highest.
    uint64_t Bits() const { return bits_; }

    void Skip(unsigned count) {
        bits_ <<= count;
        valid_ -= count;
    }

    // `count` is at least 1.
    int Read(unsigned count) {
        const auto value = static_cast<int>(bits_ >> (64 - count));
        Skip(count);
        return value;
    }

    [[gnu::always_inline]] int Read(const VlcTable& table) {
        const VlcEntry& entry = table.Find(bits_);
        Skip(entry.length);
        return entry.value;
    }

    // Moves the stream back to the first bit not consumed.
    void Return() { ahead_.RewindBits(valid_); }

private:
    BITSTREAM_READER& ahead_;
    uint64_t bits_ = 0;
    unsigned valid_ = 0;
};

}  // namespace decoder
