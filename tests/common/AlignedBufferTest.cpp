/*
 * Checks the alignment and size of an allocation, and that a refused request leaves no earlier
 * buffer behind.
 */
#include <gtest/gtest.h>

#include "common/AlignedBuffer.h"

namespace {

TEST(AlignedBuffer, IsAlignedAndEmptyAfterARefusal) {
    AlignedBuffer buffer;
    ASSERT_TRUE(buffer.Allocate(100));
    EXPECT_EQ(buffer.size(), 100U);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % 16, 0U);
    // Rounding this size up to a multiple of 16 would overflow size_t.
    EXPECT_FALSE(buffer.Allocate(SIZE_MAX - 8));
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(buffer.size(), 0U);
}

}  // namespace
