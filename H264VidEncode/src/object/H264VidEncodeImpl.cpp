/*
 * Runs the encoder as a pipeline: Open completes the settings and builds it, the pins connect its
 * frame cache with the client, and Process moves pictures through it. Each Step fetches input,
 * lets the scheduler work on the cache, runs a first pass ahead if there is one, then codes an
 * access unit and delivers what is complete. Attaching pins, processing and reading headers need a
 * successful Open. Once a coding context has failed, Process repeats that failure and discards
 * waiting input.
 */
#include "H264VidEncode/src/object/H264VidEncodeImpl.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "H264VidEncode/src/object/EncodeContext.h"
#include "H264VidEncode/src/object/PictureScheduler.h"

namespace encoder {
namespace {

using Role = CH264VidEncodeContext::Role;

// The least by which a first pass inside the object runs ahead of the second.
constexpr int kShortestSecondPassWindow = 50;

// Keeps the promise that no operation throws when memory runs out: the operation's own result
// passes through, and std::bad_alloc becomes an error code.
template <typename Operation>
int WithoutThrowing(const Operation& operation) {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return kErrorInMemoryAllocation;
    }
}

}  // namespace

struct CH264VidEncodeImpl::Pipeline {
    explicit Pipeline(const CH264VidEncParams& settings)
        : params(settings),
          scheduler(params),
          cache(params, scheduler.lookahead_size()),
          stream(params, Role::Stream) {}

    int Failure() const {
        return first_pass && first_pass->GetFailure() ? first_pass->GetFailure() : stream.GetFailure();
    }

    // Takes in at most one picture, and then codes at most one for the stream; kPictureNotReady if there is none.
    int Step() {
        if (const int error = cache.FetchInputFrame()) return error;
        scheduler.Schedule(cache);
        if (first_pass) {
            if (const int result = RunFirstPass(); result != kPictureNotReady) return result;
            const int lead = first_pass->GetCompleteCount() - stream.GetCompleteCount();
            // With a window of 50, the stream is coded at a lead of 51 and then waits at 50 until
            // the first pass has completed another picture. At the end of the stream the lead may
            // shrink to nothing, as no input is left to restore it.
            if (lead <= params.core.second_pass_window && !cache.IsEndOfStream()) return kPictureNotReady;
        }
        if (const int result = stream.EncodeAccessUnit(cache, scheduler.gop())) return result;
        // The count is the stream's and not that of the first pass, which runs ahead, so pictures
        // stay until the second pass is done with them.
        cache.ReleaseInputFrames(stream.GetCompleteCount());
        cache.DeliverOutputs(stream.GetCompleteCount());
        return kSuccessful;
    }

    // Ends with kPictureNotReady or an error.
    int RunFirstPass() {
        int result = kSuccessful;
        while (result == kSuccessful) result = first_pass->EncodeAccessUnit(cache, scheduler.gop());
        return result;
    }

    // Whether more pictures wait than one run of B pictures and its anchor.
    bool HasBacklog() const { return cache.GetAvailableFrameCount() > params.gop.bframe_count + 1; }

    // The order of the members matters. The cache needs the scheduler's look-ahead size, so the
    // scheduler is built first. Destruction runs in reverse: the coding contexts go before
    // pass_data, which they may read, and pass_data before the cache, which may be its store.
    const CH264VidEncParams& params;
    PictureScheduler scheduler;
    CH264VidEncFrameCache cache;
    std::optional<CMultipassDataAccessor> pass_data;  // written by a lone first pass, read by a second pass
    CH264VidEncodeContext stream;
    std::optional<CH264VidEncodeContext> first_pass;  // when both passes run here
};

VidEncodePtr CreateH264VidEncode() { return VidEncodePtr(new (std::nothrow) CH264VidEncodeImpl); }

// Defined here, where Pipeline is complete, because destroying pipeline_ needs the whole type.
CH264VidEncodeImpl::CH264VidEncodeImpl() = default;
CH264VidEncodeImpl::~CH264VidEncodeImpl() = default;

int CH264VidEncodeImpl::Open(bool simple_headers) {
    if (open_) return Fail(kErrorAlreadyInitialized);
    if (const int error = CompleteSettings(params_)) return Fail(error);
    const int error = WithoutThrowing([&] { return OpenPipeline(simple_headers); });
    open_ = error == kSuccessful;
    return error;
}

int CH264VidEncodeImpl::OpenPipeline(bool simple_headers) {
    const PassMode mode = params_.core.pass_mode;
    const bool both_passes = mode == PassMode::BothPasses;
    const bool reads_pass_data = both_passes || mode == PassMode::SecondPass;
    // Raised before the pipeline is built, because its parts are constructed from params_: 20
    // becomes 50, 80 stays.
    if (both_passes)
        params_.core.second_pass_window = std::max(params_.core.second_pass_window, kShortestSecondPassWindow);

    auto pipeline = std::make_unique<Pipeline>(params_);
    CMultipassDataAccessor* reader = nullptr;
    if (mode == PassMode::FirstPass || reads_pass_data) {
        // When both passes run here, the frame cache itself is the store, and the client's is not
        // used.
        CMultipassDataAccessor& accessor =
            pipeline->pass_data.emplace(both_passes ? &pipeline->cache : multipass_store_);
        if (accessor.Prepare(reads_pass_data ? MultipassAccess::Read : MultipassAccess::Write) != kSuccessful)
            return Fail(kErrorNoSecondPassStatsFile);
        if (reads_pass_data)
            reader = &accessor;
        else
            pipeline->cache.SetMultipassWriter(&accessor);
    }
    // With a reader the stream is coded as a second pass, even when the mode is BothPasses;
    // otherwise the mode is passed on as it is.
    if (const int error = pipeline->stream.Start(reader ? PassMode::SecondPass : mode, reader, simple_headers))
        return error;
    if (both_passes) {
        CH264VidEncodeContext& first_pass = pipeline->first_pass.emplace(params_, Role::FirstPassOnly);
        if (const int error = first_pass.Start(PassMode::FirstPass, nullptr, simple_headers)) return error;
    }
    // Taken over only when everything has started; a failure above destroys the pipeline as a
    // whole. Moving the pointer leaves the Pipeline at its address, so pointers to its cache and
    // pass_data stay valid.
    pipeline_ = std::move(pipeline);
    return kSuccessful;
}

template <typename Pin>
int CH264VidEncodeImpl::Attach(std::array<Pin*, kPinCount>& pins, Pin* pin, unsigned index) {
    if (!open_ || index >= kPinCount || pins[index]) return Fail(kErrorAttachPin);
    pins[index] = pin;
    return kSuccessful;
}

int CH264VidEncodeImpl::AttachInputPin(CInStrmPin2* pin, unsigned index) {
    if (const int error = Attach(input_pins_, pin, index)) return error;
    if (index == kPicturePin) pipeline_->cache.SetInputPin(pin);
    return kSuccessful;
}

int CH264VidEncodeImpl::AttachOutputPin(COutStrmPin2* pin, unsigned index) {
    if (const int error = Attach(output_pins_, pin, index)) return error;
    if (index == kStreamPin) pipeline_->cache.SetResultsPin(pin);
    if (index == kReconstructionPin) {
        pipeline_->cache.SetPictureOutputPin(pin);
        params_.picture_output = true;
    }
    return kSuccessful;
}

CInStrmPin2* CH264VidEncodeImpl::GetInputPin(unsigned index) const {
    return index < kPinCount ? input_pins_[index] : nullptr;
}

COutStrmPin2* CH264VidEncodeImpl::GetOutputPin(unsigned index) const {
    return index < kPinCount ? output_pins_[index] : nullptr;
}

int CH264VidEncodeImpl::Process(int more, int& count) {
    count = 0;
    if (!open_) return kErrorNoInitialization;
    if (const int failure = pipeline_->Failure()) {
        // These pictures can never be coded, and a client that carries on would pile them up without end.
        if (CInStrmPin2* pin = input_pins_[kPicturePin])
            while (pin->FreeBuffer(pin->Pop())) continue;
        return failure;
    }
    // The flag is cleared as the rate is handed over, so several changes between two calls arrive
    // as one, with the last values.
    if (std::exchange(rate_change_pending_, false)) pipeline_->cache.SetPendingRateChange(params_.rate);
    if (const int error = WithoutThrowing([&] { return CodePictures(more, count); })) return error;
    finished_ = pipeline_->cache.IsEndOfStream();
    return kSuccessful;
}

int CH264VidEncodeImpl::CodePictures(int more, int& count) {
    for (;;) {
        // Read before Step, which may take in a picture without coding one; that counts as
        // progress too.
        const int input_end = pipeline_->cache.GetInputEnd();
        const int result = pipeline_->Step();
        if (result != kSuccessful && result != kPictureNotReady) return result;
        if (result == kSuccessful) ++count;

        const bool progressed = result == kSuccessful || pipeline_->cache.GetInputEnd() != input_end;
        // With `more` = 1 and bframe_count 2, a Step that codes nothing is followed by another
        // only if at least 4 pictures are available, one more than a full run. A first pass inside
        // the object lifts that condition, and the loop then goes on until `more` is reached or
        // progress stops.
        const bool wants_more = more == 0 || (count < more && (pipeline_->HasBacklog() || pipeline_->first_pass));
        if (!progressed || !wants_more) return kSuccessful;
    }
}

int CH264VidEncodeImpl::CopyHeader(HeaderWriter write, uint8_t* buffer, uint32_t& size) {
    if (!open_) return kErrorNoInitialization;
    std::vector<uint8_t> header;
    if (const int error = WithoutThrowing([&] { return (pipeline_->stream.*write)(header); })) return error;
    // `size` gets the full length even if nothing is copied: with room for 10 bytes and a header
    // of 24, it becomes 24 and the result is 0, so the client can call again with enough room.
    const uint32_t room = std::exchange(size, static_cast<uint32_t>(header.size()));
    if (!buffer || room < size) return kSuccessful;
    std::ranges::copy(header, buffer);
    return kHeaderCopied;
}

int CH264VidEncodeImpl::GetAvcConfigRecord(uint8_t* buffer, uint32_t& size) {
    return CopyHeader(&CH264VidEncodeContext::BuildAvcConfigRecord, buffer, size);
}

int CH264VidEncodeImpl::GetSequenceParameterSet(uint8_t* buffer, uint32_t& size) {
    return CopyHeader(&CH264VidEncodeContext::WriteSequenceParameterSet, buffer, size);
}

int CH264VidEncodeImpl::GetPictureParameterSet(uint8_t* buffer, uint32_t& size) {
    return CopyHeader(&CH264VidEncodeContext::WritePictureParameterSet, buffer, size);
}

// When both passes run here, the mark goes to the context of the stream alone.
int CH264VidEncodeImpl::SetReferencePictureMark(int64_t decode_time, int8_t mark) {
    return open_ ? pipeline_->stream.SetReferenceMark({decode_time, mark}) : kErrorNoInitialization;
}

}  // namespace encoder
