// Area averaging where every footprint is a block of whole pixels. Integer sums are exact at any block size.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "rescale/kernels/SumRow.h"

namespace rescale {

// A block size of 0 is taken from the arguments.
template <class Sample, int kChannels, int kBlockWidth = 0, int kBlockHeight = 0>
void SuperSampleInteger(const SuperSampleArgs& args) {
    using Sum = std::conditional_t<std::is_integral_v<Sample>, int64_t, float>;
    // The work buffer has no room for a row of 64-bit sums, so the window is crossed in strips.
    constexpr int kStripPixels = 256;
    // The strip bounds memory, not block size: four channels of 64-bit sums take 256 * 4 * 8 =
    // 8192 bytes of stack.
    Sum strip[kStripPixels * kChannels];

    // A non-zero template argument makes the block size a compile-time constant. It must equal the
    // size in the arguments, because the window's length was computed from that.
    const int blockWidth = kBlockWidth ? kBlockWidth : args.columns.BlockSize();
    const int blockHeight = kBlockHeight ? kBlockHeight : args.rows.BlockSize();
    for (int y = 0; y < args.rows.count; ++y) {
        const auto addRows = [&](const auto& sums) {
            // Blocks do not overlap, so the source rows follow from y alone and no stepper is
            // needed: at a height of 4, destination row 2 adds rows 8 to 11 of the window. This
            // repeats for each strip loaded.
            for (int row = 0; row < blockHeight; ++row) sums.AddRow(args.rows.first + y * blockHeight + row, Whole{});
        };
        WindowSums<Sample, Sum, kChannels, decltype(addRows)> sums(args.plane, args.columns, strip, kStripPixels,
                                                                   addRows);
        Sample* dst = args.plane.DstRow<Sample>(y);
        // The partial block and its column count outlive a strip, since a block may straddle two.
        // At a width of 3, a strip of 256 columns holds 85 blocks and one column more, and the
        // next strip supplies the other two.
        std::array<Sum, kChannels> block{};
        int columnsInBlock = 0;
        for (int column = 0; column < args.columns.length;) {
            // Each request starts right after the previous run, so it loads a new one: 600 columns
            // are crossed in runs of 256, 256 and 88.
            const std::span<const Sum> run = sums.RunFrom(column);
            column += static_cast<int>(run.size() / kChannels);
            for (const Sum* pixel = run.data(); pixel < run.data() + run.size(); pixel += kChannels) {
                for (int channel = 0; channel < kChannels; ++channel) block[channel] += pixel[channel];
                // The window is a whole number of blocks long, so its last column completes the
                // last block and nothing is left over.
                if (++columnsInBlock < blockWidth) continue;
                for (int channel = 0; channel < kChannels; ++channel)
                    dst[channel] = StoreMean<Sample>(block[channel] * args.areaFactor);
                dst += args.plane.pixelStep;
                block = {};
                columnsInBlock = 0;
            }
        }
    }
}

// The heights must stay in the order that SuperSampleFactorIndex numbers them: 2, 4, 8, 16.
template <int kBlockWidth>
inline constexpr std::array<SuperSampleDriver, 4> kFloatKernelsOfWidth = {
    SuperSampleInteger<float, 1, kBlockWidth, 2>, SuperSampleInteger<float, 1, kBlockWidth, 4>,
    SuperSampleInteger<float, 1, kBlockWidth, 8>, SuperSampleInteger<float, 1, kBlockWidth, 16>};

// By `SuperSampleFactorIndex` of the block's width, then of its height.
inline constexpr std::array SuperSampleKernelTable = {kFloatKernelsOfWidth<2>, kFloatKernelsOfWidth<4>,
                                                      kFloatKernelsOfWidth<8>, kFloatKernelsOfWidth<16>};

// -1 for a block size without kernels of its own.
constexpr int SuperSampleFactorIndex(int blockSize) {
    // The shift binds before the comparison, so the sizes tried are 2, 4, 8 and 16: a block size
    // of 8 gives 2, while 3 or 32 gives -1.
    for (int index = 0; index < 4; ++index)
        if (blockSize == 2 << index) return index;
    return -1;
}

// Both sides need a size from the table. A block 4 wide and 16 high runs entry [1][3], while one 6
// wide falls back to the kernel that reads its size from the arguments.
inline void SuperSampleF32C1Integer(const SuperSampleArgs& args) {
    const int widthIndex = SuperSampleFactorIndex(args.columns.BlockSize());
    const int heightIndex = SuperSampleFactorIndex(args.rows.BlockSize());
    if (widthIndex < 0 || heightIndex < 0) return SuperSampleInteger<float, 1>(args);
    SuperSampleKernelTable[widthIndex][heightIndex](args);
}

// The table holds single-channel float kernels only, so these and the ones below read their block
// size at run time.
inline constexpr auto SuperSampleU8C1Integer = SuperSampleInteger<uint8_t, 1>;
inline constexpr auto SuperSampleU16C1Integer = SuperSampleInteger<uint16_t, 1>;
inline constexpr auto SuperSampleS16C1Integer = SuperSampleInteger<int16_t, 1>;

inline constexpr auto SuperSampleU8C3Integer = SuperSampleInteger<uint8_t, 3>;
inline constexpr auto SuperSampleU16C3Integer = SuperSampleInteger<uint16_t, 3>;
inline constexpr auto SuperSampleF32C3Integer = SuperSampleInteger<float, 3>;
inline constexpr auto SuperSampleS16C3Integer = SuperSampleInteger<int16_t, 3>;

inline constexpr auto SuperSampleU8C4Integer = SuperSampleInteger<uint8_t, 4>;
inline constexpr auto SuperSampleU16C4Integer = SuperSampleInteger<uint16_t, 4>;
inline constexpr auto SuperSampleF32C4Integer = SuperSampleInteger<float, 4>;
inline constexpr auto SuperSampleS16C4Integer = SuperSampleInteger<int16_t, 4>;

}  // namespace rescale
