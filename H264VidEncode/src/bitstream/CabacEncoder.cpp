/*
 * Turns bins into the bytes of a CABAC slice. cabac_start() copies the slice's writer into the
 * encoder, the bin functions narrow the interval and queue bits, cabac_put_byte() settles eight of
 * them at a time, and cabac_encode_flush() copies the writer back. Between start and flush the
 * slice's own writer is out of date. cabac_start() leaves the context states alone, so
 * cabac_init_contexts() has to be called as well.
 */
#include "H264VidEncode/src/bitstream/CabacEncoder.h"

#include <algorithm>

namespace encoder {
namespace {

constexpr int kRegisterBits = 10;
constexpr int kTerminateShift = 7;

// A carry adds one to the held byte and turns the 0xFF bytes behind it into 0x00: 3A FF FF goes
// out as 3B 00 00.
void release_held_bytes(CABAC_ENCODER& cabac, uint32_t carry) {
    if (!cabac.first_byte_flag) bs_write(cabac.writer, cabac.pending_byte + carry, 8);
    for (; cabac.outstanding_bytes > 0; --cabac.outstanding_bytes) bs_write(cabac.writer, carry ? 0x00 : 0xFF, 8);
    cabac.first_byte_flag = false;
}

}  // namespace

void cabac_init_contexts(CABAC_ENCODER& cabac, SliceType slice_type, int slice_qp, int cabac_init_idc) {
    const int column = slice_type == SliceType::I ? 0 : 1 + cabac_init_idc;
    for (int ctxIdx = 0; ctxIdx < h264::kCabacContextCount; ++ctxIdx) {
        const auto [m, n] = h264::kCabacInit[ctxIdx][column];
        // With m = 20, n = -15 and slice_qp 26 this is 32 - 15 = 17, a context whose most probable
        // symbol is 0 with pStateIdx 46.
        cabac.ctx_state[ctxIdx] = static_cast<uint8_t>(std::clamp(((m * slice_qp) >> 4) + n, 1, 126));
    }
}

int cabac_start(CABAC_ENCODER& cabac, BIT_WRITER& slice_writer) {
    const int alignment_bits = bs_bits_to_byte_boundary(slice_writer);
    bs_write(slice_writer, (1U << alignment_bits) - 1, alignment_bits);
    bs_flush(slice_writer);

    cabac.writer = slice_writer;
    cabac.codILow = 0;
    cabac.codIRange = 510;
    cabac.queued_bits = -1;  // the first bit to leave the register is always 0, and no part of the stream
    cabac.first_byte_flag = true;
    cabac.outstanding_bytes = 0;
    return alignment_bits;
}

void cabac_put_byte(CABAC_ENCODER& cabac) {
    cabac.queued_bits -= 8;
    // With 9 bits queued, 1 stays behind and the shift is 11: bits 11 to 18 are the byte and bit
    // 19 is the carry.
    const int remaining_bits = cabac.queued_bits + kRegisterBits;
    const uint32_t byte_and_carry = cabac.codILow >> remaining_bits;
    cabac.codILow &= (1U << remaining_bits) - 1;

    // A later carry would run through this byte into the one before it, so it is only counted for
    // now.
    if (byte_and_carry == 0xFF) {
        ++cabac.outstanding_bytes;
        return;
    }
    release_held_bytes(cabac, byte_and_carry >> 8);
    cabac.pending_byte = byte_and_carry & 0xFF;
}

void cabac_encode_terminate(CABAC_ENCODER& cabac, bool bin) {
    cabac.codIRange -= 2;
    if (bin) {
        cabac.codILow += cabac.codIRange;
        cabac.codIRange = 2;
    }
    cabac_renormalise(cabac);
}

void cabac_encode_flush(CABAC_ENCODER& cabac, BIT_WRITER& slice_writer) {
    cabac_encode_terminate(cabac, true);

    // The last bit of the arithmetic code is forced to 1 and doubles as rbsp_stop_one_bit. The zeros behind it align.
    cabac.codILow = (cabac.codILow | 1U << kTerminateShift) << kRegisterBits;
    // This queues the whole register. The seven bits below the stop bit are zero, so the seven or
    // fewer bits that the loop leaves behind carry nothing.
    cabac.queued_bits += kRegisterBits;
    while (cabac.queued_bits >= 8) cabac_put_byte(cabac);

    release_held_bytes(cabac, 0);
    bs_flush(cabac.writer);
    slice_writer = cabac.writer;
}

int cabac_bits_when_flushed(const CABAC_ENCODER& cabac) {
    const int held_bits = 8 * (1 + cabac.outstanding_bytes);
    return cabac_bits_written(cabac) + held_bits + cabac.queued_bits + kTerminateShift + kRegisterBits;
}

void cabac_encode_ones(CABAC_ENCODER& cabac, int ctxIdx, int count) {
    for (int i = 0; i < count; ++i) cabac_encode_decision(cabac, ctxIdx, true);
}

void cabac_encode_bins(CABAC_ENCODER& cabac, const BinContexts& contexts, int count) {
    for (int i = 0; i < count; ++i) cabac_encode_decision(cabac, contexts.of_bin(i), true);
}

void cabac_encode_bin_string(CABAC_ENCODER& cabac, const BinContexts& contexts, uint32_t bins, int count) {
    for (int i = 0; i < count; ++i) {
        cabac_encode_decision(cabac, contexts.of_bin(i), (bins >> (count - 1 - i) & 1) != 0);
    }
}

// With k = 3 the value 10 gives 1 (8 taken off, k now 4), then 0, then the remaining 2 in four
// bits, 0010.
void cabac_encode_eg_bypass(CABAC_ENCODER& cabac, int k, uint32_t value) {
    for (; value >= 1U << k; ++k) {
        cabac_encode_bypass(cabac, true);
        value -= 1U << k;
    }
    cabac_encode_bypass(cabac, false);
    while (k-- > 0) cabac_encode_bypass(cabac, (value >> k & 1) != 0);
}

}  // namespace encoder
