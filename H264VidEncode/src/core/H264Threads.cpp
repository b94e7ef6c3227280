/*
 * Runs queued jobs on a fixed set of threads and makes the owner wait for the whole run. The owner
 * fills the job table without a lock, then publishes its length under the mutex and wakes the
 * workers. They claim entries by counting `taken` up, and the last one to finish wakes the owner.
 * If no thread has started, jobs run on the owner's thread as they are added.
 */
#include "H264VidEncode/src/core/H264Threads.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace encoder {
namespace {

struct H264_THREAD_JOB {
    void (*function)(void*);
    void* argument;
    JobLabel label;
};

}  // namespace

struct H264_THREADS {
    int worker_count = 0;
    int started_workers = 0;  // 0 in a pool that is switched off
    std::array<std::thread, kMaxWorkers> workers;

    // Only the owner touches the table between runs; during a run it is constant.
    std::array<H264_THREAD_JOB, kMaxQueuedJobs> jobs{};
    int queued = 0;

    std::mutex mutex;  // guards what follows
    // Under the mutex, finished <= taken <= released holds. Between runs all three are equal,
    // which keeps the workers asleep.
    int released = 0;  // jobs of the current run
    int taken = 0;
    int finished = 0;
    bool stopping = false;
    std::condition_variable wake;
    std::condition_variable done;
};

namespace {

// Sleeps until there is a job; null when the pool is stopping.
const H264_THREAD_JOB* take_h264_job(H264_THREADS& pool) {
    std::unique_lock lock(pool.mutex);
    pool.wake.wait(lock, [&] { return pool.stopping || pool.taken < pool.released; });
    return pool.stopping ? nullptr : &pool.jobs[pool.taken++];
}

void finish_h264_job(H264_THREADS& pool) {
    const std::lock_guard lock(pool.mutex);
    if (++pool.finished == pool.released) pool.done.notify_one();
}

void h264_thread_proc(H264_THREADS* pool) {
    while (const H264_THREAD_JOB* job = take_h264_job(*pool)) {
        platform::SetCurrentThreadPriority(job->label.priority);
        // Runs without the mutex, so that jobs can overlap.
        job->function(job->argument);
        finish_h264_job(*pool);
    }
}

void StartWorkers(H264_THREADS& pool) {
    try {
        for (; pool.started_workers < pool.worker_count; ++pool.started_workers)
            pool.workers[pool.started_workers] = std::thread(h264_thread_proc, &pool);
    } catch (const std::system_error&) {
        // Fewer threads only take longer: the work is still cut by `worker_count`.
    }
}

}  // namespace

ThreadsPtr create_h264_threads(bool enabled, int worker_count, const Allocator& allocator) {
    Owned<H264_THREADS> block = allocator.New<H264_THREADS>("create_h264_threads()");
    // The deleter is copied before the block gives up its pointer. From here on the pool is freed
    // through destroy_h264_threads, which also joins its threads.
    const ThreadsDeleter deleter{block.get_deleter()};
    ThreadsPtr pool(block.release(), deleter);
    const int wanted = worker_count > 0 ? worker_count : static_cast<int>(platform::ProcessorCount());
    pool->worker_count = std::min(wanted, kMaxWorkers);
    if (enabled) StartWorkers(*pool);
    return pool;
}

void destroy_h264_threads(H264_THREADS* pool, const CallbackDeleter<H264_THREADS>& release) {
    {
        const std::lock_guard lock(pool->mutex);
        pool->stopping = true;
    }
    pool->wake.notify_all();
    // The workers still use the mutex and the job table until they return, so the memory may go
    // only after the last join.
    for (int i = 0; i < pool->started_workers; ++i) pool->workers[i].join();
    release(pool);
}

int get_h264_thread_count(const H264_THREADS& pool) { return pool.worker_count; }

void add_h264_thread_job(H264_THREADS& pool, void (*function)(void*), void* argument, JobLabel label) {
    if (pool.started_workers == 0 || pool.queued == kMaxQueuedJobs)
        function(argument);
    else
        pool.jobs[pool.queued++] = {function, argument, label};
}

void run_h264_thread_jobs(H264_THREADS& pool) {
    if (pool.queued == 0) return;
    std::unique_lock lock(pool.mutex);
    // The queue is emptied for the next pass while `released` takes its length: 10 queued jobs
    // give released 10 and queued 0.
    pool.released = std::exchange(pool.queued, 0);
    pool.taken = pool.finished = 0;
    // Wakes no more workers than there are jobs. With 10 jobs and 4 workers, 4 are woken, and each
    // comes back for more until none is left.
    for (int i = std::min(pool.released, pool.started_workers); i > 0; --i) pool.wake.notify_one();
    pool.done.wait(lock, [&] { return pool.finished == pool.released; });
}

}  // namespace encoder
