// Holds the next bits of a stream in a register, for runs of short codes: reading one waits for no load of the stream
// and no store of its position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Decoder/macroblock/VlcTable.h"
#include "Decoder/syntax/BitstrmReader.h"

namespace decoder {

// The stream stands behind the bits held. It stays in memory, so that the few refills, and not the many codes between
// them, pay for its place; a hot loop may work on a copy of the window and assign it back. Whatever reads the stream
// itself takes it by `HandBack`, and a look at where it ends uses `Settled`.
class BitWindow {
public:
    static constexpr unsigned kCapacity = 57;  // The valid bits of `BITSTREAM_READER::Peek64`.

    explicit BitWindow(BITSTREAM_READER& stream) : ahead_(&stream) {}

    // Afterwards `kCapacity` bits are held. Bits below those held are zero or already right.
    [[gnu::always_inline]] void Refill() {
        bits_ |= ahead_->Peek64() >> held_;
        ahead_->SkipBits(kCapacity - held_);
        held_ = kCapacity;
    }

    // Refills unless `count` bits are held already. A run of short codes then shares one refill.
    [[gnu::always_inline]] void Ensure(unsigned count) {
        if (held_ < count) Refill();
    }

    // First bit highest.
    uint64_t Bits() const { return bits_; }
    int Held() const { return static_cast<int>(held_); }

    void Skip(unsigned count) {
        bits_ <<= count;
        held_ -= count;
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

    // Moves the stream back to the first bit not consumed and empties the window, so that the stream may be read.
    BITSTREAM_READER& HandBack() {
        ahead_->RewindBits(held_);
        bits_ = 0;
        held_ = 0;
        return *ahead_;
    }

    // The stream as it would be after `HandBack`.
    BITSTREAM_READER Settled() const {
        BITSTREAM_READER settled = *ahead_;
        settled.RewindBits(held_);
        return settled;
    }

private:
    BITSTREAM_READER* ahead_;
    uint64_t bits_ = 0;
    unsigned held_ = 0;
};

}  // namespace decoder
