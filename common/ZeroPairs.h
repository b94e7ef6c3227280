// Where two zero bytes follow each other: the start of every start code and of every emulation prevention sequence.
//
// In coded data such a pair is rare, far rarer than any one byte value, so a scan for the pairs passes over almost all
// of a unit without stopping.
#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace h264 {

// The first position from `from` on where `bytes` holds two zeros, or the size of `bytes`.
inline size_t FindZeroPair(std::span<const uint8_t> bytes, size_t from) {
    constexpr size_t kBlock = sizeof(__m128i);
    const uint8_t* const data = bytes.data();
    const size_t size = bytes.size();
    const auto zeros = [zero = _mm_setzero_si128()](const uint8_t* at) {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), zero)));
    };
    size_t at = from;
    // Each block is compared with the one a byte on, so that a pair across its end is found as well.
    for (; at + kBlock < size; at += kBlock)
        if (const unsigned pairs = zeros(data + at) & zeros(data + at + 1)) return at + std::countr_zero(pairs);
    for (; at + 1 < size; ++at)
        if (data[at] == 0 && data[at + 1] == 0) return at;
    return size;
}

}  // namespace h264
