// The worker pool: work beyond the queue is refused at once, and every job it took runs.
#include "board/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace {

TEST(WorkPool, RefusesBeyondItsQueueAndRunsEverythingItTook)
{
    std::atomic<int> ran{0};
    std::atomic<int> started{0};
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    auto pool = std::make_unique<WorkPool>(2, 3);
    auto held = [&] {
        started++;
        gate.wait();
        ran++;
    };
    // Two jobs hold both workers, three fill the queue, the next is refused.
    int taken = pool->try_post(held) + pool->try_post(held);
    while (started < 2)
        std::this_thread::yield();
    for (int i = 0; i < 4; i++)
        taken += pool->try_post(held);
    EXPECT_EQ(taken, 5);
    EXPECT_EQ(pool->waiting(), 3u);
    open.set_value();
    while (pool->waiting() > 0)
        std::this_thread::yield();
    EXPECT_TRUE(pool->try_post([&] { ran++; }));
    pool.reset(); // finishes what it took
    EXPECT_EQ(ran.load(), 6);
}

} // namespace
