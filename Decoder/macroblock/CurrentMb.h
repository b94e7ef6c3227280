// The macroblock being parsed, as the entropy readers and the predictors share it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Decoder/macroblock/Macroblock.h"
#include "Decoder/macroblock/Neighbours.h"

namespace decoder {

// A rectangle of 4x4 blocks. Its size is part of the type, so that loops over it disappear.
template <int kWidth, int kHeight>
struct Partition {
    int x = 0;
    int y = 0;

    // Sets its entries of an array that holds the macroblock's blocks in raster order.
    template <typename T>
    void Fill(T* blocks, T value) const {
        using Word = std::conditional_t<sizeof(T) == sizeof(uint32_t), uint32_t, uint16_t>;
        Word row[kWidth];
        std::fill_n(row, kWidth, std::bit_cast<Word>(value));
        for (int i = 0; i < kHeight; ++i) std::memcpy(blocks + RasterBlock(x, y + i), row, sizeof row);
    }
};
using WholeMb = Partition<4, 4>;
using Quadrant = Partition<2, 2>;

constexpr Quadrant QuadrantPartition(int quadrant) { return {QuadrantColumn(quadrant), QuadrantRow(quadrant)}; }

struct CurrentMb {
    explicit CurrentMb(const SliceParameters& slice_) : slice(slice_) {}

    const SliceParameters& slice;
    Neighbours neighbours{};
    bool mb_field_decoding_flag = false;
    DECODER_MB_CONTEXT* context = nullptr;
    DECODER_MB_MOTION_STRUCTURE* motion = nullptr;
    const ReferenceLists* references = nullptr;  // Those of the macroblock's structure.
    int mb_qp_delta = 0;
    int prev_mb_qp_delta = 0;
    Macroblock mb{};

    // `ref_idx` is below the list's count.
    template <int kWidth, int kHeight>
    void SetReference(int list, Partition<kWidth, kHeight> partition, int ref_idx) {
        // Held apart from the members, so that the byte stores do not make the compiler load them again.
        int8_t* const indices = context->ref_idx[list];
        DECODER_MB_MOTION_STRUCTURE& record = *motion;
        const int32_t picture_id = references->entries[list][ref_idx].picture_id;
        unsigned quadrants = 0;
        for (int y = 0; y < kHeight; y += 2) {
            for (int x = 0; x < kWidth; x += 2) {
                const int quadrant = QuadrantAt(partition.x + x, partition.y + y);
                indices[quadrant] = static_cast<int8_t>(ref_idx);
                record.ref_pic_id[list][quadrant] = picture_id;
                quadrants |= 1U << quadrant;
            }
        }
        record.ref0_mask |= ref_idx == 0 ? quadrants << 4 * list : 0;
    }
};

}  // namespace decoder
