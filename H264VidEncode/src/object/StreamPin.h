// The queues through which a client feeds the encoder object and collects its results. Nothing is locked.
//
// Whoever holds an element's pointer owns it. The encoder hands each input element back with FreeBuffer as soon as it
// has copied the picture, so a client that takes its elements from AllocBuffer keeps filling the same memory.
#pragma once

#include <memory>
#include <new>

#include "H264VidEncode/src/object/BufferElem.h"

namespace encoder {

enum class PinDirection { Input, Output };

// The direction only keeps a pin from being attached to the wrong side.
template <PinDirection>
class CIOStrmPin2 : private CBufferQueue {
public:
    using CBufferQueue::GetDequeuedCount;
    using CBufferQueue::GetLastSequence;
    using CBufferQueue::GetQueuedCount;
    using CBufferQueue::Pop;
    using CBufferQueue::Push;

    // The element that was last freed, with its bytes as they were, if it has this size; else a new one of zeros. Null
    // when memory runs out.
    BufferElemPtr AllocBuffer(size_t size) {
        return spare_ && spare_->GetData().size() == size ? std::move(spare_) : CreateBufferElem(size);
    }

    // False for a null element.
    bool FreeBuffer(BufferElemPtr element) {
        if (!element) return false;
        element->Attach(nullptr);
        spare_ = std::move(element);
        return true;
    }

    // The mark does not stop further elements from being pushed.
    void SetEndOfStream() { end_of_stream_ = true; }
    bool IsEndOfStream() const { return end_of_stream_; }
    bool IsDrained() const { return end_of_stream_ && GetQueuedCount() == 0; }

    // Makes the pin as new.
    void Flush() {
        Clear();
        end_of_stream_ = false;
    }

private:
    BufferElemPtr spare_;
    bool end_of_stream_ = false;
};

using CInStrmPin2 = CIOStrmPin2<PinDirection::Input>;
using COutStrmPin2 = CIOStrmPin2<PinDirection::Output>;

// Null when memory runs out.
inline std::unique_ptr<CInStrmPin2> CreateInStrmPin() {
    return std::unique_ptr<CInStrmPin2>(new (std::nothrow) CInStrmPin2);
}
inline std::unique_ptr<COutStrmPin2> CreateOutStrmPin() {
    return std::unique_ptr<COutStrmPin2>(new (std::nothrow) COutStrmPin2);
}

}  // namespace encoder
