// Asks for the memory that the macroblock rows below will need, a share of it with each macroblock.
//
// Large pictures do not stay in the cache from one to the next, and the many short rows of a block defeat the
// processor's own prefetching. Vectors are mostly short, so a sweep through the likeliest references catches most
// misses. What the macroblock at hand needs besides goes along, a few macroblocks ahead in its own row: the samples
// of the picture being decoded, its motion record, and in B slices the co-located record that direct prediction reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Decoder/macroblock/SliceParameters.h"

namespace decoder {

class Prefetcher {
public:
    explicit Prefetcher(const SliceParameters& slice);

    // Past the end of a row, the share comes from the start of the next.
    void Advance(int mb_x, int mb_y) const {
        int x = mb_x + kColumnsAhead;
        int y = mb_y;
        if (x >= width_) {
            x -= width_;
            ++y;
        }
        if (y < rowsServed_) FetchOwnShare(x, y);
        if (y + kRowsAhead < rowsServed_) FetchReferenceShare(x, y + kRowsAhead);
    }

private:
    // References: the row below, a few macroblocks on, so that what a macroblock's lowest blocks reach below it has
    // been asked for before they are predicted. Two rows' worth of a 1080p picture outgrow a second level of 512 KiB
    // before they are read, and asking that far ahead decoded slower. The picture being decoded and the motion records
    // are asked for in the row at hand, since a row ahead they took second-level room from the references for a row's
    // time.
    static constexpr int kRowsAhead = 1;
    static constexpr int kColumnsAhead = 4;
    static constexpr int kMaxPictures = 3;

    void FetchOwnShare(int mb_x, int mb_y) const;
    void FetchReferenceShare(int mb_x, int mb_y) const;

    int rowsServed_ = 0;
    int width_;
    ptrdiff_t lumaStride_;
    // The picture being decoded and the first of each list.
    int pictureCount_ = 0;
    std::array<std::array<const uint8_t*, 3>, kMaxPictures> pictures_{};
    const DECODER_MB_MOTION_STRUCTURE* motion_;
    // The co-located record of a macroblock lies at its own address here, or beside it under a pair of field
    // macroblocks. Null outside B slices, and where the current and the co-located picture are not both frames or
    // both fields.
    const DECODER_MB_MOTION_STRUCTURE* colocated_ = nullptr;
};

}  // namespace decoder
