// The bytes of a stream that were accepted from the host but are not decoded yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "codec/stream/NalUnitSpan.h"

namespace codec {

class StreamBuffer {
public:
    static constexpr size_t kCapacity = 8 << 20;

    size_t Used() const { return bytes_.size() - consumed_; }

    void Append(ByteSpan bytes);
    void Clear() { *this = {}; }

    // The next unit, valid until `Append`. Unless `complete` says that no more bytes of it will come, the last unit
    // waits for the start code that ends it.
    std::optional<NalUnitSpan> TakeUnit(bool complete);

    // When no unit can be taken: drops bytes that no start code precedes, and tells whether any of them was not zero.
    bool DropStrayBytes(bool complete);

private:
    ByteSpan Unconsumed() const { return ByteSpan(bytes_).subspan(consumed_); }

    std::vector<uint8_t> bytes_;
    size_t consumed_ = 0;
    size_t searched_ = 0;  // of the waiting unit: so many bytes are known not to begin the next start code
};

}  // namespace codec
