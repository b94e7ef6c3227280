// Drives the loaded module as a careless host would: any pair of formats, any buffer attributes, any order of calls, in
// both directions. An input is the list of the host's decisions.
//
// The host never claims more memory than it has. It asks the module for the least that will do, and offers just that.

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "fuzz/Fuzzing.h"
#include "interfaces/Attributes.h"
#include "tests/support/LoadedCodec.h"

namespace {

using namespace fuzz;
using namespace support;

// An input ends after so many calls, or once they have cost as much as converting so many pixels.
constexpr int kMaxCalls = 24;
// With 24 calls this is 480 bytes. A longer input is turned away before any call is made.
constexpr size_t kMaxDecisions = 20 * kMaxCalls;
// Compared only between calls, so the last call may overshoot it.
constexpr uint32_t kPixelBudget = 1920 * 1080;
constexpr uint32_t kCostOfEncoding = 3;  // per coded pixel

constexpr uint32_t kLargestFrameBytes = 48 << 20;

struct Bed : LoadedCodec {
    // The base is constructed first, so the plugin is there for ListFormats. Formats of equal
    // coded size share one sample, which is encoded for the first of them.
    Bed() : formats(host::ListFormats(*plugin.CreateCodec())) {
        for (const host::Format& format : formats) {
            Bytes& sample = samples[{format.coded.width, format.coded.height}];
            const host::RawFormat raw = CodedRaw(format);
            const auto grey = [&](int) { return Bytes(raw.frameBytes, 100); };
            if (sample.empty()) sample = Encode(format, raw, grey, 1).at(0).bytes;
        }
    }

    const Bytes& SampleOf(const host::Format& format) const {
        return samples.at({format.coded.width, format.coded.height});
    }

    std::vector<host::Format> formats;
    std::map<std::pair<uint32_t, uint32_t>, Bytes> samples;  // an IDR picture of each coded size
};

// The least value from 1 to `most` for which `suffices`, or `most`.
template <typename Predicate>
uint32_t Least(uint32_t most, Predicate suffices) {
    // Halves the range, so `suffices` must stay true once it becomes true. With `most` 8 and a
    // threshold of 5, it tries 4, 6 and 5, and returns 5. The initial `most` is never tried:
    // getting it back means that every value tried was refused.
    uint32_t low = 1;
    while (low < most) {
        const uint32_t middle = low + (most - low) / 2;
        suffices(middle) ? most = middle : low = middle + 1;
    }
    return most;
}

// A descriptor and the memory behind it.
struct Buffer {
    // The descriptor points into this block. Moving a Buffer hands over the block without
    // relocating it, so the address stays valid.
    ExactMemory memory;
    Ref<BufferDescriptor> descriptor;

    BufferDescriptor* get() const { return descriptor.get(); }
};

// Draws every decision from one run of bytes, in order, so an added or removed draw changes the
// meaning of all the bytes after it.
class CarelessHost {
public:
    CarelessHost(Bed& bed, Choices choices)
        : bed_(bed), choices_(choices), codec_(bed.plugin.CreateCodec()), format_(&bed.formats.front()) {}
    // A call may have left the module shut down, and the next input uses the same one. This runs
    // before the members are destroyed, so the codec is released after the restart.
    ~CarelessHost() { bed_.plugin.GetModule().startup(&bed_.host.Interface()); }

    void Run() {
        // A first byte such as 31 skips this, and the calls then meet a codec without formats.
        if (!choices_.OneIn(32)) Configure();
        // Running out of decisions does not prevent the first call, so an empty input still does
        // something.
        for (int call = 0; call < kMaxCalls && spent_ < kPixelBudget && (call == 0 || !choices_.Exhausted()); ++call)
            Require(MakeCall() != kCmException, "a careless call has a code of its own");
    }

private:
    CMResult MakeCall() {
        // Zero and 11 to 15 take the default, which is ordinary work in the configured direction.
        // Other cases ignore the direction, so an encoder may be asked to decode.
        switch (choices_.Below(16)) {
            case 1: return Configure();
            case 2: return Encode(nullptr);
            case 3: return codec_->FlushBuffers(nullptr);
            case 4: return DecodeStream();
            case 5: return Preset();
            case 6: return UseParameters();
            case 7: return ReadError();
            case 8: return StopOrStartModule();
            case 9: return WalkCapabilities();
            case 10: return DecodeFrame();
            // The temporary Buffer lives until the return expression is complete, so the frame's
            // memory outlasts the call.
            default: return encodes_ ? Encode(NewFrame().get()) : DecodeFrame();
        }
    }

    // ---- Formats

    CMResult Configure() {
        const host::Format& format = choices_.From(bed_.formats);
        const bool encodes = choices_.OneIn(2);
        const Ref<UDF> raw = ChooseUncompressed(format);
        const Ref<CDF> compressed = ChooseCompressed(format);
        IDataFormat* input = encodes ? raw.get() : compressed.get();
        // Normally the output is of the other kind than the input. When the draw is true, both are
        // of the same kind: raw to raw, or compressed to compressed.
        IDataFormat* output = encodes == choices_.OneIn(64) ? raw.get() : compressed.get();

        const CMResult result = codec_->SetInputOutputDataFormats(OrNull(input), OrNull(output));
        spent_ += format.coded.width * format.coded.height / 4;
        // After a failed configuration the count stays unknown, while `format_` and `encodes_`
        // still describe the last one that succeeded.
        picturesOwed_.reset();
        if (result == kCmOk) {
            picturesOwed_ = 0;
            format_ = &format;
            encodes_ = encodes;
        }
        return result;
    }

    Ref<UDF> ChooseUncompressed(const host::Format& format) {
        Ref<UDF> raw = bed_.Raw(format, choices_.From(host::kPixelLayouts)).object;
        VaryCode(*raw, DFA_RasterGeometry, 4);
        VaryCode(*raw, DFA_FieldOrder, 12);
        VaryCode(*raw, DFA_Resolution, 4);
        VaryCode(*raw, DFA_SignalStandard, 11);
        VaryCode(*raw, DFA_ColorSpace, 5);
        VaryCode(*raw, DFA_ColorComponentOrder, 13);
        VaryCode(*raw, DFA_ComponentType, 11);
        VaryCode(*raw, DFA_ChromaSubSampling, 10);
        VaryCode(*raw, DFA_LineOrientation, 2);
        return raw;
    }

    Ref<CDF> ChooseCompressed(const host::Format& format) {
        static constexpr Attribute<uint32_t> kNumbers[] = {
            DFA_MaxFrameSize,     DFA_FirstActiveLine, DFA_SecondFieldFirstLine, DFA_LineOffset,
            DFA_Field2LineOffset, DFA_CodedWidth,      DFA_CodedHeight,          DFA_FieldCount,
            DFA_RasterWidth,      DFA_RasterHeight,    DFA_CompressionId};
        // The changes go to a duplicate, because the bed's own format serves later inputs too.
        Ref<CDF> compressed = Ref<CDF>::Adopt(format.object->Duplicate());
        // Exhausted choices yield zero, which makes OneIn(4) false, so this loop ends with the
        // input.
        while (choices_.OneIn(4)) {
            const Attribute<uint32_t>& number = choices_.From(kNumbers);
            Set(*compressed, number, Near(GetOr(*compressed, number)));
            VaryCode(*compressed, DFA_FrameLayout, 4);
            VaryCode(*compressed, DFA_SignalStandard, 11);
            if (choices_.OneIn(4)) compressed->SetText(DFA_FamilyName.id, "JFIF", 5);
        }
        return compressed;
    }

    // The host's codes are single bits.
    template <typename Code>
    void VaryCode(IDataFormat& format, const Attribute<Code>& attribute, int bits) {
        // Below 128 the attribute is left alone, and 255 stores any number. Between them one bit
        // is set: with 4 bits, 134 gives 6 % 4 = 2, and so the code 4.
        const uint8_t choice = choices_.Byte();
        if (choice >= 128)
            Set(format, attribute, Code{choice == 255 ? choices_.Number() : 1u << (choice - 128) % bits});
    }

    uint32_t Near(uint32_t value) {
        // A byte of 255 is a step of -1, and zero leaves the value as it is. Unsigned arithmetic
        // wraps, so one below 0 is 4294967295. The byte 128 replaces the value altogether.
        const auto step = static_cast<int8_t>(choices_.Byte());
        return step == INT8_MIN ? choices_.Number() : value + step;
    }

    template <typename T>
    T* OrNull(T* pointer) {
        return choices_.OneIn(64) ? nullptr : pointer;
    }

    // ---- Buffers

    Buffer NewBuffer(ExactMemory memory) {
        // The size is stated even when the pointer is withheld, so the module also meets a null
        // address with a length.
        Ref<BufferDescriptor> descriptor = bed_.host.NewBuffer(OrNull(memory.data()), memory.size());
        return {std::move(memory), std::move(descriptor)};
    }

    // The module judges a frame's pitch and size before it misses the memory.
    bool IsLargeEnough(BufferDescriptor& frame, const Attribute<uint32_t>& attribute, uint32_t value) {
        // The frame has no memory yet, so only the complaint about size counts; any other result
        // passes. Each probe leaves its value behind in the frame.
        Set(frame, attribute, value);
        return codec_->ProcessBuffers(&frame, &frame) != kCmBufferTooSmall;
    }

    Buffer NewFrame() {
        spent_ += format_->frame.width * format_->frame.height / 2;
        if (encodes_) spent_ += kCostOfEncoding * format_->coded.width * format_->coded.height;

        const Ref<BufferDescriptor> frame = bed_.host.NewBuffer();
        const auto least = [&](const Attribute<uint32_t>& attribute, uint32_t most) {
            return Least(most, [&](uint32_t value) { return IsLargeEnough(*frame, attribute, value); });
        };
        if (choices_.OneIn(2)) Set(*frame, BDA_LinePitch, Near(least(BDA_LinePitch, 1 << 16)));
        if (choices_.OneIn(2)) Set(*frame, BDA_FieldGap, Near(0));
        Set(*frame, BDA_ExtraLinesValid, _tqsBool{choices_.OneIn(2)});
        // Searched last, so that the module judges the size with the pitch, the gap and the extra
        // lines already in place.
        const uint32_t size = least(BDA_BufferSize, kLargestFrameBytes);
        // Every size tried was refused, so the frame goes out without memory.
        if (size == kLargestFrameBytes) return {ExactMemory(), frame};

        // The spare bytes lie before the frame. Its end is still the end of the block, where an
        // overrun is noticed.
        const size_t misalignment = choices_.OneIn(4) ? choices_.Below(16) : 0;
        ExactMemory memory(misalignment + size);
        if (encodes_) FillWithPattern(memory.span());
        // A size of 0 leaves it unstated, though the block is still as large as the module asked.
        host::Describe(*frame, memory.data() + misalignment, choices_.OneIn(4) ? 0 : size);
        return {std::move(memory), frame};
    }

    // Among other things, this makes floating-point samples that are no numbers.
    void FillWithPattern(std::span<uint8_t> bytes) {
        // Up to 8 drawn bytes fill any frame, by doubling: 3 bytes in a block of 10 become 6, then
        // 10. A copy is never longer than what is already filled, so source and target do not
        // overlap.
        size_t filled = std::min(1 + choices_.Below(8), bytes.size());
        for (uint8_t& byte : bytes.first(filled)) byte = choices_.Byte();
        for (; filled < bytes.size(); filled *= 2)
            std::memcpy(&bytes[filled], bytes.data(), std::min(filled, bytes.size() - filled));
    }

    Buffer NewSample() {
        // May be a picture of another format's size, which contradicts the configuration. The copy
        // below may keep only a short beginning of it, or nothing.
        const ByteSpan sample = bed_.SampleOf(choices_.OneIn(8) ? choices_.From(bed_.formats) : *format_);
        return NewBuffer(ExactMemory(choices_.OneIn(8) ? sample.first(choices_.Below(sample.size())) : sample));
    }

    // ---- Operations

    // Without a frame, flushes.
    CMResult Encode(BufferDescriptor* frame) {
        const Buffer output = NewBuffer(ExactMemory(choices_.OneIn(4) ? choices_.Number(2) : 1 << 18));
        const ExactMemory descriptions(Near(kMinSampleDescSize) % 4096);
        Set(*output.descriptor, BDA_SampleDescMemory, OrNull(descriptions.data()));
        Set(*output.descriptor, BDA_SampleDescSize, uint32_t(descriptions.size()));
        const CMResult result =
            frame ? codec_->ProcessBuffers(frame, OrNull(output.get())) : codec_->FlushBuffers(output.get());
        Require(GetOr(*output.descriptor, BDA_FirstSize) <= output.memory.size(), "the output fits its buffer");
        // A failed call may or may not have taken the frame, so the count is unknown until the
        // next successful configuration.
        if (result != kCmOk) picturesOwed_.reset();
        // A frame that brings no sample leaves 1 owed. Another that brings one sample keeps it at
        // 1, and a flush must then bring the last.
        if (picturesOwed_) *picturesOwed_ += (frame ? 1 : 0) - int(GetOr(*output.descriptor, BDA_SampleCount));
        Require(frame || picturesOwed_.value_or(0) == 0, "a flush brings every picture");
        return result;
    }

    CMResult DecodeStream() {
        using enum BD_BufferStatus_t;
        static constexpr BD_BufferStatus_t kStatuses[] = {WholeSample, None, EndOfStream, NoPicture};
        const Buffer sample = NewSample(), frame = NewFrame();
        Set(*sample.descriptor, BDA_Status, choices_.From(kStatuses));
        if (choices_.OneIn(2)) host::Describe(*sample.descriptor, nullptr, 0);
        // To an encoder the sample is a frame, and must not claim an unknown size.
        if (sample.memory.size() == 0) host::Describe(*sample.descriptor, nullptr, 0);
        return codec_->ProcessBuffers(OrNull(sample.get()), frame.get());
    }

    CMResult DecodeFrame() {
        const Buffer sample = NewSample(), frame = NewFrame();
        // Now and then the state is one byte smaller than the published size.
        const Buffer state = NewBuffer(ExactMemory(GetOr(*format_->object, DFA_PictureStateSize) - choices_.OneIn(16)));
        const bool showsReference = choices_.OneIn(2);
        if (showsReference) host::Describe(*sample.descriptor, nullptr, 0);
        // One state serves as both references and as the current picture, so the module reads and
        // writes the same memory.
        return codec_->DecodeFrame(OrNull(sample.get()), sample.get(), state.get(), state.get(), state.get(),
                                   frame.get(), kShowFirstReference);
    }

    CMResult Preset() {
        const Buffer sample = NewSample();
        const Ref<CDF> format = ChooseCompressed(*format_);
        return codec_->Preset(OrNull(sample.get()), OrNull(format.get()), nullptr);
    }

    CMResult UseParameters() {
        static constexpr Guid kIds[] = {CP_Option.id, CP_Opaque174C.id, CP_Opaque5DDB.id, CP_Opaque9D9F.id, kNullGuid};
        const Guid& id = choices_.From(kIds);
        uint32_t wide = choices_.Number();
        // The low half of the same number, so both widths are tried on one parameter.
        auto narrow = static_cast<uint16_t>(wide);
        codec_->SetUint32(id, wide);
        codec_->SetUint16(id, narrow);
        codec_->GetUint16(id, OrNull(&narrow));
        return codec_->GetUint32(id, OrNull(&wide));
    }

    CMResult ReadError() {
        Ref<ICMDebug> debug;
        Query(*codec_, debug);
        int32_t code = 0;
        debug->GetLastCodecError(OrNull(&code));
        // Holds 0 to 255 bytes and is exactly as long as the call below usually claims, so a
        // terminator written past the end is noticed.
        const ExactMemory text(choices_.Byte());
        return debug->GetCodecErrorText(int32_t(Near(code)), OrNull(reinterpret_cast<char*>(text.data())),
                                        choices_.OneIn(16) ? -1 : int32_t(text.size()));
    }

    CMResult StopOrStartModule() {
        const host::Module& module = bed_.plugin.GetModule();
        // Takes no account of the present state: the module may be stopped twice, or while the
        // codec still exists.
        choices_.OneIn(2) ? module.shutdown() : module.startup(&bed_.host.Interface());
        return kCmOk;
    }

    CMResult WalkCapabilities() {
        // The call may replace the cursor, so ownership passes through the raw pointer and is
        // taken back whatever the result. If the cursor's address is withheld, the old capability
        // is simply adopted again.
        CDF* cursor = capability_.Detach();
        const CMResult result = codec_->GetCapabilities(OrNull(&cursor));
        capability_ = Ref<CDF>::Adopt(cursor);
        return result;
    }

    Bed& bed_;
    Choices choices_;
    Ref<ICodec> codec_;
    Ref<CDF> capability_;
    const host::Format* format_;  // of the last configuration that succeeded
    bool encodes_ = false;
    std::optional<int> picturesOwed_;  // unknown after a failure
    uint32_t spent_ = 0;
};

// Built on first use and shared by all inputs, so whatever a run changes in it must be put back.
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
    if (size > kMaxDecisions) return 0;
    Bed& bed = TheBed();
    // Counted beforehand because the bed may hold host objects of its own; only the difference
    // matters.
    const int hostObjects = bed.host.GetEnvironment().liveObjects;
    // The temporary host is destroyed at the end of this statement, which releases its buffers,
    // formats and codec before the count is compared.
    CarelessHost(bed, Choices({data, size})).Run();
    Require(bed.host.GetEnvironment().liveObjects == hostObjects, "every host object is given back");
    bed.host.DebugMessages().Take();
    bed.host.LoggedMessages().Take();
    return 0;
}
