/*
 * Moves bits from a writer's accumulator to its buffer and pads to boundaries. Stores go through
 * bs_store(), which advances the count first and writes nothing if the result lies past the end.
 * Aligning has to come before bs_flush(), which stores whole bytes only.
 */
#include "H264VidEncode/src/bitstream/BitWriter.h"

#include <array>
#include <cstring>

namespace encoder {

void bs_store(BIT_WRITER& bs, uint64_t word, int count) {
    std::array<uint8_t, sizeof word> bytes;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(word >> (56 - 8 * i));

    const size_t position = bs.bytes_written;
    bs.bytes_written += count;
    if (!bs_overflowed(bs)) std::memcpy(bs.buffer.data() + position, bytes.data(), count);
}

void bs_flush(BIT_WRITER& bs) {
    const int pending_bytes = (BIT_WRITER::kWordBits - bs.bits_left) / 8;
    // The shift pushes out the stale bits and brings the pending ones to the top: with bits_left
    // 40, 24 bits are pending and 3 bytes are stored.
    if (pending_bytes > 0) bs_store(bs, bs.accumulator << bs.bits_left, pending_bytes);
    bs.bits_left = BIT_WRITER::kWordBits;
}

void bs_align_zero(BIT_WRITER& bs) {
    bs_write(bs, 0, bs_bits_to_byte_boundary(bs));
    bs_flush(bs);
}

void bs_align32_zero(BIT_WRITER& bs) {
    bs_write(bs, 0, bs.bits_left % 32);
    bs_flush(bs);
}

void bs_write_bytes(BIT_WRITER& bs, std::span<const uint8_t> bytes) {
    bs_align_zero(bs);
    for (uint8_t byte : bytes) bs_write(bs, byte, 8);
    bs_flush(bs);
}

void bs_write_zero_bytes(BIT_WRITER& bs, int bits) {
    if (bits < 8) return;
    bs_align_zero(bs);
    for (int i = 0; i < bits / 8; ++i) bs_write(bs, 0, 8);
}

void bs_write_trailing_bits(BIT_WRITER& bs) {
    bs_write_flag(bs, true);
    bs_align_zero(bs);
}

}  // namespace encoder
