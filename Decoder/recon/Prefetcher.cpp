#include "Decoder/recon/Prefetcher.h"

#include "Decoder/macroblock/MbPosition.h"

namespace decoder {
namespace {

constexpr size_t kCacheLine = 64;
constexpr int kLumaMbsPerLine = kCacheLine / kMbSize;
constexpr int kChromaMbsPerLine = kCacheLine / kChromaMbSize;

// Pictures up to this size are served well enough by the cache.
constexpr int kSmallPictureMbs = 600;

// Into the second level: the first is too small to hold two rows of macroblocks.
void Fetch(const void* address) { __builtin_prefetch(address, 0, 2); }

// Every line of the record, which need not start one.
void FetchRecord(const DECODER_MB_MOTION_STRUCTURE* record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    for (size_t offset = 0; offset < sizeof *record; offset += kCacheLine) Fetch(bytes + offset);
    Fetch(bytes + sizeof *record - 1);
}

// The macroblocks that lie side by side in a cache line share its rows out among themselves: a macroblock asks for
// the rows of its turn, from these offsets on.
struct Share {
    static constexpr int kLumaRows = kMbSize / kLumaMbsPerLine;

    Share(int mb_x, int mb_y, ptrdiff_t lumaStride) {
        const int lumaTurn = static_cast<unsigned>(mb_x) % kLumaMbsPerLine;
        const int chromaTurn = static_cast<unsigned>(mb_x) % kChromaMbsPerLine;
        luma = (kMbSize * mb_y + kLumaRows * lumaTurn) * lumaStride + kMbSize * mb_x;
        chroma = (kChromaMbSize * mb_y + chromaTurn) * (lumaStride >> 1) + kChromaMbSize * mb_x;
    }

    ptrdiff_t luma;
    ptrdiff_t chroma;
};

// Inlined into its callers by force: the compiler drops a call of a function that only prefetches, as it sees nothing
// that the call does.
[[gnu::always_inline]] inline void FetchPicture(const std::array<const uint8_t*, 3>& planes, const Share& share,
                                                ptrdiff_t lumaStride) {
    for (int row = 0; row < Share::kLumaRows; ++row) Fetch(planes[0] + share.luma + row * lumaStride);
    Fetch(planes[1] + share.chroma);
    Fetch(planes[2] + share.chroma);
}

}  // namespace

Prefetcher::Prefetcher(const SliceParameters& slice)
    : width_(slice.picture.PicWidthInMbs),
      lumaStride_(MbPosition(slice.picture, 0, 0, false).Stride(slice.picture.LumaWidth())),
      motion_(slice.picture.Motion()) {
    const CodedPicture& picture = slice.picture;
    if (picture.native_records || !picture.has_chroma || picture.MbCount() <= kSmallPictureMbs) return;
    rowsServed_ = picture.PicHeightInMbs();

    const SampleArea own = MacroblockSamples(picture, MbPosition(picture, 0, 0, false));
    pictures_[pictureCount_++] = {own.luma, own.cb, own.cr};
    const ReferenceLists& lists = slice.reconstruction.references[picture.structure];
    if (slice.slice_type != SliceType::I) pictures_[pictureCount_++] = lists.entries[0][0].planes;
    if (slice.slice_type == SliceType::B) {
        pictures_[pictureCount_++] = lists.entries[1][0].planes;
        if (picture.IsField() == slice.colocated.coded_as_fields) {
            const bool secondHalf = picture.IsField() && slice.colocated.entry_is_bottom_field;
            colocated_ = slice.colocated.frame_motion + (secondHalf ? picture.MbCount() : 0);
        }
    }
}

void Prefetcher::FetchOwnShare(int mb_x, int mb_y) const {
    FetchPicture(pictures_[0], Share(mb_x, mb_y, lumaStride_), lumaStride_);
    const int address = mb_y * width_ + mb_x;
    FetchRecord(motion_ + address);
    if (colocated_) FetchRecord(colocated_ + address);
}

void Prefetcher::FetchReferenceShare(int mb_x, int mb_y) const {
    const Share share(mb_x, mb_y, lumaStride_);
    for (int i = 1; i < pictureCount_; ++i) FetchPicture(pictures_[i], share, lumaStride_);
}

}  // namespace decoder
