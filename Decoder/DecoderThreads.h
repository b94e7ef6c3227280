// A decoder's slice contexts, and the worker threads that decode the slices of one picture side by side.
#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Decoder/SliceContext.h"
#include "common/Memory.h"

namespace decoder {

// The process-wide threading choice. It only reports: each decoder goes by the option it was created with.
void SetDecoderThreading(bool threading);
int GetDecoderThreadCount();

// All members are for the thread that calls the decoder. No wait has a time-out: a slice always comes to an end.
class DecoderThreads {
public:
    static constexpr int kWorkerCount = 4;

    // Makes do with fewer workers, or none, when the system refuses threads. Throws std::bad_alloc.
    DecoderThreads(const Allocator& allocator, int PicWidthInMbs, bool threading);
    // Lets running slices finish and drops the queued ones.
    ~DecoderThreads();

    DecoderThreads(const DecoderThreads&) = delete;
    DecoderThreads& operator=(const DecoderThreads&) = delete;

    bool HasWorkers() const { return workers_[0].joinable(); }

    // Waits for a context that no worker has. It stays the caller's until it is enqueued.
    DECODER_SLICE_CONTEXT& ClaimSliceContext();
    void EnqueueDecoderTask(DECODER_SLICE_CONTEXT& slice);
    void WaitDecoderTasksIdle();

    // Whether a task has failed since the last call of TakeFailure.
    bool HasFailure();
    bool TakeFailure();

private:
    // One more than the workers, so that the next header can be read while all of them are busy.
    static constexpr int kMaxSliceContexts = kWorkerCount + 1;

    void StartDecoderThreads();
    void DecoderWorkerThreadProc();
    void RunDecoderTask(std::unique_lock<std::mutex>& lock);

    Buffer<DECODER_SLICE_CONTEXT> slice_contexts_;
    std::array<std::thread, kWorkerCount> workers_;

    std::mutex mutex_;  // Guards all below.
    std::condition_variable work_event_;
    std::condition_variable idle_event_;
    std::array<bool, kMaxSliceContexts> in_use_{};  // Queued or running.
    std::array<int, kMaxSliceContexts> task_queue_{};
    int queued_ = 0;
    bool failed_ = false;
    bool stopping_ = false;
};

}  // namespace decoder
