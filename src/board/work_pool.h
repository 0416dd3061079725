#pragma once
// A fixed set of worker threads over a bounded queue: work beyond the queue is refused at once rather
// than piled up, so the caller can ask its client to come back later.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkPool {
public:
    // `threads` workers (at least 1) and room for `capacity` waiting jobs (at least 1).
    WorkPool(std::size_t threads, std::size_t capacity);
    // Finishes the queued jobs, then stops the workers.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Queues `job`; false, without running it, when the queue is full.
    bool try_post(std::function<void()> job);
    // Jobs waiting for a worker.
    std::size_t waiting();
    std::size_t threads() const { return workers_.size(); }

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::size_t capacity_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
