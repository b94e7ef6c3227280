#pragma once

#include <gtest/gtest.h>

#include "tests/support/LoadedCodec.h"

// Checks at the end that the module has given everything back.
class ModuleFixture : public testing::Test, public support::LoadedCodec {
protected:
    ~ModuleFixture() override {
        const host::Module& module = plugin.GetModule();
        module.shutdown();
        EXPECT_TRUE(host.IsEverythingReleased());
        EXPECT_EQ(module.canUnloadNow(&host), 0);
    }
};

// The host's result and the codec's own code of the failure in `call`; zeros when there is none.
using Failure = std::pair<uint32_t, int32_t>;

template <typename Call>
Failure FailureOf(Call call) {
    try {
        call();
        return {};
    } catch (const host::CodecError& error) {
        return {error.result, error.codecCode};
    }
}

// The smallest formats of their kind.
inline constexpr uint32_t kProxyFormat = 3474;     // 320x180, I and P pictures, GOPs of 15
inline constexpr uint32_t kCifFormat = 3492;       // 352x288, likewise, GOPs of 12
inline constexpr uint32_t kBPictureFormat = 3458;  // 960x540, two B pictures, GOPs of 12
