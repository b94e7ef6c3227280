/*
 * Runs slice decoding on worker threads around a small pool of slice contexts. The calling thread
 * claims a free context, fills it and enqueues its index; a worker takes the index, decodes
 * without the lock and then frees the context. One mutex guards queue, flags and failure state,
 * and two events wake the workers and the caller.
 */
#include "Decoder/DecoderThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

#include "common/ErrorCodes.h"
#include "platform/Platform.h"

namespace decoder {
namespace {

std::atomic<int> DecoderThreadSettings = 0;

}  // namespace

void SetDecoderThreading(bool threading) { DecoderThreadSettings = threading ? DecoderThreads::kWorkerCount : 0; }

int GetDecoderThreadCount() { return DecoderThreadSettings; }

// Without threading there is one context but still five in_use_ flags, so nothing may be enqueued
// then: a claim would look past the end.
DecoderThreads::DecoderThreads(const Allocator& allocator, int PicWidthInMbs, bool threading)
    : slice_contexts_(
          allocator.NewArray<DECODER_SLICE_CONTEXT>(threading ? kMaxSliceContexts : 1, "DECODER_SLICE_CONTEXT")) {
    for (DECODER_SLICE_CONTEXT& slice : slice_contexts_)
        slice.neighbour_buffer =
            allocator.NewArray<DECODER_MB_CONTEXT>(NeighbourBufferSize(PicWidthInMbs), "neighbour_buffer");
    if (threading) StartDecoderThreads();
}

DecoderThreads::~DecoderThreads() {
    {
        // Set under the lock, so that a worker between testing its condition and falling asleep
        // cannot miss the wake-up.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_event_.notify_all();
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
}

void DecoderThreads::StartDecoderThreads() {
    try {
        for (std::thread& worker : workers_) worker = std::thread([this] { DecoderWorkerThreadProc(); });
    } catch (const std::exception&) {
        // The workers that did start are enough; without any, slices are decoded by the caller.
    }
}

// Does not mark the context, so a second claim without an enqueue between returns the same one.
DECODER_SLICE_CONTEXT& DecoderThreads::ClaimSliceContext() {
    const auto firstFree = [this] { return std::find(in_use_.begin(), in_use_.end(), false); };
    std::unique_lock lock(mutex_);
    idle_event_.wait(lock, [&] { return firstFree() != in_use_.end(); });
    return slice_contexts_[firstFree() - in_use_.begin()];
}

void DecoderThreads::EnqueueDecoderTask(DECODER_SLICE_CONTEXT& slice) {
    const auto index = static_cast<int>(&slice - slice_contexts_.data());
    {
        const std::lock_guard lock(mutex_);
        in_use_[index] = true;
        // Cannot overflow: a claimed context is not in the queue, so there are at most as many
        // entries as contexts.
        task_queue_[queued_++] = index;
    }
    work_event_.notify_one();
}

void DecoderThreads::WaitDecoderTasksIdle() {
    std::unique_lock lock(mutex_);
    idle_event_.wait(lock, [this] { return std::find(in_use_.begin(), in_use_.end(), true) == in_use_.end(); });
}

bool DecoderThreads::HasFailure() {
    const std::lock_guard lock(mutex_);
    return failed_;
}

bool DecoderThreads::TakeFailure() {
    const std::lock_guard lock(mutex_);
    return std::exchange(failed_, false);
}

void DecoderThreads::DecoderWorkerThreadProc() {
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    std::unique_lock lock(mutex_);
    while (true) {
        work_event_.wait(lock, [this] { return stopping_ || queued_ > 0; });
        if (stopping_) return;
        RunDecoderTask(lock);
    }
}

void DecoderThreads::RunDecoderTask(std::unique_lock<std::mutex>& lock) {
    const int index = task_queue_.front();
    // Keeps the order of arrival: 3, 1, 4 with queued_ 3 becomes 1, 4 with queued_ 2.
    std::shift_left(task_queue_.begin(), task_queue_.end(), 1);
    --queued_;

    lock.unlock();
    const int result = DecodeSliceTask(slice_contexts_[index]);
    lock.lock();

    // Recorded under the same lock that frees the context, so whoever sees all contexts idle also
    // sees the failure.
    if (result != kSuccessful) failed_ = true;
    in_use_[index] = false;
    idle_event_.notify_one();
}

}  // namespace decoder
