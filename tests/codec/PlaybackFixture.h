// Plays samples through a fresh decoder of the module, whole or in chunks, and goes on after failures.
#pragma once

#include <functional>
#include <random>
#include <vector>

#include "tests/codec/ModuleFixture.h"
#include "tests/support/StreamDecoder.h"

class PlaybackFixture : public ModuleFixture {
protected:
    // Goes on after failures, which it collects. `cut` gives the size of each chunk; without it, whole samples are fed.
    std::vector<support::Bytes> PlayThrough(const std::vector<support::Sample>& samples,
                                            const std::function<size_t()>& cut = {}, bool preset = false) {
        std::vector<support::Bytes> frames;
        const Ref<ICodec> codec = plugin.CreateCodec();
        host::StreamDecoder decoder(host, codec, format_, CodedRaw(format_),
                                    [&](support::ByteSpan frame) { frames.emplace_back(frame.begin(), frame.end()); });
        if (preset) {
            const Ref<BufferDescriptor> first = host.NewBuffer(samples[0].bytes.data(), samples[0].bytes.size());
            EXPECT_EQ(codec->Preset(first.get(), format_.object.get(), nullptr), 0u);
        }

        failures_.clear();
        const auto fails = [&](auto call) {
            const Failure failure = FailureOf(call);
            if (failure != Failure()) failures_.push_back(failure);
            return failure != Failure();
        };
        const support::Bytes stream = support::Concatenate(samples);
        for (support::ByteSpan rest = stream; cut && !rest.empty();) {
            const size_t size = std::min(cut(), rest.size());
            fails([&] { decoder.DecodeChunk(rest.first(size)); });
            rest = rest.subspan(size);
        }
        for (size_t i = 0; !cut && i < samples.size(); ++i) fails([&] { decoder.DecodeSample(samples[i].bytes); });
        while (fails([&] { decoder.Finish(); }) && failures_.size() < 1000) continue;
        return frames;
    }

    // Chunks of one size; none for whole samples.
    static std::function<size_t()> Chunks(size_t size) {
        if (size == 0) return {};
        return [size] { return size; };
    }

    std::function<size_t()> RandomCuts(size_t longest) {
        return [this, longest] { return 1 + random_() % longest; };
    }

    host::Format format_;
    std::vector<Failure> failures_;
    std::mt19937 random_{1};
};
