// The fork/join pool on which the picture coder and the look-ahead run their picture-wide passes.
//
// A pass is any number of add_h264_thread_job calls and then one run_h264_thread_jobs, all from the owner's thread.
// The jobs of a pass run in any order, so they must touch disjoint data; they must not throw. A pool that is switched
// off runs each job as it is added, and callers are written the same way for both kinds.
#pragma once

#include <algorithm>
#include <array>
#include <memory>

#include "common/Memory.h"
#include "platform/Platform.h"

namespace encoder {

inline constexpr int kMaxWorkers = 64;
inline constexpr int kMaxQueuedJobs = 127;
inline constexpr int kMaxBands = 8;

// What a pass calls its jobs (for a debugger's benefit), and how urgent they are.
struct JobLabel {
    const char* name;
    platform::ThreadPriority priority;
};

struct H264_THREADS;

// Ends the workers and frees the pool.
void destroy_h264_threads(H264_THREADS* pool, const CallbackDeleter<H264_THREADS>& release);

struct ThreadsDeleter {
    CallbackDeleter<H264_THREADS> release;
    void operator()(H264_THREADS* pool) const { destroy_h264_threads(pool, release); }
};
using ThreadsPtr = std::unique_ptr<H264_THREADS, ThreadsDeleter>;

// `worker_count` 0 means one worker per processor. If the system refuses some of the threads, the pool works with those
// it got. Throws std::bad_alloc.
ThreadsPtr create_h264_threads(bool enabled, int worker_count, const Allocator& allocator);

// The worker count asked for, at most kMaxWorkers. A pool that is off reports it too, so that work is cut the same way.
int get_h264_thread_count(const H264_THREADS& pool);

// Queues a job; `argument` must live until the run. A job that finds the queue full runs at once.
void add_h264_thread_job(H264_THREADS& pool, void (*function)(void*), void* argument, JobLabel label);

// Returns when every queued job has finished.
void run_h264_thread_jobs(H264_THREADS& pool);

// Runs `job(0)` to `job(count - 1)` as one pass; `count` is at most kMaxCount.
template <int kMaxCount = kMaxBands, typename Job>
void RunJobs(H264_THREADS& pool, int count, JobLabel label, const Job& job) {
    struct Call {
        const Job* job;
        int index;
    };
    const auto invoke = [](void* argument) {
        const Call& call = *static_cast<const Call*>(argument);
        (*call.job)(call.index);
    };
    std::array<Call, kMaxCount> calls;
    for (int i = 0; i < count; ++i) {
        calls[i] = {&job, i};
        add_h264_thread_job(pool, invoke, &calls[i], label);
    }
    run_h264_thread_jobs(pool);
}

// Cuts `rows` into one band per worker, at most kMaxBands, and runs `job(first_row, end_row)` on each as one pass.
// Each band takes an equal share of the rows left, rounded down to a multiple of `row_unit`, which must divide `rows`.
// Empty bands are left out.
template <typename Job>
void RunInBands(H264_THREADS& pool, int rows, int row_unit, JobLabel label, const Job& job) {
    std::array<int, kMaxBands + 1> edges{};
    int count = 0;
    for (int bands_left = std::min(get_h264_thread_count(pool), kMaxBands); bands_left > 0; --bands_left) {
        const int band_rows = (rows - edges[count]) / bands_left / row_unit * row_unit;
        if (band_rows == 0) continue;
        edges[count + 1] = edges[count] + band_rows;
        ++count;
    }
    RunJobs(pool, count, label, [&](int band) { job(edges[band], edges[band + 1]); });
}

}  // namespace encoder
