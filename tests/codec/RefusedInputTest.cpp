// A unit that fails while the stream buffer is full must not take the refused input down with it.
#include "interfaces/Attributes.h"
#include "tests/codec/ModuleFixture.h"

namespace {

using namespace support;
using Status = BD_BufferStatus_t;

class RefusedInput : public ModuleFixture {
protected:
    void SetUp() override {
        samples_ = Encode(format_, raw_, MovingClip(format_.coded), 40);
        expected_ = Play(format_, raw_, samples_);
        ASSERT_EQ(expected_.size(), 40u);
        // The first picture comes out with this sample.
        bool out = false;
        host::StreamDecoder decoder(host, plugin.CreateCodec(), format_, raw_, [&](ByteSpan) { out = true; });
        while (!out) decoder.DecodeSample(samples_[first_++].bytes);
        --first_;
    }

    // After the sample that brings out the first picture: `failing` picture parameter sets that name no possible
    // sequence parameter set, each of which fails on its own, and a filler unit that ends 1000 bytes before the
    // buffer's limit.
    Bytes Damaged(int failing) const {
        Bytes stream;
        for (size_t i = 0; i < samples_.size(); ++i) {
            stream.insert(stream.end(), samples_[i].bytes.begin(), samples_[i].bytes.end());
            if (i == first_) {
                for (int unit = 0; unit < failing; ++unit) stream.insert(stream.end(), {0, 0, 1, 0x68, 0x82, 0x98});
                stream.insert(stream.end(), {0, 0, 1, 12});
                stream.insert(stream.end(), (8 << 20) - 1000 - stream.size(), 0xFF);
                stream.push_back(0x80);
            }
        }
        return stream;
    }

    // Offers the stream in chunks of 8 MiB and then 1 MiB, again while a chunk is refused, without calls that only
    // fetch pictures, and then drains it. Expects `failing` failures and every picture.
    void PlayInChunks(const Bytes& stream, int failing);

    const host::Format format_ = Format(kProxyFormat);
    const host::RawFormat raw_ = CodedRaw(format_);
    std::vector<Sample> samples_;
    std::vector<Bytes> expected_;
    size_t first_ = 0;
};

// The host offers the next chunk at once after a picture. That chunk finds the buffer full, the call works on what
// waits and meets a failing unit; with two of them, so does the call that offers the chunk again. Each is reported.
TEST_F(RefusedInput, AChunkOfferedWhenAUnitFailsIsNotLost) {
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(testing::Message() << failing << " failing units");
        PlayInChunks(Damaged(failing), failing);
    }
}

void RefusedInput::PlayInChunks(const Bytes& stream, int failing) {
    Bytes frame(raw_.frameBytes);
    const Ref<ICodec> codec = plugin.CreateCodec();
    ASSERT_EQ(codec->SetInputOutputDataFormats(format_.object.get(), raw_.object.get()), 0u);
    std::vector<Bytes> frames;
    int failures = 0;
    // The input's status, which a failing call leaves as the host set it.
    const auto process = [&](const uint8_t* data, size_t size, Status status) {
        const auto in = host.NewBuffer(data, size), out = host.NewBuffer(frame.data(), frame.size());
        Set(*in, BDA_Status, status);
        const CMResult result = codec->ProcessBuffers(in.get(), out.get());
        failures += result != 0;
        const bool picture = result == 0 && GetOr(*out, BDA_Status) == Status::PictureReady;
        if (picture) frames.push_back(frame);
        return std::tuple(GetOr(*in, BDA_Status), picture, result == 0);
    };
    for (size_t at = 0, size = 8 << 20; at < stream.size(); size = 1 << 20) {
        size = std::min(size, stream.size() - at);
        if (std::get<0>(process(&stream[at], size, Status::None)) != Status::InputRefused) at += size;
    }
    // A call at the end that fails goes on to the next unit.
    for (int calls = 0; calls < 1000; ++calls) {
        const auto [status, picture, succeeded] = process(nullptr, 0, Status::EndOfStream);
        if (succeeded && !picture) break;
    }
    EXPECT_EQ(codec->FlushBuffers(nullptr), 0u);
    EXPECT_EQ(failures, failing);
    EXPECT_TRUE(frames == expected_) << frames.size() << " pictures";
}

// Whole samples: more than the buffer waits when the next sample comes, which is refused while the failing unit is
// decoded.
TEST_F(RefusedInput, ASampleOfferedWhenAUnitFailsIsNotLost) {
    std::vector<Sample> samples = samples_;
    samples[first_].bytes.insert(samples[first_].bytes.end(), {0, 0, 1, 0x68, 0x82, 0x98, 0, 0, 1, 12});
    samples[first_].bytes.insert(samples[first_].bytes.end(), 9 << 20, 0xFF);
    samples[first_].bytes.push_back(0x80);
    std::vector<Bytes> frames;
    int failures = 0;
    host::StreamDecoder decoder(host, plugin.CreateCodec(), format_, raw_,
                                [&](ByteSpan frame) { frames.emplace_back(frame.begin(), frame.end()); });
    for (const Sample& sample : samples)
        failures += FailureOf([&] { decoder.DecodeSample(sample.bytes); }) != Failure();
    // Each call of this stream brings a picture, so the failure comes with the call at the end that brings none.
    failures += FailureOf([&] { decoder.Finish(); }) != Failure();
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(frames == expected_) << frames.size() << " pictures";
}

// Whole samples: a host that offers a refused sample again in the same buffer finds the status that the codec left
// there. The call must not answer it with a refusal for ever.
TEST_F(RefusedInput, ASampleOfferedAgainWithTheStatusTheCodecLeftIsNotRefusedForEver) {
    Bytes frame(raw_.frameBytes);
    const Ref<ICodec> codec = plugin.CreateCodec();
    ASSERT_EQ(codec->SetInputOutputDataFormats(format_.object.get(), raw_.object.get()), 0u);
    const auto in = host.NewBuffer(), out = host.NewBuffer(frame.data(), frame.size());
    std::vector<Bytes> input;
    for (const Sample& sample : samples_) input.push_back(sample.bytes);
    input[first_].insert(input[first_].end(), {0, 0, 1, 12});
    input[first_].insert(input[first_].end(), 9 << 20, 0xFF);
    input[first_].push_back(0x80);
    Set(*in, BDA_Status, Status::WholeSample);
    int refusals = 0, failures = 0;
    for (size_t i = 0; i < input.size() && refusals < 100;) {
        host::Describe(*in, input[i].data(), input[i].size());
        const CMResult result = codec->ProcessBuffers(in.get(), out.get());
        failures += result != 0;
        if (result == 0 && GetOr(*in, BDA_Status) == Status::InputRefused) {
            ++refusals;
            continue;
        }
        Set(*in, BDA_Status, Status::WholeSample);
        ++i;
    }
    EXPECT_LT(refusals, 100) << failures << " failures";
    EXPECT_EQ(codec->FlushBuffers(nullptr), 0u);
}

}  // namespace
