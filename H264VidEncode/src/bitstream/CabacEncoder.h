// The arithmetic encoder of CABAC (H.264 9.3.4).
//
// It settles a byte at a time where the standard's description puts out single bits, and produces the same bytes. The
// last settled byte and any run of 0xFF behind it are held back until no carry can reach them. The record is a plain
// value: a copy taken before some bins, copied back, takes them out of the stream again.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "H264VidEncode/src/bitstream/BitWriter.h"
#include "H264VidEncode/src/core/PictureTypes.h"
#include "common/CabacTables.h"

namespace encoder {

// The state of a context is its preCtxState, 1..126: from 64 up the most probable symbol is 1, and the distance from
// the middle is pStateIdx. The tables are indexed by that code, so that coding a bin needs no branch on valMPS.
inline constexpr int kCabacStateCodes = 128;
inline constexpr int kFirstStateWithMps1 = 64;

constexpr int cabac_state_index(int code) {
    return code >= kFirstStateWithMps1 ? code - kFirstStateWithMps1 : kFirstStateWithMps1 - 1 - code;
}

inline constexpr auto CABAC_RANGE_LPS = [] {
    std::array<std::array<uint8_t, 4>, kCabacStateCodes> table{};
    for (int code = 0; code < kCabacStateCodes; ++code) {
        for (int quarter = 0; quarter < 4; ++quarter) {
            table[code][quarter] = h264::kCabacRangeLps[cabac_state_index(code)][quarter];
        }
    }
    return table;
}();

// By [state code][bin].
inline constexpr auto CABAC_TRANSITION = [] {
    const auto code_of = [](int index, bool mps) {
        return static_cast<uint8_t>(mps ? kFirstStateWithMps1 + index : kFirstStateWithMps1 - 1 - index);
    };
    std::array<std::array<uint8_t, 2>, kCabacStateCodes> table{};
    for (int code = 0; code < kCabacStateCodes; ++code) {
        const int index = cabac_state_index(code);
        const bool mps = code >= kFirstStateWithMps1;
        table[code][mps] = code_of(h264::kCabacNextStateMps[index], mps);
        table[code][!mps] = code_of(h264::kCabacNextStateLps[index], index == 0 ? !mps : mps);
    }
    return table;
}();

struct CABAC_ENCODER {
    BIT_WRITER writer;
    std::array<uint8_t, h264::kCabacContextCount> ctx_state{};
    uint32_t codILow = 0;  // the standard's ten bits, with `queued_bits` more and a carry above them
    uint32_t codIRange = 0;
    int queued_bits = 0;
    bool first_byte_flag = true;  // no byte is held back yet
    uint32_t pending_byte = 0;
    int outstanding_bytes = 0;
};

void cabac_init_contexts(CABAC_ENCODER& cabac, SliceType slice_type, int slice_qp, int cabac_init_idc);

// Aligns the slice's writer with one bits, whose number it returns, and takes over from it.
int cabac_start(CABAC_ENCODER& cabac, BIT_WRITER& slice_writer);

// Codes end_of_slice_flag 1 and the trailing bits, and hands the output back to the slice's writer.
void cabac_encode_flush(CABAC_ENCODER& cabac, BIT_WRITER& slice_writer);

// Settles the oldest eight queued bits.
void cabac_put_byte(CABAC_ENCODER& cabac);

inline void cabac_queue_bits(CABAC_ENCODER& cabac, int count) {
    cabac.queued_bits += count;
    if (cabac.queued_bits >= 8) cabac_put_byte(cabac);
}

// Doubles the interval until its width has nine bits again.
inline void cabac_renormalise(CABAC_ENCODER& cabac) {
    const int shift = std::countl_zero(cabac.codIRange) - std::countl_zero(uint32_t{256});
    cabac.codIRange <<= shift;
    cabac.codILow <<= shift;
    cabac_queue_bits(cabac, shift);
}

inline void cabac_encode_decision(CABAC_ENCODER& cabac, int ctxIdx, bool bin) {
    const int state = cabac.ctx_state[ctxIdx];
    const uint32_t lps_range = CABAC_RANGE_LPS[state][(cabac.codIRange >> 6) & 3];
    const uint32_t mps_range = cabac.codIRange - lps_range;
    const bool is_lps = bin != (state >= kFirstStateWithMps1);
    cabac.ctx_state[ctxIdx] = CABAC_TRANSITION[state][bin];
    cabac.codILow += is_lps ? mps_range : 0;
    cabac.codIRange = is_lps ? lps_range : mps_range;
    cabac_renormalise(cabac);
}

inline void cabac_encode_bypass(CABAC_ENCODER& cabac, bool bin) {
    cabac.codILow = 2 * cabac.codILow + (bin ? cabac.codIRange : 0);
    cabac_queue_bits(cabac, 1);
}

void cabac_encode_terminate(CABAC_ENCODER& cabac, bool bin);

// `count` bins of 1 in one context.
void cabac_encode_ones(CABAC_ENCODER& cabac, int ctxIdx, int count);

// The contexts of the bins of one syntax element. The last increment serves all further bins.
struct BinContexts {
    int ctxIdxOffset;
    std::span<const int> ctxIdxInc;

    int of_bin(size_t bin) const { return ctxIdxOffset + ctxIdxInc[std::min(bin, ctxIdxInc.size() - 1)]; }
};

// `count` bins of 1.
void cabac_encode_bins(CABAC_ENCODER& cabac, const BinContexts& contexts, int count);

// The `count` low bits of `bins`, most significant first.
void cabac_encode_bin_string(CABAC_ENCODER& cabac, const BinContexts& contexts, uint32_t bins, int count);

// The k-th order Exp-Golomb suffix of a UEGk binarisation (H.264 9.3.2.3).
void cabac_encode_eg_bypass(CABAC_ENCODER& cabac, int k, uint32_t value);

// Both lag behind the true position by the bytes held back and the bits queued.
inline int cabac_bits_written(const CABAC_ENCODER& cabac) { return bs_bits_written(cabac.writer); }
inline size_t cabac_bytes_written(const CABAC_ENCODER& cabac) { return bs_bytes_written(cabac.writer); }

// No fewer bits than the writer would hold after cabac_encode_flush().
int cabac_bits_when_flushed(const CABAC_ENCODER& cabac);

}  // namespace encoder
