/*
 * Requests cache lines a few macroblocks to the right of the current one, in the source, the
 * reconstruction, the first reference of each list in use, and the macroblock records. Since one
 * line serves several macroblocks, each call asks for only a part of the sample rows, and
 * consecutive macroblocks cover the rest. A prefetch does not fault on an invalid address, which
 * allows positions beyond the edge of a plane.
 */
#include "H264VidEncode/src/macroblock/Prefetch.h"

#include <cstddef>

namespace encoder {
namespace {

constexpr int kCacheLine = 64;

// The address may lie outside every object, where no pointer may point.
void prefetch(const void* base, ptrdiff_t offset) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset));
}

// A cache line spans several macroblocks, which take turns at its rows. `x` and `y` are where this macroblock reads.
template <int Width, int Rows>
void prefetch_rows(const MB_WORK_RECORD& work, const uint8_t* plane, ptrdiff_t stride, int x, int y) {
    constexpr int kTurns = kCacheLine / Width;
    // Luma has 4 turns: the macroblock at mb_pix_x 32 has turn 2 and asks for its rows 2, 6, 10
    // and 14, 80 bytes further right. Chroma has 8 turns.
    const int turn = work.mb_pix_x / kMbSize % kTurns;
    const ptrdiff_t first = (y + turn) * stride + x + kCacheLine + Width;
    for (int row = 0; row < Rows; row += kTurns) prefetch(plane, first + row * stride);
}

template <class Sample>
void prefetch_picture(const MB_WORK_RECORD& work, const FramePlanes<Sample>& picture) {
    const int x = work.mb_pix_x, y = work.mb_pix_y;
    prefetch_rows<kMbSize, kMbSize>(work, picture.y, picture.luma_stride, x, y);
    for (const uint8_t* plane : {picture.cb, picture.cr})
        prefetch_rows<kChromaMbSize, kChromaMbSize>(work, plane, picture.chroma_stride, x / 2, y / 2);
}

// The search will probably end up near the vector of the macroblock to the left.
void prefetch_reference(const MB_WORK_RECORD& work, int list) {
    constexpr int kSlack = 2;
    const MACROBLOCK_RECORD* left = work.neighbour_mbs[kSlotLeft];
    const MotionVector mv = left ? left->mv[list][0] : MotionVector{};
    const int x = work.mb_pix_x + mv.x / 4, y = work.mb_plane_y + mv.y / 4;
    const REF_LIST_ENTRY& reference = work.reference(list, 0);
    // The rows run from 2 above the predicted block to 2 below it, to allow for a slightly
    // different vector.
    for (const uint8_t* plane : reference.luma)
        prefetch_rows<kMbSize, kMbSize + 2 * kSlack>(work, plane, reference.luma_stride, x, y - kSlack);
    for (const uint8_t* plane : {reference.cb, reference.cr})
        prefetch_rows<kChromaMbSize, kChromaMbSize>(work, plane, reference.chroma_stride, x / 2, y / 2);
}

}  // namespace

void prefetch_ahead(const SLICE_CONTEXT& slice, const MB_WORK_RECORD& work, const PICTURE_CODER& coder) {
    prefetch_picture(work, coder.picture.source);
    prefetch_picture(work, coder.picture.recon);
    if (slice.slice_type != SliceType::I) prefetch_reference(work, 0);
    if (slice.slice_type == SliceType::B) prefetch_reference(work, 1);

    const auto prefetch_next_record = [](const MACROBLOCK_RECORD* mb) {
        // The extra line in the bound makes sure that the start of searched_16x16 is reached
        // wherever the record begins in a cache line: if the member lay at 100, the requests would
        // go to 0, 64 and 128.
        for (size_t offset = 0; offset < offsetof(MACROBLOCK_RECORD, searched_16x16) + kCacheLine; offset += kCacheLine)
            prefetch(mb, sizeof(MACROBLOCK_RECORD) + offset);
    };
    prefetch_next_record(work.cur_mb);
    if (work.neighbour_mbs[kSlotAboveRight]) prefetch_next_record(work.neighbour_mbs[kSlotAboveRight]);
}

}  // namespace encoder
