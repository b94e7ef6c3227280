// The one-dimensional inverse transforms (H.264 8.5.12.2, 8.5.13.2), for numbers and for vectors of numbers alike.
#pragma once

#include <array>

namespace decoder {

template <typename T>
[[gnu::always_inline]] inline std::array<T, 4> InverseTransform(const std::array<T, 4>& d) {
    const T e0 = d[0] + d[2];
    const T e1 = d[0] - d[2];
    const T e2 = (d[1] >> 1) - d[3];
    const T e3 = d[1] + (d[3] >> 1);
    return {e0 + e3, e1 + e2, e1 - e2, e0 - e3};
}

// The even inputs go through the 4-point transform.
template <typename T>
[[gnu::always_inline]] inline std::array<T, 8> InverseTransform(const std::array<T, 8>& d) {
    const std::array<T, 4> even = InverseTransform(std::array<T, 4>{d[0], d[2], d[4], d[6]});
    const T e1 = d[5] - d[3] - d[7] - (d[7] >> 1);
    const T e3 = d[1] + d[7] - d[3] - (d[3] >> 1);
    const T e5 = d[7] - d[1] + d[5] + (d[5] >> 1);
    const T e7 = d[3] + d[5] + d[1] + (d[1] >> 1);
    const T f1 = e1 + (e7 >> 2);
    const T f3 = e3 + (e5 >> 2);
    const T f5 = (e3 >> 2) - e5;
    const T f7 = e7 - (e1 >> 2);
    return {even[0] + f7, even[1] + f5, even[2] + f3, even[3] + f1,
            even[3] - f1, even[2] - f3, even[1] - f5, even[0] - f7};
}

// A level times its LevelScale entry is 2^ScaleShift times too large at qP / 6 = 0.
constexpr int ScaleShift(int blockSize) { return blockSize == 4 ? 4 : 6; }

}  // namespace decoder
