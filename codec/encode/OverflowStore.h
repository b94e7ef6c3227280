// Coded pictures on their way to the host's output buffer. They leave in order, whole, each with its parameter sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/stream/NalUnitSpan.h"

namespace codec {

class OverflowStore {
public:
    // `capacity` is the most bytes that a call that delivers nothing may leave waiting without being refused.
    explicit OverflowStore(uint64_t capacity) : capacity_(capacity) {}

    // A picture is complete with its one slice. Throws std::bad_alloc, and is then unchanged.
    void AddUnit(ByteSpan unit);
    bool HasPictures() const { return !pictureEnds_.empty(); }

    // Copies the pictures that fit into `output`, in order. The first that an earlier call left waiting must fit, and
    // `atEnd` all of them must. Otherwise the result is kErrorInsufficientCompressedBuffer, and every picture stays for
    // a larger buffer. A host that always offers room for the largest picture thus takes a backlog one picture a call
    // at worst, and is never refused for it. The copied pictures stay too, until `Commit`: if the host cannot take them
    // after all, the next call delivers them again.
    int Deliver(std::span<uint8_t> output, bool atEnd, size_t& produced);
    // Lets go of the first `bytes` that the last `Deliver` copied, which end a picture.
    void Commit(size_t bytes);

private:
    uint64_t capacity_;
    std::vector<uint8_t> bytes_;
    std::vector<size_t> pictureEnds_;
    bool overdue_ = false;  // whether an earlier call left pictures
    size_t delivered_ = 0;  // bytes that the last `Deliver` copied
};

}  // namespace codec
