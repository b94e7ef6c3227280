/*
 * Checks the queue of an input pin and its reuse of buffers. Elements are numbered as they are
 * pushed and popped in the same order, until Flush resets the pin.
 */
#include <gtest/gtest.h>

#include "H264VidEncode/src/object/StreamPin.h"

namespace encoder {
namespace {

TEST(StreamPin, NumbersItsElementsAndStartsAnewWhenFlushed) {
    CInStrmPin2 pin;
    // The second round repeats the same checks on the flushed pin, so numbering, dequeued count
    // and end of stream must all have been reset.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(pin.IsDrained());
        for (const size_t size : {10, 11, 12}) pin.Push(CreateBufferElem(size));
        pin.SetEndOfStream();
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(pin.IsDrained());
            const BufferElemPtr element = pin.Pop();
            EXPECT_EQ(element->GetSequence(), i);
            EXPECT_EQ(element->GetData().size(), 10u + i);
        }
        // Drained needs both conditions: the end of stream was announced and the queue is empty.
        EXPECT_TRUE(pin.IsDrained());
        EXPECT_EQ(pin.Pop(), nullptr);
        EXPECT_EQ(pin.GetDequeuedCount(), 3);

        // Enough to overflow the stack if elements freed each other.
        for (int i = 0; i < 100'000; ++i) pin.Push(CreateBufferElem(0));
        pin.Flush();
        EXPECT_EQ(pin.GetQueuedCount(), 0);
        EXPECT_EQ(pin.GetLastSequence(), -1);
    }
}

TEST(StreamPin, HandsAFreedElementOutAgainWithoutItsDescription) {
    CInStrmPin2 pin;
    BufferElemPtr element = pin.AllocBuffer(8);
    element->GetData()[7] = 42;
    element->Attach(std::make_unique<CH264VidEncDescImpl>());
    pin.FreeBuffer(std::move(element));
    // The freed 8-byte element must not serve a request for 9 bytes.
    EXPECT_EQ(pin.AllocBuffer(9)->GetData().size(), 9u);
    element = pin.AllocBuffer(8);
    // The old 42 shows that the same memory came back uncleared, so callers can't expect zeros.
    EXPECT_EQ(element->GetData()[7], 42);
    EXPECT_EQ(element->GetAttachment(), nullptr);
}

}  // namespace
}  // namespace encoder
