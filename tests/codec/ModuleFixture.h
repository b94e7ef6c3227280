#pragma once

#include <gtest/gtest.h>

#include "tests/support/LoadedCodec.h"
#include "tests/support/RbspBits.h"
#include "tests/support/StreamDecoder.h"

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

// The idr_pic_id of the last slice of a sample that opens with the module's sequence set: 4:2:0 without scaling
// matrices, order counts of type 0 or 2.
inline uint32_t IdrPicIdOf(support::ByteSpan sample) {
    const auto units = support::SplitNalUnits(sample);
    EXPECT_EQ(units.front()[3] & 31, 7);
    support::RbspBits sps(units.front());
    const uint32_t profile = sps.Read(8);
    sps.Read(16), sps.ReadUe();  // constraints, level_idc, seq_parameter_set_id
    if (profile == 100) sps.ReadUe(), sps.ReadUe(), sps.ReadUe(), sps.Read(2);
    const uint32_t frameNumBits = sps.ReadUe() + 4;
    if (sps.ReadUe() == 0) sps.ReadUe();
    sps.ReadUe(), sps.Read(1), sps.ReadUe(), sps.ReadUe();
    const bool frameMbsOnly = sps.Read(1) != 0;

    EXPECT_EQ(units.back()[3] & 31, 5);
    support::RbspBits slice(units.back());
    slice.ReadUe(), slice.ReadUe(), slice.ReadUe();  // first_mb_in_slice, slice_type, pic_parameter_set_id
    slice.Read(frameNumBits);
    if (!frameMbsOnly && slice.Read(1)) slice.Read(1);  // field_pic_flag, bottom_field_flag
    return slice.ReadUe();
}
