// The worker pool: threads that take jobs in order from a bounded queue.
#include "board/work_pool.h"

#include <algorithm>

// Both limits are raised to at least 1, so a pool asked for 0 threads still runs one worker and a
// capacity of 0 still lets one job wait.
WorkPool::WorkPool(std::size_t threads, std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1))
{
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); i++)
        workers_.emplace_back([this] { work(); });
}

WorkPool::~WorkPool()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

bool WorkPool::try_post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.size() >= capacity_)
            return false;
        queue_.push_back(std::move(job));
    }
    // The worker is woken after the lock is released, so it can take the mutex at once.
    wake_.notify_one();
    return true;
}

std::size_t WorkPool::waiting()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void WorkPool::work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // A worker wakes for a job or for shutdown. It returns only once the queue is empty,
            // so jobs still queued when the destructor sets `stopping_` are run before the join
            // ends.
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}
