// The host refuses each of the module's calls in turn.
#include "interfaces/Attributes.h"
#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;

// A countdown in the host's call hook picks the one call to refuse. Each run starts it higher,
// which moves the refusal through the scenario, and the object count after the run shows whether
// the failure path gave everything back.
class HostFailure : public ModuleFixture {
protected:
    // Runs `scenario` until a run has had none of its calls refused.
    template <typename Scenario>
    void RefuseEachCallOf(Scenario scenario, int stride = 1) {
        // The countdown moves only while inModule_ is set. Started at 3, it lets three calls pass
        // and refuses the fourth, which finds 0; after that it is negative, so a run has one
        // refusal at most.
        host.GetEnvironment().refusesCall = [this] { return inModule_ && callsUntilRefusal_-- == 0; };
        const int objectsBefore = host.GetEnvironment().liveObjects;
        // Up to 200 each call has its turn; from there on the steps are `stride` wide: with 17,
        // calls 200, 217, 234.
        for (int refused = 0;; refused += refused < 200 ? 1 : stride) {
            SCOPED_TRACE(testing::Message() << "call " << refused);
            callsUntilRefusal_ = refused;
            scenario();
            ASSERT_EQ(host.GetEnvironment().liveObjects, objectsBefore);
            ASSERT_EQ(plugin.GetModule().canUnloadNow(&host), 0);
            // A count that is not negative means the scenario ended before the refusal was due:
            // with 210 calls, a start of 217 leaves 7.
            if (callsUntilRefusal_ >= 0) break;
        }
    }

    // Only what the module asks of the host is refused, not what the test does.
    template <typename Call>
    bool Succeeds(Call call) {
        inModule_ = true;
        const bool succeeded = call() == 0;
        inModule_ = false;
        return succeeded;
    }

    bool inModule_ = false;
    int callsUntilRefusal_ = 0;
};

TEST_F(HostFailure, FromRegistrationToTheEndOfTheFormatListNothingIsKept) {
    const host::Module& module = plugin.GetModule();
    ITQSUnknown* services = &host.Interface();
    RefuseEachCallOf(
        [&] {
            Ref<IPluginDefinition> definition;
            Ref<IComponentDefinition> component;
            Ref<ITQSClassFactory> factory;
            Ref<ICodec> codec;
            // Each run has to go through startup again. This call is outside Succeeds, so nothing
            // it asks of the host is refused.
            module.shutdown();
            // The result is ignored on purpose: after its one refusal the host answers again, and
            // registration is tried on a module whose startup may have failed.
            Succeeds([&] { return module.startup(services); });
            const bool registered = Succeeds([&] { return module.registerPlugin(services, definition.Receive()); });
            EXPECT_EQ(registered, bool(definition));
            Succeeds([&] { return module.registerComponent(services, 0, component.Receive()); });
            ReceiveFrom(factory, [&](void** out) {
                return module.getClassFactory(services, &kCodecClassId, &ITQSClassFactory::kId, out);
            });
            const auto create = [&](void** out) {
                return factory->CreateInstance(services, nullptr, ICodec::kId, out);
            };
            // A refused creation ends the run here, and the Ref locals let go of what was obtained
            // before the objects are counted.
            if (!Succeeds([&] { return ReceiveFrom(codec, create); })) return;

            // One raw pointer carries the walk from call to call, so an entry still held when the
            // walk stops has to be released by hand.
            CDF* format = nullptr;
            int listed = 0;
            while (Succeeds([&] { return codec->GetCapabilities(&format); }) && listed < 100) ++listed;
            EXPECT_LT(listed, 100);  // an entry that the host calls invalid starts the walk again, but it ends
            if (format) format->Release();
        },
        17);
}

TEST_F(HostFailure, AFrameEitherFailsOrIsRightAndTheInstanceCanStartAgain) {
    for (const uint32_t id : {kProxyFormat, kCifFormat}) {
        const host::Format format = Format(id);
        const host::RawFormat raw = Raw(format);
        const Bytes source = MovingClip(format.frame)(0);
        // Encoded and played while nothing is refused, these are the bytes and the picture that a
        // successful run must match.
        const std::vector<Sample> samples = Encode(
            format, raw, [&](int) { return source; }, 1);
        const Bytes picture = Play(format, raw, samples).at(0);

        const auto encodes = [&](ICodec& codec) {
            Bytes output(100'000), descriptions(kMinSampleDescSize);
            const auto in = host.NewBuffer(source.data(), source.size()),
                       out = host.NewBuffer(output.data(), output.size());
            Set(*out, BDA_SampleDescMemory, descriptions.data());
            Set(*out, BDA_SampleDescSize, kMinSampleDescSize);
            if (!Succeeds([&] { return codec.SetInputOutputDataFormats(raw.object.get(), format.object.get()); }))
                return false;
            if (!Succeeds([&] { return codec.ProcessBuffers(in.get(), out.get()); })) return false;
            // A FirstSize of 0 means that no sample has come out yet, so the flush has to deliver
            // it into the same buffer.
            if (GetOr(*out, BDA_FirstSize) == 0 && !Succeeds([&] { return codec.FlushBuffers(out.get()); }))
                return false;
            output.resize(GetOr(*out, BDA_FirstSize));
            EXPECT_TRUE(output == samples[0].bytes && GetOr(*out, BDA_SampleCount) == 1);
            return true;
        };
        const auto decodes = [&](ICodec& codec) {
            Bytes frame(raw.frameBytes);
            const auto in = host.NewBuffer(samples[0].bytes.data(), samples[0].bytes.size());
            const auto end = host.NewBuffer(), out = host.NewBuffer(frame.data(), frame.size());
            Set(*end, BDA_Status, BD_BufferStatus_t::EndOfStream);
            if (!Succeeds([&] { return codec.SetInputOutputDataFormats(format.object.get(), raw.object.get()); }))
                return false;
            if (!Succeeds([&] { return codec.ProcessBuffers(in.get(), out.get()); })) return false;
            // The picture is compared only after the end of the stream has gone in, as the decoder
            // may hold it back until then.
            if (!Succeeds([&] { return codec.ProcessBuffers(end.get(), out.get()); })) return false;
            EXPECT_TRUE(frame == picture && GetOr(*out, BDA_Status) == BD_BufferStatus_t::PictureReady);
            return true;
        };
        const auto twiceAtMost = [&](auto run) {
            // `run` is copied because the returned lambda outlives this parameter.
            return [&, run] {
                const Ref<ICodec> codec = plugin.CreateCodec();
                // The only refusal can spoil the first attempt alone, so the second, on the same
                // instance, has to succeed.
                EXPECT_TRUE(run(*codec) || run(*codec));
            };
        };
        RefuseEachCallOf(twiceAtMost(encodes));
        RefuseEachCallOf(twiceAtMost(decodes));
    }
}

}  // namespace
