// Feeds arbitrary bytes to the loaded module's decode operations. An input is an Annex B stream, and the bytes before
// its first start code say what the host does with it; without any, it plays the stream sample by sample.

#include <algorithm>
#include <array>
#include <vector>

#include "codec/stream/Headers.h"
#include "common/ErrorCodes.h"
#include "fuzz/Fuzzing.h"
#include "interfaces/Attributes.h"
#include "tests/support/LoadedCodec.h"

namespace {

using namespace fuzz;
using namespace support;

// Each of these bounds the time of one input, and hides no code.
constexpr size_t kMaxUnits = 100;
constexpr int kMaxSteps = 24;
constexpr int kMaxCallsToDrain = 10'000;

std::vector<codec::SequenceParameterSetInfo> SequencesIn(ByteSpan stream) {
    std::vector<codec::SequenceParameterSetInfo> sets;
    size_t offset = 0;
    while (const auto unit = codec::FindNextNalUnit(stream, offset)) {
        codec::SequenceParameterSetInfo sps;
        if (unit->Type() == codec::NalType::Sps && codec::ParseSequenceParameterSet(*unit, sps) == kSuccessful)
            sets.push_back(sps);
    }
    return sets;
}

// A format of each small size, with an undamaged stream of it.
struct Target {
    host::Format format;
    host::RawFormat raw;
    std::vector<Sample> sound;  // an IDR picture and a P picture
    Bytes lastSoundFrame;

    bool HasHeightOf(const codec::SequenceParameterSetInfo& sps) const {
        return int(format.coded.height) == codec::CroppedHeight(sps);
    }
};

struct Bed : LoadedCodec {
    Bed() {
        for (const uint32_t id : {3474, 3491, 3492, 3456}) {
            const host::Format format = Format(id);
            const host::RawFormat raw = CodedRaw(format);
            const auto grey = [&](int frame) { return Bytes(raw.frameBytes, uint8_t(90 + 9 * frame)); };
            const std::vector<Sample> sound = Encode(format, raw, grey, 2);
            targets.push_back({format, raw, sound, Play(format, raw, sound).back()});
        }
    }

    // The format that the stream's first sequence parameter set fits, if there is one.
    const Target& TargetFor(ByteSpan stream) const {
        for (const codec::SequenceParameterSetInfo& sps : SequencesIn(stream))
            for (const Target& target : targets)
                if (target.HasHeightOf(sps)) return target;
        return targets.front();
    }

    std::vector<Target> targets;
};

enum class Way { Samples, Chunks, Frames, Count };

class CarelessPlayer {
public:
    CarelessPlayer(Bed& bed, const Target& target, Choices choices)
        : host_(bed.host),
          target_(target),
          choices_(choices),
          codec_(bed.plugin.CreateCodec()),
          published_(Ref<CDF>::Adopt(target.format.object->Duplicate())),
          frame_(target.raw.frameBytes),
          output_(host_.NewBuffer(frame_.data(), frame_.size())) {
        Require(codec_->SetInputOutputDataFormats(published_.get(), target.raw.object.get()) == kCmOk, "it opens");
    }

    void Play(ByteSpan stream) {
        way_ = Way(choices_.Below(size_t(Way::Count)));
        samples_ = SplitIntoSamples(stream, 1 + int(choices_.Below(3)));
        const bool testsRecovery = choices_.OneIn(4);
        if (way_ == Way::Frames) Preset(samples_.front().bytes);

        for (int step = 0; step < kMaxSteps && next_ < samples_.size(); ++step) {
            Interfere();
            Feed(samples_[next_++].bytes);
        }
        if (testsRecovery && way_ != Way::Frames && !mixedWays_) return RequireRecovery();
        Drain();
    }

private:
    void Interfere() {
        switch (choices_.Below(16)) {
            case 1: Preset(choices_.From(samples_).bytes); break;
            case 2: codec_->FlushBuffers(nullptr); break;
            case 3: Process({}, BD_BufferStatus_t::EndOfStream); break;
            case 4: next_ = choices_.Below(samples_.size()); break;
            case 5: Scribble(choices_.From(states_).span()); break;
            case 6: std::swap(choices_.From(states_), states_.front()); break;
            case 7: choices_.From(states_) = ExactMemory(choices_.Number(3) % (StateBytes() + 2)); break;
            case 8: DecodeFrame(nullptr, 0); break;
            case 9: Feed({}); break;
            case 10: Feed(choices_.Rest()); break;
            case 11:
                way_ = Way(choices_.Below(size_t(Way::Count)));
                mixedWays_ = true;
                break;
            default: break;
        }
    }

    void Feed(ByteSpan sample) {
        if (way_ == Way::Samples) {
            Process(sample, BD_BufferStatus_t::WholeSample);
        } else if (way_ == Way::Chunks) {
            const size_t cut = std::min<size_t>(choices_.Byte(), sample.size());
            Process(sample.first(cut), BD_BufferStatus_t::None);
            Process(sample.subspan(cut), BD_BufferStatus_t::None);
        } else {
            const ExactMemory memory(sample);
            DecodeFrame(memory.data(), memory.size());
            std::rotate(states_.begin(), states_.begin() + 1, states_.end());
        }
    }

    // Whether the call either failed or brought a picture.
    bool Process(ByteSpan bytes, BD_BufferStatus_t status) {
        const ExactMemory memory(bytes);
        const auto input =
            host_.NewBuffer(status == BD_BufferStatus_t::EndOfStream ? nullptr : memory.data(), memory.size());
        Set(*input, BDA_Status, status);
        const CMResult result = Checked(codec_->ProcessBuffers(input.get(), output_.get()));
        return result != kCmOk || GetOr(*output_, BDA_Status) == BD_BufferStatus_t::PictureReady;
    }

    void Drain() {
        for (int calls = 0; Process({}, BD_BufferStatus_t::EndOfStream); ++calls)
            Require(calls < kMaxCallsToDrain, "a stream ends");
    }

    // The first pair is lost if it happens to look like the rest of the picture that was in progress.
    void RequireRecovery() {
        for (int pair = 0; pair < 2; ++pair)
            for (const Sample& sample : target_.sound) Feed(sample.bytes);
        Drain();
        Require(std::ranges::equal(frame_.span(), target_.lastSoundFrame), "decoding is exact from an IDR picture");
    }

    void Preset(ByteSpan sample) {
        const ExactMemory memory(sample);
        Checked(codec_->Preset(host_.NewBuffer(memory.data(), memory.size()).get(), published_.get(), nullptr));
        for (ExactMemory& state : states_)
            if (state.size() != StateBytes()) state = ExactMemory(StateBytes());
    }

    // Left alone, it predicts from the last two pictures: the later is the first reference of a P picture.
    void DecodeFrame(const uint8_t* sample, size_t size) {
        constexpr uint32_t kSelections[] = {kShowFirstReference, kShowSecondReference, 0};
        const Ref<BufferDescriptor> first = ChooseState(2), second = ChooseState(1), current = ChooseState(0);
        Checked(codec_->DecodeFrame(host_.NewBuffer(sample, size).get(), host_.NewBuffer().get(), first.get(),
                                    second.get(), current.get(), output_.get(), choices_.From(kSelections)));
    }

    // A buffer may leave its size unstated if it has the one that was published.
    Ref<BufferDescriptor> ChooseState(size_t usual) {
        const size_t choice = choices_.Below(8);
        const ExactMemory& state = states_[(usual + choice) % states_.size()];
        if (choice == 7 || state.size() == 0) return host_.NewBuffer();
        return host_.NewBuffer(state.data(), choice >= 3 && state.size() >= StateBytes() ? 0 : state.size());
    }

    // Aims at the snapshot, at the picture's header or at the motion that ends the buffer; any samples are as good as
    // any others.
    void Scribble(std::span<uint8_t> state) {
        constexpr size_t kPlaces[] = {0, 256, 512, 768, 6112};
        const size_t which = choices_.Below(std::size(kPlaces) + 1);
        const size_t origin = which < std::size(kPlaces)
                                  ? kPlaces[which]
                                  : state.size() - std::min<size_t>(choices_.Number(3) + 1, state.size());
        const size_t first = std::min(origin + choices_.Byte(), state.size());
        const size_t count = std::min<size_t>(choices_.Byte() + 1, state.size() - first);
        std::ranges::fill(state.subspan(first, count), choices_.Byte());
    }

    size_t StateBytes() const { return GetOr(*published_, DFA_PictureStateSize); }

    static CMResult Checked(CMResult result) {
        Require(result != kCmException, "bad input has a code of its own");
        return result;
    }

    host::Host& host_;
    const Target& target_;
    Choices choices_;
    Ref<ICodec> codec_;
    Ref<CDF> published_;
    ExactMemory frame_;
    Ref<BufferDescriptor> output_;
    std::array<ExactMemory, 3> states_;

    std::vector<Sample> samples_;
    size_t next_ = 0;
    Way way_ = Way::Samples;
    bool mixedWays_ = false;
};

size_t CountUnits(ByteSpan stream) {
    size_t count = 0, offset = 0;
    while (codec::FindNextNalUnit(stream, offset)) ++count;
    return count;
}

Bed& TheBed() {
    static Bed bed;
    return bed;
}

}  // namespace

// The module's counters are seen only if it is loaded before fuzzing starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheBed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteSpan input(data, size);
    const size_t scriptBytes = codec::FindStartCode(input, 0);
    const ByteSpan stream = input.subspan(scriptBytes);
    if (CountUnits(stream) > kMaxUnits) return 0;

    Bed& bed = TheBed();
    CarelessPlayer(bed, bed.TargetFor(stream), Choices(input.first(scriptBytes))).Play(stream);
    bed.host.DebugMessages().Take();
    bed.host.LoggedMessages().Take();
    return 0;
}
