// The host's per-sample descriptions.
//
// In memory, a sample is a 32-bit count of records followed by the records: key, length in bytes, value.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/HostObject.h"
#include "interfaces/HostObjects.h"

namespace host {

class SampleWriter final : public AttributeObject<SampleDescription> {
public:
    using AttributeObject::AttributeObject;

    CMResult AttachMemory(void* memory, uint32_t size) override;
    CMResult DetachMemory() override;
    CMResult StartSampleDescriptor() override;
    CMResult EndSampleDescriptor() override;
    CMResult WriteLKV(uint32_t key, uint32_t length, const void* value) override;
    void HostSlot86() override {}
    void HostSlot87() override {}
    void HostSlot88() override {}
    void HostSlot89() override {}

private:
    bool Append(const void* bytes, size_t size);

    std::span<uint8_t> free_;
    uint8_t* openSample_ = nullptr;
    uint32_t records_ = 0;
};

// One coded picture in the output of a call.
struct PictureDescription {
    uint32_t offset = 0;
    SamplePictureType type = SamplePictureType::None;
    bool hasParameterSets = false;
    uint32_t picturesSinceIntra = 0;
};

std::vector<PictureDescription> ReadSampleDescriptions(std::span<const uint32_t> memory, uint32_t sampleCount);

}  // namespace host
