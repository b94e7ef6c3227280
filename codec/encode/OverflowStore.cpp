/*
 * Queues coded units in one byte buffer, with the end of each complete picture in pictureEnds_.
 * Deliver copies whole pictures and Commit removes them.
 */
#include "codec/encode/OverflowStore.h"

#include <algorithm>

#include "common/ErrorCodes.h"

namespace codec {

void OverflowStore::AddUnit(ByteSpan unit) {
    size_t offset = 0;
    const std::optional<NalUnitSpan> parsed = FindNextNalUnit(unit, offset);
    // Room for the new end is reserved first, so that push_back cannot throw once the bytes are
    // in.
    pictureEnds_.reserve(pictureEnds_.size() + 1);
    bytes_.insert(bytes_.end(), unit.begin(), unit.end());
    if (parsed && parsed->IsSliceData()) pictureEnds_.push_back(bytes_.size());
}

int OverflowStore::Deliver(std::span<uint8_t> output, bool atEnd, size_t& produced) {
    delivered_ = 0;
    // With ends at 100, 250 and 400 and room for 300, `fitting` is 250 and `left` is 150.
    const auto firstLeft = std::upper_bound(pictureEnds_.begin(), pictureEnds_.end(), output.size());
    const size_t fitting = firstLeft == pictureEnds_.begin() ? 0 : firstLeft[-1];
    const size_t left = (HasPictures() ? pictureEnds_.back() : 0) - fitting;
    // A call that delivers pictures is not refused for those that stay, however many they are.
    if (atEnd ? left != 0 : fitting == 0 && (overdue_ || left > capacity_)) return kErrorInsufficientCompressedBuffer;

    std::copy(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(fitting), output.begin());
    delivered_ = fitting;
    produced = fitting;
    return kSuccessful;
}

void OverflowStore::Commit(size_t bytes) {
    bytes = std::min(bytes, delivered_);
    const auto firstLeft = std::upper_bound(pictureEnds_.begin(), pictureEnds_.end(), bytes);
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(bytes));
    pictureEnds_.erase(pictureEnds_.begin(), firstLeft);
    // Ends are relative to the front of bytes_: after 100 bytes go, 250 and 400 become 150 and
    // 300.
    for (size_t& end : pictureEnds_) end -= bytes;
    overdue_ = HasPictures();
    delivered_ = 0;
}

}  // namespace codec
