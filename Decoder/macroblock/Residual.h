// The order of the blocks in residual() (H.264 7.3.5.3), and the coefficient counts by which both entropy coders adapt.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "Decoder/macroblock/CurrentMb.h"
#include "common/ErrorCodes.h"
#include "common/H264Tables.h"

namespace decoder {

// ctxBlockCat.
enum BlockCategory { kLumaDc, kLumaAc, kLuma4x4, kChromaDc, kChromaAc, kLuma8x8 };

constexpr int MaxNumCoeff(BlockCategory category) { return std::array{16, 15, 16, 4, 15, 64}[category]; }

inline constexpr std::array<uint8_t, 4> kChromaDcScan = {0, 1, 2, 3};

// The raster position of each coded coefficient.
constexpr const uint8_t* InverseScan(BlockCategory category, bool field) {
    if (category == kChromaDc) return kChromaDcScan.data();
    if (category == kLuma8x8) return (field ? h264::kFieldScan8x8 : h264::kZigzagScan8x8).data();
    return (field ? h264::kFieldScan4x4 : h264::kZigzagScan4x4).data() + 16 - MaxNumCoeff(category);
}

// Unrolled, or GCC would pick a string instruction that is slow to start.
template <int kCount>
void ClearLevels(int16_t* levels) {
#pragma GCC unroll 16
    for (int i = 0; i < kCount; i += 8) _mm_store_si128(reinterpret_cast<__m128i*>(levels + i), _mm_setzero_si128());
}

// The counts of the macroblock's 4x4 blocks, laid out with a border of their neighbours' counts:
//
//     .  b  b  .  y  y  y  y        Y, B, R   luma, Cb and Cr blocks
//     b  B  B  y  Y  Y  Y  Y        y, b, r   their neighbours
//     b  B  B  y  Y  Y  Y  Y
//     .  r  r  y  Y  Y  Y  Y
//     r  R  R  y  Y  Y  Y  Y
//     r  R  R  .  .  .  .  .
class CoefficientCounts {
public:
    explicit CoefficientCounts(CurrentMb& current)
        : stored_(current.context->total_coeff), hasChromaAc_(current.mb.coded_block_pattern >= kCbpChromaAc) {
        // Without MBAFF the left edge is a column of one macroblock, at fixed places.
        if (current.neighbours.BesideIsPlain())
            LoadBorders<true>(current.neighbours);
        else
            LoadBorders<false>(current.neighbours);
    }

    CoefficientCounts(const CoefficientCounts&) = delete;
    CoefficientCounts& operator=(const CoefficientCounts&) = delete;

    // The macroblock's record, whose counts start at zero, takes them all at once when the residual has been read, so
    // that setting one is a single store. Without chroma AC blocks its chroma counts stay zero.
    ~CoefficientCounts() {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(stored_), LumaCounts());
        if (!hasChromaAc_) return;
        for (int block = kFirstChromaAcBlock; block < kFirstChromaAcBlock + 8; block += 2) StoreChromaRow(block);
    }

    // `kTotalCoeffUnavailable` where there is no such block.
    size_t Left(int block) const { return cells_[size_t{kPlaces[block].cell} - 1]; }
    size_t Above(int block) const { return cells_[size_t{kPlaces[block].cell} - kStride]; }

    // Blocks start at zero.
    void Set(int block, int count) { cells_[kPlaces[block].cell] = static_cast<uint8_t>(count); }

    // The bits of `Macroblock::coeff_mask` of the blocks whose count is set, an 8x8 block's four when one of them is.
    uint32_t CodedBlocks(bool transform_size_8x8_flag) const {
        // In block order the first half of each row of counts is followed by that of the next row.
        constexpr int kQuadrantOrder = _MM_SHUFFLE(3, 1, 2, 0);
        uint32_t coded =
            NonZero(_mm_shufflehi_epi16(_mm_shufflelo_epi16(LumaCounts(), kQuadrantOrder), kQuadrantOrder));
        if (transform_size_8x8_flag) {
            coded |= coded >> 1;
            coded |= coded >> 2;
            coded = (coded & 0x1111) * 0xF;
        }
        if (!hasChromaAc_) return coded;
        // A load from the column on the left holds a component's two rows of two behind the first cell of each half.
        const auto chroma = [this](int component) {
            const unsigned rows = NonZero(Load(kPlaces[ChromaAcBlock(component)].cell - 1));
            return (rows >> 1 & 0x3) | (rows >> 7 & 0xC);
        };
        return coded | (chroma(0) | chroma(1) << 4) << kFirstChromaAcBlock;
    }

private:
    static constexpr int kStride = 8;

    struct Place {
        uint8_t cell;
        uint8_t stored;  // Index into `total_coeff`.
    };
    static constexpr auto kPlaces = [] {
        std::array<Place, kCoefficientBlocks> places{};
        const auto place = [&](int block, int column, int row, int stored) {
            places[block] = {static_cast<uint8_t>(kStride * row + column), static_cast<uint8_t>(stored)};
        };
        for (int i = 0; i < kLumaBlocks; ++i) place(i, 4 + BlockColumn(i), 1 + BlockRow(i), kBlkIdxToRaster[i]);
        for (int i = 0; i < 8; ++i) place(kFirstChromaAcBlock + i, 1 + i % 2, 1 + i / 2 + i / 4, kLumaBlocks + i);
        return places;
    }();

    // In raster order, as the record holds them.
    __m128i LumaCounts() const {
        // The rows lie eight cells apart, so that two of them fill the halves of one load.
        const auto twoRows = [this](int block) {
            return _mm_shuffle_epi32(Load(kPlaces[block].cell), _MM_SHUFFLE(3, 1, 2, 0));
        };
        return _mm_unpacklo_epi64(twoRows(0), twoRows(8));
    }

    __m128i Load(int cell) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&cells_[cell])); }

    // Bit per byte.
    static unsigned NonZero(__m128i counts) {
        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(counts, _mm_setzero_si128()))) & 0xFFFF;
    }

    // A chroma component's row of two blocks from `block` on, which lies in raster order in both.
    void StoreChromaRow(int block) { std::memcpy(&stored_[kPlaces[block].stored], &cells_[kPlaces[block].cell], 2); }

    template <bool kPlainLeft>
    [[gnu::always_inline]] void LoadBorders(const Neighbours& neighbours) {
        LoadBorder<4, kPlainLeft>(neighbours, 0);
        if (!hasChromaAc_) return;
        LoadBorder<2, kPlainLeft>(neighbours, ChromaAcBlock(0));
        LoadBorder<2, kPlainLeft>(neighbours, ChromaAcBlock(1));
    }

    template <int kSize, bool kPlainLeft>
    [[gnu::always_inline]] void LoadBorder(const Neighbours& neighbours, int firstBlock) {
        constexpr int kLumaRows = 4 / kSize;
        const Place first = kPlaces[firstBlock];
        std::memcpy(&cells_[first.cell - kStride], &neighbours.above->total_coeff[first.stored + kSize * (kSize - 1)],
                    kSize);
        for (int y = 0; y < kSize; ++y) {
            const NeighbourRow left =
                kPlainLeft ? NeighbourRow{neighbours.left_pair[0], y * kLumaRows} : neighbours.Beside(y * kLumaRows);
            cells_[first.cell - 1 + kStride * y] =
                left.mb->total_coeff[first.stored + kSize * (left.row / kLumaRows) + kSize - 1];
        }
    }

    std::array<uint8_t, 6 * kStride> cells_{};
    uint8_t* stored_;
    bool hasChromaAc_;
};

// `blocks.Read<category>(block)` reads one block into the macroblock and returns 1 if it has levels, 0, or an error.
// A reader that marks the blocks with counts by `CoefficientCounts::CodedBlocks` returns 1 for DC blocks only.
template <BlockCategory kCategory, typename BlockReader>
[[gnu::always_inline]] inline int ReadBlocks(BlockReader& blocks, Macroblock& mb, int first, int count) {
    constexpr unsigned kBlockBits = kCategory == kLuma8x8 ? 0xF : 0x1;
#pragma GCC unroll 1
    for (int block = first; block < first + count; ++block) {
        const int result = blocks.template Read<kCategory>(block);
        if (result == 0) continue;
        if (result < 0) [[unlikely]]
            return result;
        mb.coeff_mask |= kBlockBits << block;
    }
    return kSuccessful;
}

template <BlockCategory kCategory, typename BlockReader>
[[gnu::always_inline]] inline int ReadLumaQuadrants(BlockReader& blocks, Macroblock& mb) {
    for (unsigned coded = mb.coded_block_pattern & kCbpLuma; coded != 0; coded &= coded - 1) {
        const int first = 4 * __builtin_ctz(coded);
        ClearLevels<64>(mb.Levels(first));
        if (int error = ReadBlocks<kCategory>(blocks, mb, first, kCategory == kLuma8x8 ? 1 : 4)) return error;
    }
    return kSuccessful;
}

template <typename BlockReader>
[[gnu::always_inline]] inline int ReadLumaResidual(BlockReader& blocks, Macroblock& mb) {
    if (mb.transform_size_8x8_flag) return ReadLumaQuadrants<kLuma8x8>(blocks, mb);
    if (mb.mb_kind != kMbIntra16x16) return ReadLumaQuadrants<kLuma4x4>(blocks, mb);
    ClearLevels<16>(mb.Levels(kLumaDcBlock));
    if (int error = ReadBlocks<kLumaDc>(blocks, mb, kLumaDcBlock, 1)) return error;
    return ReadLumaQuadrants<kLumaAc>(blocks, mb);
}

template <typename BlockReader>
[[gnu::always_inline]] inline int ReadResidualBlocks(BlockReader& blocks, Macroblock& mb) {
    if (int error = ReadLumaResidual(blocks, mb)) return error;
    if (mb.coded_block_pattern < kCbpChromaDc) return kSuccessful;
    ClearLevels<2 * 16>(mb.Levels(kFirstChromaDcBlock));
    if (int error = ReadBlocks<kChromaDc>(blocks, mb, kFirstChromaDcBlock, 2)) return error;
    if (mb.coded_block_pattern < kCbpChromaAc) return kSuccessful;
    ClearLevels<8 * 16>(mb.Levels(kFirstChromaAcBlock));
    return ReadBlocks<kChromaAc>(blocks, mb, kFirstChromaAcBlock, 8);
}

}  // namespace decoder
