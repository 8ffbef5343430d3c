// The page pool and an operation's ordered jobs: results come back in the order the jobs were
// posted whatever order they finish in, a cancel reaches running jobs, a job that throws
// gives no result, and a queue destroyed half-way waits for its jobs.
#include "imaging/PagePool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(PagePool, ResultsComeBackInPostingOrder)
{
    CPagePool pool(4);
    EXPECT_EQ(pool.Threads(), 4);
    COrderedJobs<int> jobs(pool);
    for (int i = 0; i < 40; ++i)
        jobs.Post([i](const std::atomic<bool>&) {
            // Early jobs finish last.
            std::this_thread::sleep_for(std::chrono::microseconds((40 - i) * 50));
            return i * i;
        });
    EXPECT_EQ(jobs.Pending(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(jobs.Next(), std::optional<int>(i * i));
    EXPECT_EQ(jobs.Pending(), 0);
    EXPECT_EQ(jobs.Next(), std::nullopt);
}

TEST(PagePool, CancellingReachesRunningJobsAndIdleCanCancel)
{
    CPagePool pool(2);
    COrderedJobs<int> jobs(pool);
    std::atomic<int> stopped{0};
    for (int i = 0; i < 4; ++i)
        jobs.Post([&stopped](const std::atomic<bool>& cancelled) {
            while (!cancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++stopped;
            return -29;
        });
    int idles = 0;
    // The idle call answers "cancel" on its third call, as Esc would.
    EXPECT_EQ(jobs.Next([&idles] { return ++idles < 3; }, 5), std::nullopt);
    EXPECT_EQ(idles, 3);
    EXPECT_TRUE(jobs.Cancelled());
    // The running jobs see the flag and end; the queue's destruction waits for all.
}

TEST(PagePool, AJobThatThrowsGivesNoResultAndTheOthersStillDo)
{
    CPagePool pool(3);
    COrderedJobs<std::string> jobs(pool);
    jobs.Post([](const std::atomic<bool>&) { return std::string("one"); });
    jobs.Post([](const std::atomic<bool>&) -> std::string { throw std::bad_alloc(); });
    jobs.Post([](const std::atomic<bool>&) { return std::string("three"); });
    EXPECT_EQ(jobs.Next(), std::optional<std::string>("one"));
    EXPECT_EQ(jobs.Next(), std::nullopt);
    EXPECT_EQ(jobs.Next(), std::optional<std::string>("three"));
}

TEST(PagePool, AQueueLeftHalfWayWaitsForItsJobs)
{
    CPagePool pool(2);
    auto counter = std::make_shared<std::atomic<int>>(0);
    {
        COrderedJobs<int> jobs(pool);
        for (int i = 0; i < 20; ++i)
            jobs.Post([counter](const std::atomic<bool>& cancelled) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++*counter;
                return cancelled ? 0 : 1;
            });
        EXPECT_TRUE(jobs.Next().has_value());
    }
    // Every posted job ran (cancelled ones return early) before the queue went away.
    EXPECT_EQ(*counter, 20);
}

} // namespace
