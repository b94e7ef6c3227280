#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/ZeroPairs.h"

namespace {

using Bytes = std::vector<uint8_t>;

size_t ZeroPairByDefinition(const Bytes& bytes, size_t from) {
    for (size_t at = from; at + 1 < bytes.size(); ++at)
        if (bytes[at] == 0 && bytes[at + 1] == 0) return at;
    return bytes.size();
}

// Sparse zeros put pairs inside the vector blocks, across their ends and in the bytes after the last whole block.
TEST(ZeroPairs, EachIsFoundInOrderFromAnyPosition) {
    std::minstd_rand random(5);
    for (const size_t size : {0, 1, 2, 16, 17, 18, 33, 100, 1000})
        for (const int oneIn : {2, 8, 64}) {
            Bytes bytes(size);
            for (uint8_t& byte : bytes) byte = random() % oneIn == 0 ? 0 : static_cast<uint8_t>(1 + random() % 255);
            for (size_t from = 0; from <= size + 1; ++from)
                ASSERT_EQ(h264::FindZeroPair(bytes, from), ZeroPairByDefinition(bytes, from))
                    << size << " bytes, a zero in " << oneIn << ", from " << from;
        }
}

}  // namespace
