#include "codec/encode/OverflowStore.h"

#include <algorithm>

#include "common/ErrorCodes.h"

namespace codec {

void OverflowStore::AddUnit(ByteSpan unit) {
    size_t offset = 0;
    const std::optional<NalUnitSpan> parsed = FindNextNalUnit(unit, offset);
    pictureEnds_.reserve(pictureEnds_.size() + 1);
    bytes_.insert(bytes_.end(), unit.begin(), unit.end());
    if (parsed && parsed->IsSliceData()) pictureEnds_.push_back(bytes_.size());
}

int OverflowStore::Deliver(std::span<uint8_t> output, bool atEnd, size_t& produced) {
    const auto firstLeft = std::upper_bound(pictureEnds_.begin(), pictureEnds_.end(), output.size());
    const size_t fitting = firstLeft == pictureEnds_.begin() ? 0 : firstLeft[-1];
    const size_t left = (HasPictures() ? pictureEnds_.back() : 0) - fitting;
    if (fitting < overdue_ || left > (atEnd ? 0 : capacity_)) return kErrorInsufficientCompressedBuffer;

    const auto delivered = bytes_.begin() + static_cast<ptrdiff_t>(fitting);
    std::copy(bytes_.begin(), delivered, output.begin());
    bytes_.erase(bytes_.begin(), delivered);
    pictureEnds_.erase(pictureEnds_.begin(), firstLeft);
    for (size_t& end : pictureEnds_) end -= fitting;
    overdue_ = left;
    produced = fitting;
    return kSuccessful;
}

}  // namespace codec
