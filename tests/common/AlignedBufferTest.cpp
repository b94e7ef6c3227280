#include <gtest/gtest.h>

#include <cstring>

#include "common/AlignedBuffer.h"

namespace {

// The address sanitizer sees a block that is too small, leaks, or goes back to the wrong allocator.
TEST(AlignedBuffer, BlocksOfEitherKindAreAlignedAndUsable) {
    for (const auto allocate : {AlignedMalloc16, AlignedNew16}) {
        for (const size_t size : {0, 1, 15, 16, 1000}) {
            void* block = allocate(size);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0U);
            std::memset(block, 0xFF, size);
            AlignedFree16(block);
        }
    }
    AlignedFree16(nullptr);
}

TEST(AlignedBuffer, IsEmptyAfterARefusal) {
    AlignedBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(100));
    EXPECT_EQ(buffer.size(), 100U);
    EXPECT_FALSE(buffer.Allocate(SIZE_MAX - 8));
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(buffer.size(), 0U);
}

}  // namespace
