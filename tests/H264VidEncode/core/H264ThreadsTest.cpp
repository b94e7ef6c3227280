/*
 * Checks how work is divided, both by a running thread pool and by one that is switched off. Jobs
 * beyond the queue's capacity fall to the calling thread, and rows are cut into consecutive bands.
 */
#include <gmock/gmock.h>

#include <thread>
#include <vector>

#include "H264VidEncode/src/core/H264Threads.h"

namespace encoder {
namespace {

using testing::Each;

constexpr JobLabel kLabel{"Test", platform::ThreadPriority::Normal};

TEST(H264Threads, EveryJobRunsOncePerPassAndOnlyTheOverflowOnTheCaller) {
    constexpr int kJobs = kMaxQueuedJobs + 3;
    const ThreadsPtr pool = create_h264_threads(true, 3, Allocator());
    std::vector<int> runs(kJobs);
    std::vector<std::thread::id> threads(kJobs);
    for (int pass = 0; pass < 50; ++pass) {
        RunJobs<kJobs>(*pool, kJobs, kLabel, [&](int job) {
            // Needs no lock: each job writes only its own elements, which are read after the
            // passes.
            ++runs[job];
            threads[job] = std::this_thread::get_id();
        });
        run_h264_thread_jobs(*pool);  // with nothing queued
    }
    EXPECT_THAT(runs, Each(50));
    for (int job = 0; job < kJobs; ++job)
        EXPECT_EQ(threads[job] == std::this_thread::get_id(), job >= kMaxQueuedJobs) << job;
}

TEST(H264Threads, APoolThatIsOffRunsItsBandsInOrder) {
    struct Case {
        int workers, rows, row_unit;
        std::vector<int> band_ends;
    };
    // Bands get equal shares and the last ones take the remainder: 68 rows in 8 bands are four of
    // 8 and four of 9. With a row_unit of 2, 10 rows are 5 units, split 1, 2, 2.
    for (const Case& c : {Case{1, 68, 1, {68}}, Case{3, 10, 1, {3, 6, 10}}, Case{3, 10, 2, {2, 6, 10}},
                          Case{8, 3, 1, {1, 2, 3}}, Case{500, 68, 1, {8, 16, 24, 32, 41, 50, 59, 68}}}) {
        const ThreadsPtr pool = create_h264_threads(false, c.workers, Allocator());
        EXPECT_EQ(get_h264_thread_count(*pool), std::min(c.workers, 64));
        std::vector<int> ends;
        RunInBands(*pool, c.rows, c.row_unit, kLabel, [&](int first, int end) {
            EXPECT_EQ(first, ends.empty() ? 0 : ends.back());
            ends.push_back(end);
        });
        EXPECT_EQ(ends, c.band_ends) << c.workers << " workers";
    }
}

}  // namespace
}  // namespace encoder
