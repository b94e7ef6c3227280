// Reads fixed-length fields and Exp-Golomb codes from an RBSP (H.264 7.2, 9.1).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace decoder {

// Zero bytes that must follow every RBSP in memory, so that readers may load whole words at its end.
inline constexpr size_t kRbspPadding = 32;

// Past the end of the data the reader yields zeros and `Overran()` stays true, so a parser asks once per structure.
// It is small: a hot loop may work on a local copy and assign it back.
class BITSTREAM_READER {
public:
    BITSTREAM_READER() = default;

    // `rbsp` is followed by kRbspPadding zero bytes. Its last set bit is the rbsp_stop_one_bit.
    explicit BITSTREAM_READER(std::span<const uint8_t> rbsp) : data_(rbsp.data()), size_(rbsp.size()) {
        size_t used = size_;
        while (used > 0 && data_[used - 1] == 0) --used;
        if (used > 0) stopBit_ = 8 * used - 1 - std::countr_zero(data_[used - 1]);
    }

    // The next bits, first bit highest. The upper 57 are valid.
    uint64_t Peek64() const {
        uint64_t word;
        std::memcpy(&word, data_ + std::min(position_ >> 3, size_), sizeof word);
        return __builtin_bswap64(word) << (position_ & 7);
    }

    // `count` is 0..32.
    uint32_t PeekBits(int count) const { return static_cast<uint32_t>(Peek64() >> 1 >> (63 - count)); }

    // Bits consumed so far.
    size_t Position() const { return position_; }

    void SkipBits(size_t count) { position_ += count; }
    // `count` bits at most of those consumed.
    void RewindBits(size_t count) { position_ -= count; }

    // u(n); `count` is 0..32.
    uint32_t ReadBits(int count) {
        const uint32_t value = PeekBits(count);
        position_ += count;
        return value;
    }

    bool ReadFlag() { return ReadBits(1) != 0; }

    // ue(v). A prefix of more than 31 zeros counts as an overrun and gives 0.
    uint32_t ReadExpGolombUE() {
        const uint64_t bits = Peek64();
        const int zeros = std::countl_zero(bits | 1);
        if (zeros > kMaxShortPrefix) [[unlikely]]
            return ReadLongExpGolomb(zeros);
        position_ += 2 * zeros + 1;
        return static_cast<uint32_t>(bits >> (63 - 2 * zeros)) - 1;
    }

    // se(v).
    int32_t ReadExpGolombSE() { return SignedCode(ReadExpGolombUE()); }

    // The value of se(v) whose ue(v) codeNum is `code` (H.264 9.1.1).
    static int32_t SignedCode(uint32_t code) {
        const auto magnitude = static_cast<int32_t>((code + 1) >> 1);
        return (code & 1) != 0 ? magnitude : -magnitude;
    }

    // For header fields: false, with `value` untouched, when the code is out of range.
    bool ReadExpGolombUEUpTo(int max, int& value) { return Accept(ReadExpGolombUE(), 0, max, value); }
    bool ReadExpGolombSEWithin(int min, int max, int& value) { return Accept(ReadExpGolombSE(), min, max, value); }

    bool MoreRBSPData() const { return position_ < stopBit_; }
    bool IsByteAligned() const { return (position_ & 7) == 0; }
    void AlignToByte() { position_ = (position_ + 7) & ~size_t{7}; }

    // Whether the stop bit, or anything after it, has been read as data.
    bool Overran() const { return position_ > stopBit_; }

    // The bytes from the first to the one that holds the rbsp_stop_one_bit, whatever has been read.
    std::span<const uint8_t> DataBytes() const { return {data_, std::min(size_, stopBit_ / 8 + 1)}; }

    // The bytes from the one that holds the next bit to the end of the RBSP; the padding follows them.
    std::span<const uint8_t> RemainingBytes() const {
        const size_t consumed = std::min(position_ >> 3, size_);
        return {data_ + consumed, size_ - consumed};
    }

private:
    static constexpr int kMaxShortPrefix = 28;  // the whole code lies within one Peek64
    static constexpr int kMaxPrefix = 31;

    static bool Accept(int64_t code, int min, int max, int& value) {
        if (code < min || code > max) return false;
        value = static_cast<int>(code);
        return true;
    }

    uint32_t ReadLongExpGolomb(int zeros) {
        if (zeros > kMaxPrefix) {
            position_ = 8 * size_ + 1;
            return 0;
        }
        position_ += zeros;
        return ReadBits(zeros + 1) - 1;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t position_ = 0;  // in bits
    size_t stopBit_ = 0;
};

}  // namespace decoder
