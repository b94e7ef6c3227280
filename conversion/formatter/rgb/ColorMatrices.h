// The fixed-point matrices between RGB and YCbCr.
//
// RGB is studio range here, like the luma: black is 16 and white 235. Luma therefore passes with gain 1, and only the
// chroma is scaled, by the ratio of its excursion (224) to the luma's (219).
#pragma once

#include <array>
#include <cstdint>

namespace conversion {

inline constexpr int kMatrixBits = 14;
inline constexpr int kMatrixHalf = 1 << (kMatrixBits - 1);

// The shares of red and blue in the luma, which define a colour standard.
struct LumaShares {
    double red, blue;
    constexpr double Green() const { return 1 - red - blue; }
};
inline constexpr LumaShares kRec601Shares{0.299, 0.114};
inline constexpr LumaShares kRec709Shares{0.2126, 0.0722};
inline constexpr double kChromaGain = 224.0 / 219.0;

constexpr int MatrixWeight(double value) {
    const auto magnitude = static_cast<int>((value < 0 ? -value : value) * (2 << kMatrixBits) + 1) / 2;
    return value < 0 ? -magnitude : magnitude;
}

// RGB to YCbCr, Q14. The luma weights sum to 1 and the chroma weights to 0, so that grey stays exactly grey.
struct ForwardMatrix {
    struct Row {
        int red, green, blue;
        // Rounded to the scale of the arguments. Chroma comes out centred on 0.
        constexpr int Apply(int r, int g, int b) const {
            return (red * r + green * g + blue * b + kMatrixHalf) >> kMatrixBits;
        }
    };
    Row luma, cb, cr;
};

constexpr ForwardMatrix MakeForwardMatrix(LumaShares k) {
    const auto row = [](double gain, double red, double green, double blue) {
        return ForwardMatrix::Row{MatrixWeight(gain * red), MatrixWeight(gain * green), MatrixWeight(gain * blue)};
    };
    return {row(1, k.red, k.Green(), k.blue), row(kChromaGain / (2 * (1 - k.blue)), -k.red, -k.Green(), 1 - k.blue),
            row(kChromaGain / (2 * (1 - k.red)), 1 - k.red, -k.Green(), -k.blue)};
}
inline constexpr ForwardMatrix kForwardRec601 = MakeForwardMatrix(kRec601Shares);
inline constexpr ForwardMatrix kForwardRec709 = MakeForwardMatrix(kRec709Shares);

constexpr const ForwardMatrix& RgbToYCbCrMatrix(bool rec601) { return rec601 ? kForwardRec601 : kForwardRec709; }

// YCbCr to RGB: what the chroma adds to the luma for red and blue, and takes from it for green.
struct InverseMatrix {
    int redFromCr, greenFromCb, greenFromCr, blueFromCb;

    template <typename Function>
    constexpr InverseMatrix Transformed(Function f) const {
        return {f(redFromCr), f(greenFromCb), f(greenFromCr), f(blueFromCb)};
    }
};

// Q14.
constexpr InverseMatrix MakeInverseMatrix(LumaShares k) {
    const double red = 2 * (1 - k.red) / kChromaGain;
    const double blue = 2 * (1 - k.blue) / kChromaGain;
    return {MatrixWeight(red), MatrixWeight(blue * k.blue / k.Green()), MatrixWeight(red * k.red / k.Green()),
            MatrixWeight(blue)};
}
inline constexpr InverseMatrix kInverseRec601 = MakeInverseMatrix(kRec601Shares);
inline constexpr InverseMatrix kInverseRec709 = MakeInverseMatrix(kRec709Shares);

constexpr const InverseMatrix& YCbCrToRgbMatrix(bool rec601) { return rec601 ? kInverseRec601 : kInverseRec709; }

// The matrices of the interleaved-chroma paths, by `matrixIndex`. Rows 1 and 8 are the two above. The others follow
// the matrix_coefficients codes of H.264 Table E-5 and expand the chroma to full range.
using MatrixTable = std::array<InverseMatrix, 9>;

inline constexpr MatrixTable ColorMatrixQ16 = [] {
    constexpr InverseMatrix kRec709{117504, 13954, 34903, 138453};
    constexpr InverseMatrix kRec601{104597, 25675, 53279, 132201};
    constexpr InverseMatrix kFcc{104448, 24759, 53109, 132798};
    constexpr InverseMatrix kSmpte240{117579, 16907, 35559, 136230};
    const auto studio = [](const InverseMatrix& q14) { return q14.Transformed([](int weight) { return weight * 4; }); };
    return MatrixTable{kRec709,   studio(kInverseRec709), kRec601, kRec601, kFcc, kRec601, kRec601,
                       kSmpte240, studio(kInverseRec601)};
}();

inline constexpr MatrixTable ColorMatrixQ13 = [] {
    MatrixTable table = ColorMatrixQ16;
    for (InverseMatrix& row : table) row = row.Transformed([](int weight) { return weight / 8; });
    return table;
}();

// The 16-bit and 10_6 rasters have the green weights of the FCC row in rows 3 and 6, and those of Rec. 601 in row 4.
inline constexpr MatrixTable kMixedGreenMatrixQ13 = [] {
    MatrixTable table = ColorMatrixQ13;
    const auto takeGreen = [&](int row, int from) {
        table[row].greenFromCb = ColorMatrixQ13[from].greenFromCb;
        table[row].greenFromCr = ColorMatrixQ13[from].greenFromCr;
    };
    takeGreen(3, 4);
    takeGreen(4, 3);
    takeGreen(6, 4);
    return table;
}();

}  // namespace conversion
