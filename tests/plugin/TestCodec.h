// A codec class over the generic codec whose hooks only say that they were reached.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/Host.h"
#include "plugin/CMLGXCodec.h"

class TestCodec final : public plugin::CCMLGXCodec {
public:
    static constexpr Guid kTestCodecId = ParseGuid("0000000A-000B-000C-0D0E-0F1011121314");

    // What the hooks answer.
    enum Marker : CMResult { kEncodeSetUp = 501, kDecodeSetUp, kPreset, kFlushInto, kFlush };

    static Ref<TestCodec> Create(host::Host& host) {
        auto codec = Ref<TestCodec>::Share(new TestCodec);
        codec->InitializeInstance(&host.Interface());
        return codec;
    }

    ~TestCodec() override { plugin::ParameterRegistry().clear(); }

    // Parameter `n` lives in `storage[n]`.
    Guid Register(uint32_t n, std::string_view typeName, bool lockable = false) {
        const ptrdiff_t offset = storage[n].data() - reinterpret_cast<char*>(static_cast<CCMUnknown*>(this));
        plugin::ParameterRegistry()[{kTestCodecId, Guid{n}}] = {typeName, offset, lockable};
        return Guid{n};
    }

    std::array<std::array<char, kTextValueSize>, 41> storage{};
    plugin::CapabilityInfo_t capabilities;
    bool throwsInPreset = false;

private:
    TestCodec() : CCMLGXCodec(nullptr, kTestCodecId) {}

    CMResult TranslateDecodeParameters(CDF&, UDF&) override { return kDecodeSetUp; }
    CMResult TranslateEncodeParameters(CDF&, UDF&) override { return kEncodeSetUp; }
    CMResult ConfigureCodec(std::unique_ptr<conversion::CTransmogrifier>&) override { return kCmNotImplemented; }
    CMResult EncodeFrameInternal(BufferDescriptor&, BufferDescriptor&) override { return kCmNotImplemented; }
    CMResult DecodeFrameInternal(const plugin::FrameBuffers&, BufferDescriptor&, uint32_t) override {
        return kCmNotImplemented;
    }
    CMResult DecodeStreamInternal(BufferDescriptor&, BufferDescriptor&) override { return kCmNotImplemented; }
    CMResult PresetInternal(BufferDescriptor*, CDF*) override {
        return throwsInPreset ? throw std::bad_alloc() : kPreset;
    }
    CMResult FlushBuffersInternal(BufferDescriptor&) override { return kFlushInto; }
    CMResult FlushBuffersInternal() override { return kFlush; }
    plugin::CapabilityInfo_t GetCapabilitiesInternal() const override { return capabilities; }
    uint32_t GetCompressedFrameSizeInternal(const CompInfo_t& row) const override { return row.codedWidth; }
    CMResult SetFormatAttributesInternal(const CompInfo_t&, uint32_t&) const override { return kCmUnknownLevel; }
};
