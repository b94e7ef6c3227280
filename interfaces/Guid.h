// The 16-byte identifier of classes, interfaces, attributes and parameters, laid out as the host expects.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint32_t data4[2] = {};  // eight bytes in the order of their notation, as two little-endian words

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    // NOLINTNEXTLINE(modernize-use-nullptr): a false alarm on every defaulted ordering
    friend constexpr std::strong_ordering operator<=>(const Guid&, const Guid&) = default;
};
static_assert(sizeof(Guid) == 16);

inline constexpr Guid kNullGuid{};

// Reads "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper-case hexadecimal digits.
constexpr Guid ParseGuid(const char (&text)[37]) {
    const auto number = [&](size_t first, size_t digits) {
        uint32_t value = 0;
        for (size_t i = first; i < first + digits; ++i)
            value = value * 16 + static_cast<uint32_t>(text[i] <= '9' ? text[i] - '0' : text[i] - 'A' + 10);
        return value;
    };
    const auto bytes = [&](size_t a, size_t b, size_t c, size_t d) {
        return number(a, 2) | number(b, 2) << 8 | number(c, 2) << 16 | number(d, 2) << 24;
    };
    return {number(0, 8),
            static_cast<uint16_t>(number(9, 4)),
            static_cast<uint16_t>(number(14, 4)),
            {bytes(19, 21, 24, 26), bytes(28, 30, 32, 34)}};
}
