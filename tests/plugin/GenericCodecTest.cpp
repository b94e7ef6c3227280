#include <gmock/gmock.h>

#include "plugin/CodeTables.h"
#include "tests/plugin/TestCodec.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class GenericCodec : public testing::Test {
protected:
    host::Host host_;
    Ref<TestCodec> codec_ = TestCodec::Create(host_);
};

TEST_F(GenericCodec, NumbersWidenButNeverNarrowOrChangeSignInPlace) {
    const Guid u32 = codec_->Register(0, "unsigned long"), real = codec_->Register(1, "double");
    uint32_t word = 0;
    EXPECT_EQ(codec_->SetInt16(u32, -2), 0u);
    codec_->GetUint32(u32, &word);
    EXPECT_EQ(word, 4294967294u);
    EXPECT_EQ(codec_->SetInt32(u32, 1), 43u);
    EXPECT_EQ(codec_->SetInt64(u32, 1), 43u);
    EXPECT_EQ(codec_->SetDouble(u32, 1), 43u);
    EXPECT_EQ(codec_->SetUint8(codec_->Register(2, "enum DF_Level_t"), 1), 43u);

    double value = 0;
    EXPECT_EQ(codec_->SetUint64(real, UINT64_MAX), 0u);
    codec_->GetDouble(real, &value);
    EXPECT_EQ(value, 0x1p64);
    EXPECT_EQ(codec_->GetDouble(Guid{99}, &value), 42u);
    EXPECT_EQ(codec_->GetDouble(Guid{99}, nullptr), 1u);
}

TEST_F(GenericCodec, ALockRefusesOnlyLockableParametersAndComesBeforeTheTypeCheck) {
    const Guid lockable = codec_->Register(0, "long", true), unlockable = codec_->Register(1, "long");
    codec_->SetParameterLock();
    EXPECT_EQ(codec_->SetInt32(lockable, 1), 46u);
    EXPECT_EQ(codec_->SetLevel(lockable, {}), 46u);
    EXPECT_EQ(codec_->SetInt32(unlockable, 1), 0u);
    codec_->ClearParameterLock();
    EXPECT_EQ(codec_->SetInt32(lockable, 1), 0u);
}

TEST_F(GenericCodec, TextsAreCutOnTheWayInAndRefusedOnTheWayOut) {
    const Guid id = codec_->Register(0, "char *");
    const std::string longText(300, 'x');
    EXPECT_EQ(codec_->SetText(id, longText.c_str(), 257), 44u);
    EXPECT_EQ(codec_->SetText(id, longText.c_str(), 0), 45u);
    EXPECT_EQ(codec_->SetText(id, longText.c_str(), 256), 0u);

    char text[256];
    uint32_t size = 255;
    EXPECT_EQ(codec_->GetText(id, text, &size), 45u);
    EXPECT_EQ(codec_->GetText(id, text, &++size), 0u);
    EXPECT_EQ(text, longText.substr(0, 255));
    EXPECT_EQ(size, 255u);
}

TEST_F(GenericCodec, OnlyErrorsReachTheDebugSink) {
    codec_->LogMessage(2, "note");
    codec_->LogFormattedMessage(1, "error %d", -13);
    EXPECT_THAT(host_.DebugMessages().Take(), ElementsAre("error -13"));
    EXPECT_THAT(host_.LoggedMessages().Take(), ElementsAre("note", "error -13"));
}

TEST_F(GenericCodec, RefusesPairsThatAreNotOneCompressedAndOneUncompressedFormat) {
    const auto first = host_.NewDataFormat(true), second = host_.NewDataFormat(true);
    first->EndEdit();
    EXPECT_EQ(codec_->SetInputOutputDataFormats(first.get(), nullptr), 1u);
    EXPECT_EQ(codec_->SetInputOutputDataFormats(first.get(), second.get()), 23u);
    EXPECT_THAT(host_.DebugMessages().Take(), IsEmpty());
    second->EndEdit();
    EXPECT_EQ(codec_->SetInputOutputDataFormats(first.get(), second.get()), 1u);
    EXPECT_THAT(host_.DebugMessages().Take(), ElementsAre("SetInputOutputDataFormats: Invalid Codec operation\n"));
}

TEST_F(GenericCodec, AnExceptionBecomesACode) {
    codec_->throwsInPreset = true;
    EXPECT_EQ(codec_->Preset(nullptr, nullptr, nullptr), 38u);
    EXPECT_THAT(host_.DebugMessages().Take(), ElementsAre("Codec Operation failed\n"));
}

TEST(ErrorTranslation, NoFailureTranslatesToSuccess) {
    const std::pair<int, CMResult> cases[] = {{0, 0},   {-1, 2},   {-2, 5},    {-12, 1},   {-13, 36}, {-28, 43},
                                              {-29, 1}, {-30, 36}, {-138, 36}, {-139, 36}, {2, 2},    {1, 36}};
    for (const auto& [code, result] : cases) EXPECT_EQ(plugin::TranslateError(code), result) << code;
}

}  // namespace
