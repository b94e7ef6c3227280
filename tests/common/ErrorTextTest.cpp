/*
 * Checks how error texts fill buffers that are shorter than, equal to or longer than the text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/ErrorCodes.h"

namespace {

std::string Text(int code, size_t length) {
    // The question marks show which bytes CopyErrorText leaves alone.
    std::string text(length, '?');
    CopyErrorText(code, text);
    return text;
}

TEST(ErrorText, IsCutOrPaddedToTheBufferAndBoundedByTheTable) {
    EXPECT_EQ(Text(kSuccessful, 23), "H264LGXCODEC SUCCESSFUL");
    EXPECT_EQ(Text(-30, 60), "H264LGXCODEC ERROR INSUFFICENT COMPRESSED BUFFER\t\t" + std::string(10, '\0'));
    // At most 200 bytes are written, so bytes 200 and 201 keep their filler.
    EXPECT_EQ(Text(-138, 202).substr(198), std::string("\0\0??", 4));
    for (int unknown : {1, -139, INT_MIN}) EXPECT_EQ(Text(unknown, 4), std::string(4, '\0')) << unknown;
}

}  // namespace
