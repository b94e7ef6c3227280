// Calls the codec the way a host from another compiler does: by slot number, knowing nothing of our declarations.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/plugin/TestCodec.h"

namespace {

template <typename... Arguments>
[[gnu::no_sanitize("undefined")]] uint32_t CallSlot(void* object, int slot, Arguments... arguments) {
    using Function = uint32_t (*)(void*, Arguments...);
    Function* table;
    std::memcpy(&table, object, sizeof table);
    return table[slot](object, arguments...);
}

struct ValueType {
    const char* name;
    size_t width;
};

// In the order of the getters, slots 43 to 83.
const ValueType kValueTypes[] = {{"enum AudioChannelType_t", 4},
                                 {"enum DF_SampleType_t", 4},
                                 {"enum IDataFormatType_t", 4},
                                 {"enum AudioCompressionType_t", 4},
                                 {"enum AudioCompressionFamily_t", 4},
                                 {"enum AudioChannelMode_t", 4},
                                 {"enum MediaStreamType_t", 4},
                                 {"enum BD_BufferStatus_t", 4},
                                 {"enum DF_BitRateType_t", 4},
                                 {"enum DF_Profile_t", 4},
                                 {"enum DF_Level_t", 4},
                                 {"void * __ptr64", 8},
                                 {"enum CodecOperation_t", 4},
                                 {"enum DF_FrameLayout_t", 4},
                                 {"enum DF_BufferLineOrientation_t", 4},
                                 {"enum DF_ColorSiting_t", 4},
                                 {"enum DF_AspectRatio_t", 4},
                                 {"enum DF_ComponentRangeType_t", 4},
                                 {"enum DF_CompressionFactorLabelType_t", 4},
                                 {"enum DF_CompressionFamilyEnum_t", 4},
                                 {"enum DF_CompressedFrameType_t", 4},
                                 {"enum DF_CompressionType_t", 4},
                                 {"enum DF_RasterGeometryType_t", 4},
                                 {"enum DF_BufferFieldOrder_t", 4},
                                 {"enum DF_ComponentType_t", 4},
                                 {"enum DF_SignalStandard_t", 4},
                                 {"enum DF_Resolution_t", 4},
                                 {"enum DF_ChromaSubSampling_t", 4},
                                 {"enum DF_ColorComponentOrder_t", 4},
                                 {"enum DF_ColorSpace_t", 4},
                                 {"char *", 8},
                                 {"enum _tqsBool", 4},
                                 {"double", 8},
                                 {"__int64", 8},
                                 {"unsigned __int64", 8},
                                 {"long", 4},
                                 {"unsigned long", 4},
                                 {"short", 2},
                                 {"unsigned short", 2},
                                 {"signed char", 1},
                                 {"unsigned char", 1}};
constexpr uint32_t kDataFormatType = 2, kText = 30, kDouble = 32;

int SetterSlot(uint32_t type) { return type == kDataFormatType ? 93 : int(type) + (type < kDataFormatType ? 3 : 2); }

class SlotTable : public testing::Test {
protected:
    host::Host host_;
    Ref<TestCodec> codec_ = TestCodec::Create(host_);
    void* object_ = static_cast<ICodec*>(codec_.get());
};

TEST_F(SlotTable, EachTypedSlotServesItsOwnTypeAtItsOwnWidth) {
    constexpr uint64_t kPattern = 0x0041424344454647;  // also a text of seven letters
    for (uint32_t type = 0; type < std::size(kValueTypes); ++type) {
        SCOPED_TRACE(kValueTypes[type].name);
        const Guid id = codec_->Register(type, kValueTypes[type].name);
        const uint32_t stored = type == kText ? CallSlot(object_, SetterSlot(type), &id, &kPattern, 8u)
                                : type == kDouble
                                    ? CallSlot(object_, SetterSlot(type), &id, std::bit_cast<double>(kPattern))
                                    : CallSlot(object_, SetterSlot(type), &id, kPattern);
        ASSERT_EQ(stored, 0u);

        // A narrower setter would have been accepted too, but would have lost the pattern's upper bytes.
        uint64_t expected = 0;
        std::memcpy(&expected, &kPattern, kValueTypes[type].width);
        EXPECT_EQ(std::memcmp(codec_->storage[type].data(), &expected, sizeof expected), 0);

        for (uint32_t getter = 0; getter < std::size(kValueTypes); ++getter) {
            uint64_t value = 0;
            uint32_t room = sizeof value;
            const uint32_t mismatch = getter == kText ? 42 : 43;
            EXPECT_EQ(CallSlot(object_, 43 + int(getter), &id, &value, &room), getter == type ? 0 : mismatch) << getter;
            EXPECT_EQ(value, getter == type ? expected : 0) << getter;
        }
    }
}

TEST_F(SlotTable, TheOtherSlotsReachTheirOperations) {
    const Guid codecInterface = ParseGuid("CB9F835E-FA9F-4593-A9BF-3540622EE010");
    void* queried = nullptr;
    EXPECT_EQ(CallSlot(object_, 0, &codecInterface, &queried), 0u);
    EXPECT_EQ(queried, object_);
    EXPECT_EQ(CallSlot(object_, 1), 3u);
    EXPECT_EQ(CallSlot(object_, 2), 2u);
    EXPECT_EQ(CallSlot(object_, 2), 1u);

    const auto compressed = host_.NewDataFormat(true), raw = host_.NewDataFormat(false);
    compressed->EndEdit();
    raw->EndEdit();
    void* cdf = static_cast<CDF*>(compressed.get());
    void* udf = static_cast<UDF*>(raw.get());
    EXPECT_EQ(CallSlot(object_, 84, udf, cdf), TestCodec::kEncodeSetUp);
    EXPECT_EQ(CallSlot(object_, 84, cdf, udf), TestCodec::kDecodeSetUp);

    // Only the operation that takes six buffers minds that the sixth is missing.
    const Ref<BufferDescriptor> buffer = host_.NewBuffer();
    void *b = buffer.get(), *none = nullptr;
    EXPECT_EQ(CallSlot(object_, 85, b, b, b, b, b, none, 0u), 1u);
    EXPECT_EQ(CallSlot(object_, 85, b, b, b, b, b, b, 0u), 39u);
    EXPECT_EQ(CallSlot(object_, 90, b, b, none, none, none, none, 0u), 39u);
    EXPECT_EQ(CallSlot(object_, 87, &none), 29u);
    EXPECT_EQ(CallSlot(object_, 91, b, cdf, none), TestCodec::kPreset);
    EXPECT_EQ(CallSlot(object_, 92, b), TestCodec::kFlushInto);
    EXPECT_EQ(CallSlot(object_, 92, none), TestCodec::kFlush);
    for (int reserved : {86, 88, 89, 94, 95, 96, 97, 98, 99}) EXPECT_EQ(CallSlot(object_, reserved), 3u) << reserved;
}

// The same for the calls that the codec makes into the host.
TEST_F(SlotTable, HostInterfacesHaveTheirOperationsWhereTheHostHasThem) {
    const auto slotOf = [](auto member) {
        uintptr_t offsetPlusOne;  // a pointer to a virtual member, in the Itanium ABI
        std::memcpy(&offsetPlusOne, &member, sizeof offsetPlusOne);
        return int(offsetPlusOne / sizeof(void*));
    };
    const std::pair<int, int> slots[] = {{slotOf(&ITQSComponentFactory::CreateInstance), 3},
                                         {slotOf(&ITQSClassFactory::CreateInstance), 3},
                                         {slotOf(&IPluginDefinition::SetName), 3},
                                         {slotOf(&IPluginDefinition::Describe), 6},
                                         {slotOf(&IComponentDefinition::Describe), 6},
                                         {slotOf(&IDebugSink::Report), 3},
                                         {slotOf(&IDebugSink::ReportFormatted), 7},
                                         {slotOf(&ILoggingComponent::LogFormatted), 4},
                                         {slotOf(&IDataFormat::Duplicate), 84},
                                         {slotOf(&IDataFormat::CopyTo), 87},
                                         {slotOf(&IDataFormat::IsValid), 88},
                                         {slotOf(&IAttributeEdit::BeginEdit), 4},
                                         {slotOf(&ICDFCapability::GetNext), 4},
                                         {slotOf(&ICDFCapability::SetEncoderCodecId), 5},
                                         {slotOf(&ICDFCapability::GetDecoderCodecId), 8},
                                         {slotOf(&SampleDescription::DetachMemory), 85},
                                         {slotOf(&SampleDescription::StartSampleDescriptor), 90},
                                         {slotOf(&SampleDescription::WriteLKV), 92},
                                         {slotOf(&ICMDebug::GetCodecErrorText), 4}};
    for (size_t i = 0; i < std::size(slots); ++i) EXPECT_EQ(slots[i].first, slots[i].second) << "entry " << i;

    const uint8_t bytes[] = {0x5E, 0x83, 0x9F, 0xCB, 0x9F, 0xFA, 0x93, 0x45,
                             0xA9, 0xBF, 0x35, 0x40, 0x62, 0x2E, 0xE0, 0x10};
    EXPECT_EQ(std::memcmp(&ICodec::kId, bytes, sizeof bytes), 0);
}

}  // namespace
