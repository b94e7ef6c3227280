// The one-dimensional transforms, in place. `T` is an integer or a vector of integers, so that the plain and the vector
// kernels share one arithmetic.
#pragma once

#include <array>
#include <cstddef>

namespace encoder {

// The outputs come in order of rising sign changes: {1, 2, 3, 4} gives {10, -4, 0, -2}. Nothing is
// scaled, so a second pass returns four times the input.
template <class T>
inline void hadamard_butterfly(std::array<T, 4>& v) {
    const T s03 = v[0] + v[3], s12 = v[1] + v[2], d03 = v[0] - v[3], d12 = v[1] - v[2];
    v = {s03 + s12, d03 + d12, s03 - s12, d03 - d12};
}

// The outputs are in no particular order of frequency.
template <class T>
inline void hadamard_butterfly(std::array<T, 8>& v) {
    // Inputs four apart are combined first, which leaves two independent 4-point transforms for
    // the other overload.
    std::array<T, 4> sums = {v[0] + v[4], v[1] + v[5], v[2] + v[6], v[3] + v[7]};
    std::array<T, 4> differences = {v[0] - v[4], v[1] - v[5], v[2] - v[6], v[3] - v[7]};
    hadamard_butterfly(sums);
    hadamard_butterfly(differences);
    v = {sums[0], sums[1], sums[2], sums[3], differences[0], differences[1], differences[2], differences[3]};
}

// The factors of two are made by adding twice: {1, 2, 3, 4} gives {10, -7, 0, -1}. The rows of
// this transform differ in norm, which quantization has to make up for.
template <class T>
inline void forward_butterfly(std::array<T, 4>& v) {
    const T s03 = v[0] + v[3], s12 = v[1] + v[2], d03 = v[0] - v[3], d12 = v[1] - v[2];
    v = {s03 + s12, d03 + d03 + d12, s03 - s12, d03 - d12 - d12};
}

// Sums of mirrored inputs feed the even outputs, differences the odd ones. Eight ones give 8
// followed by zeros. The shifts drop low bits, so regrouping the terms can change the result.
template <class T>
inline void forward_butterfly(std::array<T, 8>& v) {
    const T s07 = v[0] + v[7], s16 = v[1] + v[6], s25 = v[2] + v[5], s34 = v[3] + v[4];
    const T d07 = v[0] - v[7], d16 = v[1] - v[6], d25 = v[2] - v[5], d34 = v[3] - v[4];
    const T a0 = s07 + s34, a1 = s16 + s25, a2 = s07 - s34, a3 = s16 - s25;
    const T a4 = d16 + d25 + (d07 + (d07 >> 1));
    const T a5 = d07 - d34 - (d25 + (d25 >> 1));
    const T a6 = d07 + d34 - (d16 + (d16 >> 1));
    const T a7 = d16 - d25 + (d34 + (d34 >> 1));
    v = {a0 + a1, a4 + (a7 >> 2), a2 + (a3 >> 1), a5 + (a6 >> 2),
         a0 - a1, a6 - (a5 >> 2), (a2 >> 1) - a3, (a4 >> 2) - a7};
}

// H.264 8.5.12.2.
template <class T>
inline void inverse_butterfly(std::array<T, 4>& v) {
    // The halvings round down before the additions. A decoder does the same, and any other
    // rounding would make the reconstruction drift from its own. No final scaling happens here:
    // {64, 0, 0, 0} gives four times 64.
    const T e0 = v[0] + v[2], e1 = v[0] - v[2], e2 = (v[1] >> 1) - v[3], e3 = v[1] + (v[3] >> 1);
    v = {e0 + e3, e1 + e2, e1 - e2, e0 - e3};
}

// H.264 8.5.13.2.
template <class T>
inline void inverse_butterfly(std::array<T, 8>& v) {
    // Even inputs go through e0 to e6 as in the 4-point case, odd ones through e1 to e7. The last
    // step adds and subtracts the two halves, mirrored about the middle.
    const T e0 = v[0] + v[4], e2 = v[0] - v[4], e4 = (v[2] >> 1) - v[6], e6 = v[2] + (v[6] >> 1);
    const T e1 = v[5] - v[3] - v[7] - (v[7] >> 1);
    const T e3 = v[1] + v[7] - v[3] - (v[3] >> 1);
    const T e5 = v[7] - v[1] + v[5] + (v[5] >> 1);
    const T e7 = v[3] + v[5] + v[1] + (v[1] >> 1);
    const T f0 = e0 + e6, f2 = e2 + e4, f4 = e2 - e4, f6 = e0 - e6;
    const T f1 = e1 + (e7 >> 2), f3 = e3 + (e5 >> 2), f5 = (e3 >> 2) - e5, f7 = e7 - (e1 >> 2);
    v = {f0 + f7, f2 + f5, f4 + f3, f6 + f1, f6 - f1, f4 - f3, f2 - f5, f0 - f7};
}

// A block of the plain kernels, by [row][column].
template <size_t N>
using Matrix = std::array<std::array<int, N>, N>;

template <size_t N>
using Butterfly = void (*)(std::array<int, N>&);

template <size_t N>
inline void transform_rows(Matrix<N>& block, Butterfly<N> butterfly) {
    for (auto& row : block) butterfly(row);
}

template <size_t N>
inline void transform_columns(Matrix<N>& block, Butterfly<N> butterfly) {
    // A column is not contiguous in a row-major block, so it is copied out and back.
    for (size_t x = 0; x < N; ++x) {
        std::array<int, N> column;
        for (size_t y = 0; y < N; ++y) column[y] = block[y][x];
        butterfly(column);
        for (size_t y = 0; y < N; ++y) block[y][x] = column[y];
    }
}

template <size_t N>
inline void hadamard_2d(Matrix<N>& block) {
    // The explicit N fixes the pointer type, which selects the 4-point or 8-point overload.
    transform_rows<N>(block, hadamard_butterfly<int>);
    transform_columns<N>(block, hadamard_butterfly<int>);
}

}  // namespace encoder
