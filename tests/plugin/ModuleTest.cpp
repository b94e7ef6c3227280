// The built module, through its exports.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/Formats.h"
#include "interfaces/Attributes.h"

namespace {

class Module : public testing::Test {
protected:
    void TearDown() override {
        module_.shutdown();
        EXPECT_TRUE(host_.IsEverythingReleased());
        EXPECT_EQ(module_.canUnloadNow(services_), 0);
    }

    Ref<ITQSClassFactory> Factory() {
        Ref<ITQSClassFactory> factory;
        ReceiveFrom(factory, [&](void** out) {
            return module_.getClassFactory(services_, &kCodecClassId, &ITQSClassFactory::kId, out);
        });
        return factory;
    }

    template <typename Interface>
    TQSResult CreateCodec(Ref<Interface>& codec, ITQSUnknown* outer = nullptr) {
        return ReceiveFrom(
            codec, [&](void** out) { return Factory()->CreateInstance(services_, outer, Interface::kId, out); });
    }

    host::Host host_;
    ITQSUnknown* services_ = &host_.Interface();
    host::Module module_;
};

TEST_F(Module, RegistersOnePluginWithOneComponent) {
    Ref<IPluginDefinition> plugin;
    ASSERT_EQ(module_.registerPlugin(services_, plugin.Receive()), 0);
    const auto& described = static_cast<host::PluginDefinition&>(*plugin);
    EXPECT_EQ(described.name, u"H264LGX Codec Plugin");
    EXPECT_EQ(described.fileName, u"CMZorvH264LGXCodecQ9.qlb");
    EXPECT_EQ(described.maker, u"Zorv");

    Ref<IComponentDefinition> component;
    EXPECT_EQ(module_.registerComponent(services_, 1, component.Receive()), kTqsInvalidArgument);
    EXPECT_EQ(module_.registerComponent(nullptr, 0, component.Receive()), kTqsNullPointer);
    ASSERT_EQ(module_.registerComponent(services_, 0, component.Receive()), 0);
    EXPECT_EQ(static_cast<host::ComponentDefinition&>(*component).classId,
              ParseGuid("AB83A43B-B417-4294-996A-B85C33CF9127"));
}

TEST_F(Module, StaysLoadedWhileAnyOfItsObjectsLives) {
    void* none = nullptr;
    EXPECT_EQ(module_.getClassFactory(services_, &kCodecId, &ITQSClassFactory::kId, &none), kTqsClassNotAvailable);
    EXPECT_EQ(module_.getClassFactory(services_, &kCodecClassId, &ICodec::kId, &none), kTqsNoInterface);
    EXPECT_EQ(module_.canUnloadNow(services_), 0);

    Ref<ICodec> codec;
    Ref<ICMDebug> debug;
    ASSERT_EQ(CreateCodec(codec), 0);
    ASSERT_EQ(Query(*codec, debug), 0);
    codec.Reset();
    EXPECT_EQ(module_.canUnloadNow(services_), kTqsFailure);
    EXPECT_EQ(Query(*debug, codec), 0);
}

TEST_F(Module, AnAggregatedCodecTakesTheIdentityOfItsOuterObject) {
    const Ref<BufferDescriptor> outer = host_.NewBuffer();
    Ref<ICodec> codec;
    Ref<ITQSUnknown> inner;
    EXPECT_EQ(CreateCodec(codec, outer.get()), kTqsNoAggregation);
    ASSERT_EQ(CreateCodec(inner, outer.get()), 0);
    ASSERT_EQ(Query(*inner, codec), 0);

    Ref<BufferDescriptor> throughCodec;
    EXPECT_EQ(Query(*codec, throughCodec), 0);
    EXPECT_EQ(throughCodec.get(), outer.get());
    codec.Reset();
}

TEST_F(Module, ConfiguresOnlyWhileItIsStarted) {
    Ref<ICodec> codec;
    ASSERT_EQ(CreateCodec(codec), 0);  // starts the module
    const host::Format format = host::ListFormats(*codec).front();
    const host::RawFormat raw = host::MakeRawFormat(host_, format);
    const auto configure = [&] { return codec->SetInputOutputDataFormats(format.object.get(), raw.object.get()); };
    EXPECT_EQ(configure(), 0u);
    module_.shutdown();
    EXPECT_EQ(configure(), 30u);
    EXPECT_EQ(module_.startup(services_), 0);
    EXPECT_EQ(module_.startup(services_), 0);
    EXPECT_EQ(configure(), 0u);
}

uint32_t References(host::Host& host) {
    host.Interface().AddRef();
    return host.Interface().Release();
}

// The first host factory that a start-up obtains is held until the shutdown. A start-up by another host object forgets
// it without releasing it: after an unload without a shutdown, the host that gave it may be gone.
TEST_F(Module, HoldsOneReferenceOfTheHostFromStartUpToShutdown) {
    enum Starter { A, B, None };
    struct Case {
        const char* sequence;
        std::vector<Starter> startups;
        std::array<int, 2> queries;
        std::array<uint32_t, 2> referencesWhileStarted, referencesAfterShutdown;
    };
    const Case cases[] = {
        {"A A", {A, A}, {1, 0}, {2, 1}, {1, 1}},       {"A none", {A, None}, {1, 0}, {2, 1}, {1, 1}},
        {"none A", {None, A}, {1, 0}, {2, 1}, {1, 1}}, {"none", {None}, {0, 0}, {1, 1}, {1, 1}},
        {"A B", {A, B}, {1, 1}, {2, 2}, {2, 1}},
    };
    for (const Case& c : cases) {
        std::array<int, 2> queries{};
        std::array<host::Host, 2> hosts;
        for (int i : {0, 1}) hosts[i].GetEnvironment().refusesCall = [&queries, i] { return ++queries[i], false; };
        for (Starter starter : c.startups)
            EXPECT_EQ(module_.startup(starter == None ? nullptr : &hosts[starter].Interface()), 0) << c.sequence;
        EXPECT_EQ(queries, c.queries) << c.sequence;
        EXPECT_EQ(References(hosts[A]), c.referencesWhileStarted[A]) << c.sequence;
        EXPECT_EQ(References(hosts[B]), c.referencesWhileStarted[B]) << c.sequence;
        for (int shutdowns = 0; shutdowns < 2; ++shutdowns) {
            EXPECT_EQ(module_.shutdown(), 0) << c.sequence;
            EXPECT_EQ(References(hosts[A]), c.referencesAfterShutdown[A]) << c.sequence << ", shutdown " << shutdowns;
            EXPECT_EQ(References(hosts[B]), c.referencesAfterShutdown[B]) << c.sequence << ", shutdown " << shutdowns;
        }
        for (host::Host& host : hosts)  // what the module forgot
            while (References(host) > 1) host.Interface().Release();
    }
}

TEST_F(Module, PublishesFortyTwoFormatsWithTheirBufferSizes) {
    Ref<ICodec> codec;
    ASSERT_EQ(CreateCodec(codec), 0);
    const std::vector<host::Format> formats = host::ListFormats(*codec);
    ASSERT_EQ(formats.size(), 42u);
    for (uint32_t i = 0; i < 42; ++i) EXPECT_EQ(formats[i].id, 3450 + i + (i >= 19));

    CDF& fullHd = *formats[13].object;
    EXPECT_EQ(static_cast<host::DataFormat&>(fullHd).AttributeCount(), 49u + 1);  // the host adds DFA_Compressed
    // A picture, its header, and the motion of its 84-byte macroblocks.
    EXPECT_EQ(GetOr(fullHd, DFA_PictureStateSize), 1920u * 1088 * 3 / 2 + 6128 + 120 * 68 * 84);
    EXPECT_EQ(GetOr(fullHd, DFA_MaxFrameSize), 1920u * 1080 * 3 / 2);
    EXPECT_EQ(GetOr(*formats[23].object, DFA_PictureStateSize), 320u * 192 * 3 / 2 + 6128 + 20 * 12 * 84);
    EXPECT_EQ(int(90000 / formats[0].frameRate), 3002);
    EXPECT_EQ(int(90000 / formats[5].frameRate), 1501);
}

TEST_F(Module, TheFormatListEndsAlsoWhereTheHostHandsOutNoSuccessor) {
    host_.GetEnvironment().endsListsWithNothing = true;
    Ref<ICodec> codec;
    ASSERT_EQ(CreateCodec(codec), 0);
    EXPECT_EQ(host::ListFormats(*codec).size(), 42u);
}

}  // namespace
