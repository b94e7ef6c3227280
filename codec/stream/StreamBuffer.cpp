#include "codec/stream/StreamBuffer.h"

#include <algorithm>

namespace codec {
namespace {

// A start code with its header byte is four bytes, so one that is still arriving has at most three here.
constexpr size_t kUndecidedTail = 3;

}  // namespace

void StreamBuffer::Append(ByteSpan bytes) {
    // Compacting only when that halves the buffer keeps the cost linear.
    if (consumed_ >= Used()) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

std::optional<NalUnitSpan> StreamBuffer::TakeUnit(bool complete) {
    const ByteSpan stream = Unconsumed();
    const bool stillWaiting = !complete && searched_ != 0 && FindStartCode(stream, searched_) == stream.size();
    size_t end = 0;
    const std::optional<NalUnitSpan> unit = stillWaiting ? std::nullopt : FindNextNalUnit(stream, end);
    if (stillWaiting || (unit && !complete && end == stream.size())) {
        searched_ = stream.size() - kUndecidedTail;
        return std::nullopt;
    }
    if (unit) {
        consumed_ += end;
        searched_ = 0;
    }
    return unit;
}

bool StreamBuffer::DropStrayBytes(bool complete) {
    const ByteSpan stream = Unconsumed();
    if (FindStartCode(stream, 0) != stream.size()) return false;
    const ByteSpan stray = stream.first(stream.size() - (complete ? 0 : std::min(stream.size(), kUndecidedTail)));
    consumed_ += stray.size();
    return std::any_of(stray.begin(), stray.end(), [](uint8_t byte) { return byte != 0; });
}

}  // namespace codec
