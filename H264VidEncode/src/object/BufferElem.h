// The buffers in which pictures enter the encoder object and coded data leaves it, and their first-in-first-out queue.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "H264VidEncode/src/object/SampleDesc.h"

namespace encoder {

class CBufferElem;
using BufferElemPtr = std::unique_ptr<CBufferElem>;

// An element is exactly as large as what it carries.
class CBufferElem {
public:
    explicit CBufferElem(size_t size) : data_(size) {}

    std::span<uint8_t> GetData() { return data_; }
    std::span<const uint8_t> GetData() const { return data_; }

    // The number that its queue gave it; -1 before it was pushed.
    int GetSequence() const { return sequence_; }

    CH264VidEncDescImpl* GetAttachment() const { return attachment_.get(); }
    void Attach(std::unique_ptr<CH264VidEncDescImpl> description) { attachment_ = std::move(description); }

private:
    friend class CBufferQueue;

    std::vector<uint8_t> data_;
    int sequence_ = -1;
    std::unique_ptr<CH264VidEncDescImpl> attachment_;
    BufferElemPtr next_;  // the queue is linked through its elements, so that a push cannot fail
};

// An element of `size` zero bytes; null when memory runs out.
BufferElemPtr CreateBufferElem(size_t size);

class CBufferQueue {
public:
    CBufferQueue() = default;
    CBufferQueue(const CBufferQueue&) = delete;
    CBufferQueue& operator=(const CBufferQueue&) = delete;
    ~CBufferQueue() { Clear(); }

    // Numbers the element, from 0.
    void Push(BufferElemPtr element);
    // Null when the queue is empty.
    BufferElemPtr Pop();
    // Frees the elements and starts counting anew.
    void Clear();

    int GetQueuedCount() const { return pushed_ - popped_; }
    int GetDequeuedCount() const { return popped_; }
    int GetLastSequence() const { return pushed_ - 1; }

private:
    BufferElemPtr head_;
    CBufferElem* tail_ = nullptr;
    int pushed_ = 0;
    int popped_ = 0;
};

}  // namespace encoder
