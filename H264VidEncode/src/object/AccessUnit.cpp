/*
 * Gathers coded units in buffers that are reused from picture to picture, then copies them into
 * output elements, either one unit alone or the whole series with a length before each unit. The
 * size of an element is worked out before anything is written, and the copying itself checks no
 * bounds, so the size sum and the writes after it must be changed together.
 */
#include "H264VidEncode/src/object/AccessUnit.h"

#include <algorithm>
#include <iterator>

#include "H264VidEncode/src/object/InputFrame.h"

namespace encoder {
namespace {

// Used both for the prefixes in the stream and for the length size that the configuration record
// announces, so the two agree.
constexpr int kUnitLengthBytes = 4;

// Writes the big-endian length of `unit`, then the unit.
template <typename Output>
Output WriteWithLength(std::span<const uint8_t> unit, int length_bytes, Output out) {
    // The highest byte goes first: a size of 0x1234 in four bytes becomes 00 00 12 34. Bits above
    // `length_bytes` bytes are dropped, so the unit's size must fit.
    for (int byte = length_bytes - 1; byte >= 0; --byte) *out++ = static_cast<uint8_t>(unit.size() >> (8 * byte));
    return std::copy(unit.begin(), unit.end(), out);
}

}  // namespace

// Clear() only resets the count, so a reused buffer still has its earlier contents. Growing the
// vector may move the buffers, which is what ends the life of an earlier reference.
NAL_UNIT_BUFFER& AccessUnit::Append() {
    if (count_ == buffers_.size()) buffers_.emplace_back();
    return buffers_[count_++];
}

size_t AccessUnit::ByteCount() const {
    size_t bytes = 0;
    for (const NAL_UNIT_BUFFER& unit : units()) bytes += unit.data.size();
    return bytes;
}

MacroblockCounts AccessUnit::CountMacroblocks() const {
    MacroblockCounts counts;
    for (const NAL_UNIT_BUFFER& unit : units()) {
        counts.inter += unit.statistics.inter_mbs;
        counts.intra += unit.statistics.intra_mbs;
        counts.skipped += unit.statistics.skipped_mbs;
        counts.direct += unit.statistics.direct_mbs;
        counts.field += unit.statistics.field_mbs;
    }
    return counts;
}

BufferElemPtr MakeUnitElement(const NAL_UNIT_BUFFER& unit, size_t reserve) {
    auto element = std::make_unique<CBufferElem>(reserve + unit.data.size());
    std::ranges::copy(unit.data, element->GetData().data() + reserve);
    return element;
}

BufferElemPtr MakeLengthPrefixedElement(const AccessUnit& access_unit, size_t reserve) {
    // With a reserve of 8 and units of 10 and 20 bytes this is 8 + 2 * 4 + 30 = 46.
    auto element = std::make_unique<CBufferElem>(reserve + kUnitLengthBytes * access_unit.units().size() +
                                                 access_unit.ByteCount());
    uint8_t* out = element->GetData().data() + reserve;
    for (const NAL_UNIT_BUFFER& unit : access_unit.units()) out = WriteWithLength(unit.data, kUnitLengthBytes, out);
    return element;
}

BufferElemPtr MakePictureElement(const FramePlanes<const uint8_t>& picture) {
    auto element = std::make_unique<CBufferElem>(PackedPictureSize(picture.luma_width, picture.luma_height));
    uint8_t* out = element->GetData().data();
    const auto pack = [&](const uint8_t* plane, ptrdiff_t stride, int width, int height) {
        // Copies only `width` samples of each row, which drops the stride's padding; `out` runs on
        // from plane to plane.
        for (int y = 0; y < height; ++y) out = std::copy_n(plane + y * stride, width, out);
    };
    pack(picture.y, picture.luma_stride, picture.luma_width, picture.luma_height);
    pack(picture.cb, picture.chroma_stride, picture.chroma_width, picture.chroma_height);
    pack(picture.cr, picture.chroma_stride, picture.chroma_width, picture.chroma_height);
    return element;
}

// The SPS must have at least four bytes, as its bytes 1 to 3 are read unchecked.
std::vector<uint8_t> MakeAvcConfigRecord(std::span<const uint8_t> sps, std::span<const uint8_t> pps) {
    constexpr uint8_t kVersion = 1;
    constexpr uint8_t kLengthSize = 0xFC | (kUnitLengthBytes - 1);  // reserved bits are ones
    constexpr uint8_t kOneSps = 0xE0 | 1;
    constexpr uint8_t kOnePps = 1;
    constexpr int kSetLengthBytes = 2;

    // After its header byte, the SPS begins with the profile, the constraint flags and the level.
    std::vector<uint8_t> record{kVersion, sps[1], sps[2], sps[3], kLengthSize, kOneSps};
    WriteWithLength(sps, kSetLengthBytes, std::back_inserter(record));
    record.push_back(kOnePps);
    WriteWithLength(pps, kSetLengthBytes, std::back_inserter(record));
    return record;
}

}  // namespace encoder
