// Writes the bits of an RBSP, most significant first, and prices Exp-Golomb codes (H.264 9.1).
//
// A writer is a plain value over the caller's buffer: copying it saves a position, and copying it back takes back
// everything written since. It never stores past the end. It goes on counting instead, and its owner asks
// bs_overflowed() once the payload is complete.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace encoder {

struct BIT_WRITER {
    static constexpr int kWordBits = 64;

    uint64_t accumulator = 0;   // the pending bits are the lowest ones; those above them are stale
    int bits_left = kWordBits;  // free positions in the accumulator, 1..64
    size_t bytes_written = 0;
    std::span<uint8_t> buffer;
};

inline void bs_init(BIT_WRITER& bs, std::span<uint8_t> buffer) { bs = BIT_WRITER{.buffer = buffer}; }

// Stores the `count` most significant bytes of `word`.
void bs_store(BIT_WRITER& bs, uint64_t word, int count);

// Appends `count` bits, 0..32. `value` must fit in them.
inline void bs_write(BIT_WRITER& bs, uint32_t value, int count) {
    if (count < bs.bits_left) {
        bs.accumulator = (bs.accumulator << count) | value;
        bs.bits_left -= count;
        return;
    }
    const int excess = count - bs.bits_left;
    bs_store(bs, (bs.accumulator << bs.bits_left) | (value >> excess), sizeof(uint64_t));
    bs.accumulator = value;
    bs.bits_left = BIT_WRITER::kWordBits - excess;
}

inline void bs_write_flag(BIT_WRITER& bs, bool flag) { bs_write(bs, flag ? 1 : 0, 1); }

// The code number of a signed value (H.264 Table 9-3).
constexpr uint32_t signed_code_number(int value) { return value > 0 ? 2 * value - 1 : -2 * value; }

constexpr int ue_length(uint32_t code_number) { return 2 * static_cast<int>(std::bit_width(code_number + 1)) - 1; }
constexpr int se_length(int value) { return ue_length(signed_code_number(value)); }
constexpr int te_length(int max, int value) { return max <= 0 ? 0 : max == 1 ? 1 : ue_length(value); }

// Returns the length of the code.
inline int bs_write_ue(BIT_WRITER& bs, uint32_t code_number) {
    const int length = ue_length(code_number);
    if (length <= 32) {
        bs_write(bs, code_number + 1, length);
    } else {
        bs_write(bs, 0, length / 2);
        bs_write(bs, code_number + 1, length / 2 + 1);
    }
    return length;
}

inline int bs_write_se(BIT_WRITER& bs, int value) { return bs_write_ue(bs, signed_code_number(value)); }

// te(v) of a value in 0..max, where max is at least 1.
inline void bs_write_te(BIT_WRITER& bs, int max, int value) {
    if (max == 1) {
        bs_write_flag(bs, value == 0);
    } else {
        bs_write_ue(bs, value);
    }
}

inline int bs_bits_to_byte_boundary(const BIT_WRITER& bs) { return bs.bits_left % 8; }

// Stores the pending bytes of a writer that stands on a byte boundary.
void bs_flush(BIT_WRITER& bs);

// Appends zero bits up to the next boundary of 8 or 32 bits, and flushes.
void bs_align_zero(BIT_WRITER& bs);
void bs_align32_zero(BIT_WRITER& bs);

// Both begin with bs_align_zero(); but fewer than 8 `bits` write nothing at all.
void bs_write_bytes(BIT_WRITER& bs, std::span<const uint8_t> bytes);
void bs_write_zero_bytes(BIT_WRITER& bs, int bits);

// Ends a payload with rbsp_trailing_bits(). Afterwards every byte is in the buffer.
void bs_write_trailing_bits(BIT_WRITER& bs);

inline int bs_bits_written(const BIT_WRITER& bs) {
    return static_cast<int>(8 * bs.bytes_written) + BIT_WRITER::kWordBits - bs.bits_left;
}

// Pending bits do not count.
inline size_t bs_bytes_written(const BIT_WRITER& bs) { return bs.bytes_written; }

inline bool bs_overflowed(const BIT_WRITER& bs) { return bs.bytes_written > bs.buffer.size(); }

}  // namespace encoder
