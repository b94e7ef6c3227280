#include "H264VidEncode/src/object/BufferElem.h"

#include <new>
#include <utility>

namespace encoder {

BufferElemPtr CreateBufferElem(size_t size) {
    try {
        return std::make_unique<CBufferElem>(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CBufferQueue::Push(BufferElemPtr element) {
    element->sequence_ = pushed_++;
    BufferElemPtr& link = head_ ? tail_->next_ : head_;
    link = std::move(element);
    tail_ = link.get();
}

BufferElemPtr CBufferQueue::Pop() {
    if (!head_) return nullptr;
    ++popped_;
    return std::exchange(head_, std::move(head_->next_));
}

void CBufferQueue::Clear() {
    // One by one: freeing the head with its chain attached would recurse as deep as the queue is long.
    while (head_) Pop();
    pushed_ = popped_ = 0;
}

}  // namespace encoder
