// The arithmetic decoding engine of CABAC (H.264 9.3.1.2, 9.3.3.2) and its context variables.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "common/CabacTables.h"

namespace decoder {

// A context variable that carries its own row of rangeTabLPS, so that a decision starts without a table look-up: each
// 16-bit quarter, from the top, has one entry in its upper 9 bits. The lowest 7 bits are 2 * pStateIdx + valMPS.
enum class CABAC_CONTEXT : uint64_t {};

using CABAC_DECODER_CONTEXTS = std::array<CABAC_CONTEXT, h264::kCabacContextCount>;  // By ctxIdx.

void InitCabacContextsI(CABAC_DECODER_CONTEXTS& contexts, int SliceQPY);
void InitCabacContextsPB(CABAC_DECODER_CONTEXTS& contexts, int SliceQPY, int cabac_init_idc);

inline constexpr unsigned kCabacStates = 128;

// The context that follows a state. Counted from the middle of the table, it lies at `state` after the least probable
// symbol and at `~state` after the most probable one; so that index is even exactly when the bin is 1.
extern const std::array<CABAC_CONTEXT, 2 * kCabacStates> kCabacTransitions;

// Past the end of its data the engine reads zeros and `Overran()` turns true. It is small, and a hot loop should work
// on a local copy, which stays in registers.
class CABAC_DECODER {
public:
    // At least eight readable bytes follow `data`.
    explicit CABAC_DECODER(std::span<const uint8_t> data) : data_(data.data()), size_(data.size()) { Refill(); }

    [[gnu::always_inline]] bool DecodeDecision(CABAC_CONTEXT& context) {
        const auto word = static_cast<uint64_t>(context);
        const uint64_t lpsRange = (word << (range_ >> 57 & 48)) & kRegisterMask;
        const int64_t outcome = static_cast<int64_t>(word % kCabacStates) ^ SelectSubinterval(lpsRange);
        context = kCabacTransitions[kCabacStates + outcome];
        Renormalise();
        return (outcome & 1) == 0;
    }

    [[gnu::always_inline]] bool DecodeBypass() {
        const uint64_t half = range_ >> 1;
        const bool bin = offset_ >= half;
        offset_ -= half & -uint64_t{bin};
        Consume(1);
        return bin;
    }

    // `magnitude` with the sign that the next bypass bin gives it.
    [[gnu::always_inline]] int DecodeSign(int magnitude) {
        const int mask = -int{DecodeBypass()};
        return (magnitude ^ mask) - mask;
    }

    bool DecodeTerminate() {
        range_ -= uint64_t{2} << kRegisterShift;
        if (offset_ >= range_) return true;
        Renormalise();
        return false;
    }

    // The suffix of a UEGk binarisation (9.3.2.3).
    [[gnu::always_inline]] int DecodeExpGolombBypass(int order) {
        int value = 0;
        while (DecodeBypass()) {
            value += 1 << order;
            if (++order > kMaxEscapeOrder) [[unlikely]] {
                Abandon();
                return 0;
            }
        }
        while (order-- > 0) value += int{DecodeBypass()} << order;
        return value;
    }

    bool Overran() const { return BitsRead() > 8 * size_; }

    // Gives up on data that cannot be valid: from here on the engine counts as overrun.
    void Abandon() { position_ = size_ + 2 * sizeof(uint64_t); }

    // After a terminate bin of 1: the data from the next byte boundary on.
    std::span<const uint8_t> RemainingBytes() const {
        const size_t consumed = std::min((BitsRead() + 7) / 8, size_);
        return {data_ + consumed, size_ - consumed};
    }

private:
    // codIRange and codIOffset occupy the top 9 bits of their words; below codIOffset wait the bits that come next.
    static constexpr int kRegisterBits = 9;
    static constexpr int kRegisterShift = 64 - kRegisterBits;
    static constexpr uint64_t kRegisterMask = ~uint64_t{0} << kRegisterShift;
    static constexpr int kRefillBits = 40;
    static constexpr int kMaxEscapeOrder = 24;

    size_t BitsRead() const { return 8 * position_ - static_cast<size_t>(waiting_); }

    // Narrows the interval to the part that holds the offset. Returns -1 for the most probable symbol, else 0.
    // No branch predictor can know which, and only assembly makes sure of conditional moves.
    [[gnu::always_inline]] int64_t SelectSubinterval(uint64_t lpsRange) {
        range_ -= lpsRange;
        uint64_t lpsOffset = offset_;
        int64_t mpsMask;
        asm("sub %[range], %[lpsOffset]\n\t"
            "cmovae %[lpsRange], %[range]\n\t"
            "cmovae %[lpsOffset], %[offset]\n\t"
            "sbb %[mpsMask], %[mpsMask]"
            : [range] "+&r"(range_), [offset] "+&r"(offset_), [lpsOffset] "+&r"(lpsOffset), [mpsMask] "=r"(mpsMask)
            : [lpsRange] "r"(lpsRange)
            : "cc");
        return mpsMask;
    }

    [[gnu::always_inline]] void Renormalise() {
        const int shift = __builtin_clzll(range_);
        range_ <<= shift;
        Consume(shift);
    }

    // A bypass bin looks one bit beyond codIOffset, so at least one must always be waiting.
    [[gnu::always_inline]] void Consume(int bits) {
        offset_ <<= bits;
        waiting_ -= bits;
        if (waiting_ <= 0) [[unlikely]]
            Refill();
    }

    [[gnu::always_inline]] void Refill() {
        uint64_t word;
        std::memcpy(&word, data_ + std::min(position_, size_), sizeof word);
        offset_ |= __builtin_bswap64(word) >> (64 - kRefillBits) << (kRegisterShift - kRefillBits - waiting_);
        waiting_ += kRefillBits;
        position_ += kRefillBits / 8;
    }

    uint64_t range_ = uint64_t{510} << kRegisterShift;
    uint64_t offset_ = 0;
    int waiting_ = -kRegisterBits;
    size_t position_ = 0;
    const uint8_t* data_;
    size_t size_;
};

}  // namespace decoder
