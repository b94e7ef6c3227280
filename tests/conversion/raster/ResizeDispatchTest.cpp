/*
 * Checks which level the resizer takes from the processor's features, the feature mask and the
 * processor type that is allowed or set. The mask outlives a test, so the fixture enables every
 * feature again afterwards.
 */
#include <gtest/gtest.h>

#include "conversion/raster/ResizeDispatch.h"
#include "platform/Platform.h"
#include "rescale/CpuFeatures.h"

namespace conversion {
namespace {

using namespace rescale;

class ResizeDispatch : public testing::Test {
    void TearDown() override { SetCpuFeatureMask(kAllFeatures); }
};

TEST_F(ResizeDispatch, TakesTheHighestLevelThatIsEnabledAndAllowed) {
    if (!platform::CpuFeatures().avx2) GTEST_SKIP() << "needs a processor that has every level";
    const auto levelWith = [](CpuFeatureBits mask) {
        SetCpuFeatureMask(mask);
        SelectResizeCpuLevel();
        return ResizeCpuLevel();
    };
    EXPECT_EQ(levelWith(kSse2), 0);
    EXPECT_EQ(levelWith(kSse2 | kSse3), 1);
    EXPECT_EQ(levelWith(kSse3 | kSsse3), 2);
    EXPECT_EQ(levelWith(kAllFeatures), 3);
    // The order matters: the same mask gives level 3 before this call and 4 after it.
    AllowCpuType(kVex256CpuType);
    EXPECT_EQ(levelWith(kAllFeatures), 4);
    EXPECT_EQ(levelWith(~kVex256Registers), 3);
}

TEST_F(ResizeDispatch, AProcessorTypeSetsTheLevelAndHidesWhatItLacks) {
    EXPECT_EQ(SetResizeCpuLevel(35), kOk);
    // An unknown type brings a warning, and the level still reads 3 afterwards.
    EXPECT_EQ(SetResizeCpuLevel(97), kWarningUnknownCpuType);
    EXPECT_EQ(ResizeCpuLevel(), 3);

    CpuFeatureBits features = kCpuQueryTag;
    uint32_t words[4] = {};
    ASSERT_EQ(GetCpuFeatures(&features, words), kOk);
    EXPECT_EQ(words[1], platform::Cpuid(0).ebx);
    EXPECT_EQ(features & (kSse2 | kSse42 | kAes | kPclmulqdq), kSse2);
    // One of the requested bits is enough: kSse2 is reported although kAes is hidden.
    EXPECT_TRUE(HasCpuFeature(kSse2 | kAes));
    EXPECT_FALSE(HasCpuFeature(kAes));
    EXPECT_EQ(GetCpuFeatures(nullptr, words), kErrorNullPointer);
}

}  // namespace
}  // namespace conversion
